// Moving the main window's panels to a place.

#include "gui/operations/operations.h"

#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/widgetutils.h"

namespace OB {

namespace {

// Before the workspace exists there is no panel to move.
DirListView* activeListView()
{
    const Navigator* navigator = Navigator::instance();
    return navigator ? navigator->activeListView() : nullptr;
}

void activateMainWindow()
{
    if (QWidget* window = Navigator::promptParent())
        WidgetUtils::activateWindow(window);
}

}

void Operations::goToItem(const Path& item)
{
    DirListView* view = activeListView();
    if (!view)
        return;
    view->goToItem(item, ListView::ScrollToCenter);
    activateMainWindow();
}

void Operations::goToPath(const Path& path, DirListPanel* panel)
{
    Navigator* navigator = Navigator::instance();
    if (!navigator)
        return;
    if (!panel)
        panel = navigator->activePanel();
    if (!panel)
        return;
    navigator->goToPathInPanel(path, panel);
    activateMainWindow();
}

void Operations::activatePath(Path path)
{
    DirListView* view = activeListView();
    if (!view)
        return;
    const Path current = view->currentDir();
    if (current.isNull())
        return;
    while (!path.isNull()) {
        if (path.hasParent() && path.parent() == current) {
            view->goToItem(path, ListView::ScrollIntoViewLeast);
            return;
        }
        path = path.hasParent() ? path.parent() : Path();
    }
}

}
