// Moving the main window's panels to a place.

#include "gui/operations/operations.h"

#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/widgetutils.h"
#include "gui/panel/dirlistpanel.h"

namespace OB {

namespace {

// Before the workspace exists there is no panel to move.
DirListView* activeListView()
{
    MainWindow* window = MainWindow::instance();
    DirListPanel* panel = window ? window->activePanel() : nullptr;
    return panel ? panel->listView() : nullptr;
}

void activateMainWindow()
{
    if (MainWindow* window = MainWindow::instance())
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
    if (!panel) {
        MainWindow* window = MainWindow::instance();
        panel = window ? window->activePanel() : nullptr;
    }
    if (!panel)
        return;
    panel->goToPath(path);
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
