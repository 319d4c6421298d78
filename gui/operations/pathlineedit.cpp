/*
 * A line edit for paths that shows native separators and hands out '/' ones. Keys pass through
 * keyPressEvent(), which lets the space helper take the key first, and reports Escape and Enter as
 * canceled() and confirmed() before the base class sees them. Leaving the field by mouse or Tab
 * also counts as canceling.
 */
#include "pathlineedit.h"

#include "core/paths/nameutils.h"
#include "pathcompleter.h"

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>

namespace OB {

PathValidator::PathValidator(QObject* parent) : QValidator(parent)
{
}

QValidator::State PathValidator::validate(QString& text, int&) const
{
    // QLineEdit takes over the changed text. The cursor position stays right because one character
    // replaces one: "/a\n/b" becomes "/a;/b".
    fixup(text);
    return Acceptable;
}

void PathValidator::fixup(QString& text) const
{
    text.replace(QLatin1Char('\n'), QLatin1Char(';'));
}

bool handlePathEditSpace(QLineEdit* edit, PathCompleter* completer)
{
    // Has to come first: in an empty field the selected text equals the text too, so the test
    // below would take the key.
    if (edit->text().isEmpty()) {
        completer->setHistoryPreferred(!completer->isHistoryPreferred());
        completer->showPopup();
        return true;
    }
    if (edit->selectedText() == edit->text()) {
        edit->clear();
        completer->showPopup();
        return true;
    }
    return false;
}

PathLineEdit::PathLineEdit(PathCompletionScope scope, QWidget* parent)
    : LineEdit(parent), m_completer(new PathCompleter(scope, false, this))
{
    setValidator(new PathValidator(this));
}

PathLineEdit::PathLineEdit(QWidget* parent) : PathLineEdit(PathCompletionScope::Dirs, parent)
{
}

QString PathLineEdit::text() const
{
    return QDir::fromNativeSeparators(QLineEdit::text());
}

void PathLineEdit::setText(const QString& text)
{
    // QLineEdit::setText() is not virtual, so a call through a QLineEdit pointer skips this
    // conversion.
    QLineEdit::setText(QDir::toNativeSeparators(text));
}

Path PathLineEdit::path() const
{
    return Path::fromString(NameUtils::normalizedUnicode(text()), !m_acceptFiles);
}

void PathLineEdit::setPath(const Path& path)
{
    setText(NameUtils::denormalizedUnicode(path.toFormattedPath()));
}

void PathLineEdit::showPopup()
{
    m_completer->showPopup();
}

void PathLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (handlePathEditSpace(this, m_completer))
            return;
        break;
    case Qt::Key_Escape:
        emit canceled();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit confirmed(path());
        break;
    default:
        break;
    }
    // Still reached after canceled() and confirmed(), so a slot on these must not delete the field
    // directly.
    LineEdit::keyPressEvent(event);
}

void PathLineEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Other reasons, such as a popup opening or the window losing activation, leave the edit
    // going.
    if (isVisible()
        && (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        emit canceled();
    LineEdit::focusOutEvent(event);
}

}
