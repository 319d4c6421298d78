/*
 * Keeps a form at least as wide as it needs to be by following its size changes, and leaves the
 * sideways keys to the widgets around it.
 */
#include "gui/foundation/verticalscrollarea.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace OB {

VerticalScrollArea::VerticalScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // QScrollArea installs itself as the filter of its widget. A form of 300, a bar of 15 and a
    // frame of 1 give 317.
    if (watched == widget() && event->type() == QEvent::Resize)
        setMinimumWidth(widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() +
                        2 * frameWidth());
    return QScrollArea::eventFilter(watched, event);
}

void VerticalScrollArea::keyPressEvent(QKeyEvent* event)
{
    // Left and Right belong to the page switcher around the form.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}
