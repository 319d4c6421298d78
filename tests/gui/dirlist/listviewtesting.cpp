/*
 * Computes view sizes that show a wanted number of lines and cells, and delivers synthetic mouse
 * events directly to a view.
 */
#include "listviewtesting.h"

#include "gui/dirlist/listbodywidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace OB::Test {

QSize exactViewSize(const ListView& view, int cells, int lines)
{
    const int spare = 5;
    const int width = cells * view.thumbnailMinimumCellWidth() + view.verticalScrollBar()->sizeHint().width() +
                      2 * view.frameWidth() + spare;
    // Without a footer the 1 cancels against the -2 + 1 below, leaving lines, body frame and
    // header; with one, its height adds one pixel less than a header.
    const int footer = view.footer() ? view.headerHeight() : 1;
    const int height =
        lines * view.lineHeight() + 2 * view.body()->frameWidth() + view.headerHeight() + footer - 2 + 1;
    return QSize(width, height);
}

void sendMouse(ListView& view, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(pos), QPointF(view.mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(&view, &event);
}

QPoint cellCenter(const ListView& view, int index)
{
    return view.cellRect(index).center();
}

}
