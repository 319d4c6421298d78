/*
 * A line editor that turns key presses and choices in its completer into signals, leaving it to
 * the receiver to interpret the text. A typed location and one activated in the completer both
 * arrive as confirmed(), so a receiver need not tell them apart.
 */
#include "dirpathlineedit.h"

#include "core/paths/nameutils.h"
#include "gui/foundation/helpmanager.h"
#include "gui/operations/pathcompleter.h"
#include "gui/operations/pathlineedit.h"

#include <QKeyEvent>

namespace OB {

DirPathLineEdit::DirPathLineEdit(QWidget* parent) : LineEdit(parent), m_completer(new PathCompleter(true, this))
{
    HelpManager::registerHelpContext(this, QStringLiteral("edit_path"));
    connect(m_completer, &PathCompleter::pathActivated, this, &DirPathLineEdit::confirmed);
    connect(m_completer, &PathCompleter::searchRequested, this, &DirPathLineEdit::searchRequested);
}

void DirPathLineEdit::setPath(const Path& path)
{
    setText(NameUtils::denormalizedUnicode(path.toFormattedPath()));
}

void DirPathLineEdit::showPopup()
{
    m_completer->showPopup();
}

void DirPathLineEdit::setHistoryPreferred(bool preferred)
{
    m_completer->setHistoryPreferred(preferred);
}

void DirPathLineEdit::highlightPathInPopup(const Path& path)
{
    m_completer->highlightPathInPopup(path);
}

// The completer is offered Space first, and the key is typed as usual only if it declines. Escape
// and Enter return before the base class sees them.
void DirPathLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (handlePathEditSpace(this, m_completer))
            return;
        break;
    case Qt::Key_Escape:
        emit canceled();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit confirmed(text());
        return;
    default:
        break;
    }
    LineEdit::keyPressEvent(event);
}

}
