/*
 * Reports whether an open window was activated, so none is created.
 */
#include "gui/foundation/singlewindow.h"

#include "gui/foundation/widgetutils.h"

namespace OB {

bool SingleWindow::activate(QWidget* window)
{
    if (!window)
        return false;
    WidgetUtils::activateWindow(window);
    return true;
}

}
