#pragma once

#include "gui/viewers/textfileformat.h"

#include <QPlainTextEdit>

namespace OB {

// The plain-text editor of the file viewer: line numbers, the current line
// highlighted, indentation keys, and a load limit past which the text is
// shown cut off and read-only.
class TextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    // In UTF-16 code units.
    static constexpr qint64 maxLoadedCharacters = 1000000;

    explicit TextEditor(QWidget* parent);

    // A file that cannot be opened leaves the editor empty and editable. A
    // file that would not be written back as it was read opens read-only.
    void openFile(const QString& fileName);
    // Only the beginning of the file is shown: it stays read-only, as
    // saving it would cut the file off.
    bool isCut() const { return m_cut; }
    // How the file's bytes stand for the text, to write it back alike.
    const TextFileFormat& fileFormat() const { return m_fileFormat; }
    // What keeps the file from being written back byte for byte.
    TextFileFormat::Problem loadProblem() const { return m_loadProblem; }
    // Shown to be read and selected, not changed.
    void makeReadOnly();
    // The text can be changed from now on, whatever it was opened as, unless
    // it is cut.
    void allowEditing();

    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent* event);
    void setLineNumbersVisible(bool visible);

public slots:
    void updateLineNumberAreaWidth();
    void updateLineNumberArea(const QRect& rect, int dy);
    void highlightCurrentLine();
    void updateTabStopDistance();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void unindentSelection();
    void indentSelection();
    void moveToLineStart(bool keepAnchor);

    QWidget* m_lineNumberArea;
    int m_tabWidth = 4;
    TextFileFormat m_fileFormat;
    TextFileFormat::Problem m_loadProblem = TextFileFormat::Problem::None;
    bool m_cut = false;
};

// The leading blanks of the cursor's line; empty when it holds only blanks.
QString getLineIndent(QTextCursor cursor);

}
