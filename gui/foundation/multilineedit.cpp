/*
 * Fits a plain-text editor into forms by shrinking its size hint and passing Tab on.
 */
#include "gui/foundation/multilineedit.h"

#include "gui/foundation/phantomstyle.h"

#include <QKeyEvent>

namespace OB {

MultilineEdit::MultilineEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setProperty(PhantomStyle::focusFrameProperty(), true);
}

QSize MultilineEdit::sizeHint() const
{
    return QAbstractScrollArea::minimumSizeHint();
}

void MultilineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // The ignored event goes on to the parent widget, where Qt moves the focus; Backtab is
        // Shift+Tab.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}
