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

// Does nothing when there is no window to bring forward, so callers need no check of their own.
void activateMainWindow()
{
    if (QWidget* window = Navigator::promptParent())
        WidgetUtils::activateWindow(window);
}

}

void Operations::goToItem(const Path& item)
{
    // Without an active view the request is dropped silently, and the main window is not activated
    // either.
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
    // openItem passes null here, which means whichever panel is active at the time of the call.
    if (!panel)
        panel = navigator->activePanel();
    if (!panel)
        return;
    navigator->goToPathInPanel(path, panel);
    activateMainWindow();
}

// Unlike goToItem and goToPath, this does not activate the main window afterwards.
void Operations::activatePath(const Path& path)
{
    if (DirListView* view = activeListView())
        view->activatePath(path);
}

}
