/*
 * Works as an event filter on its own parent: each layout request lifts the old height limits,
 * measures the widget and fixes the new height.
 */
#include "gui/foundation/fixedheighthelper.h"

#include <QEvent>
#include <QWidget>

namespace OB {

void FixedHeightHelper::install(QWidget* widget)
{
    // Not leaked: the widget is its parent and deletes it.
    new FixedHeightHelper(widget);
}

FixedHeightHelper::FixedHeightHelper(QWidget* widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

QWidget* FixedHeightHelper::window() const
{
    return qobject_cast<QWidget*>(parent());
}

bool FixedHeightHelper::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* widget = window();
    if (event->type() == QEvent::LayoutRequest && widget && watched == widget) {
        widget->setMinimumHeight(0);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
        int height = widget->heightForWidth(widget->width());
        // Qt answers -1 when the height does not depend on the width.
        if (height == -1)
            height = widget->sizeHint().height();
        widget->setFixedHeight(height);
    }
    return QObject::eventFilter(watched, event);
}

}
