#pragma once

#include "gui/foundation/lineedit.h"
#include "pathcompletermodel.h"

#include <QValidator>

namespace OB {

class PathCompleter;

// Pasted folder lists, one per line, become one line separated by ";".
class PathValidator : public QValidator
{
    Q_OBJECT

public:
    explicit PathValidator(QObject* parent);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

// The path field of dialogs and tool windows, with completion.
class PathLineEdit : public LineEdit
{
    Q_OBJECT

public:
    PathLineEdit(PathCompletionScope scope, QWidget* parent);
    explicit PathLineEdit(QWidget* parent);

    // With '/' separators.
    QString text() const;
    // As typed; several folders may be separated by ";".
    QString originalText() const { return QLineEdit::text(); }
    void setText(const QString& text);
    Path path() const;
    void setPath(const Path& path);
    void setAcceptFiles(bool accept) { m_acceptFiles = accept; }
    void showPopup();
    PathCompleter* completer() const { return m_completer; }

signals:
    void confirmed(const OB::Path& path);
    void canceled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    PathCompleter* m_completer;
    bool m_acceptFiles = false;
};

// Space in a path edit: in an empty field it swaps the list offered for an
// empty text; with the whole text selected it clears the field. True when it
// took the key.
bool handlePathEditSpace(QLineEdit* edit, PathCompleter* completer);

}
