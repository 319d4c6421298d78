#include "gui/foundation/widgetutils.h"

#include "gui/foundation/spacing.h"

#include <QFormLayout>
#include <QLayout>
#include <QWidget>

namespace OB {

QFormLayout* WidgetUtils::createFormLayout()
{
    auto* layout = new QFormLayout();
    layout->setHorizontalSpacing(Spacing::large());
    layout->setVerticalSpacing(Spacing::normal());
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void WidgetUtils::clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            // A layout is its own item.
            clearLayout(nested);
            delete nested;
            continue;
        }
        delete item->widget();
        delete item;
    }
}

void WidgetUtils::clearLayout(QWidget* widget)
{
    if (!widget)
        return;
    clearLayout(widget->layout());
    delete widget->layout();
}

}
