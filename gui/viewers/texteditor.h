#pragma once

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

    // A file that cannot be opened leaves the editor empty and editable.
    void openFile(const QString& fileName);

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
};

// The leading blanks of the cursor's line; empty when it holds only blanks.
QString getLineIndent(QTextCursor cursor);

}
