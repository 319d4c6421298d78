/*
 * Answers questions about panels and folder from state that all MainWindow objects share and the
 * test fills through FakeMainWindow. The navigation and window-opening methods only record that
 * they were called. FakeLog::reset() sets the shared state back to no panels and a default-made
 * folder.
 */
#include "fakemainwindow.h"

#include "fakelog.h"

#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/panel/dirlistpanel.h"

#include <QPointer>

namespace OB::Test {

namespace {

struct State
{
    // The panels are not owned, and these plain pointers do not turn null, so the test must keep
    // the panels alive while the window may use them.
    DirListPanel* left = nullptr;
    DirListPanel* right = nullptr;
    DirListPanel* active = nullptr;
    Path currentDir;
    // Turns null when the actions are deleted with the window that is their parent, so that
    // mainActions() then makes new ones.
    QPointer<MainActions> actions;
};

State& state()
{
    return fakeState<State>();
}

}

void FakeMainWindow::setPanels(DirListPanel* left, DirListPanel* right)
{
    state().left = left;
    state().right = right;
    // Overwrites an earlier choice, so setActivePanel() has to come after setPanels().
    state().active = left;
}

void FakeMainWindow::setActivePanel(DirListPanel* panel)
{
    state().active = panel;
}

void FakeMainWindow::setCurrentDir(const Path& dir)
{
    state().currentDir = dir;
}

}

namespace OB {

MainWindow::MainWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow"), {});
}

DirListPanel* MainWindow::leftPanel() const
{
    return Test::state().left;
}

DirListPanel* MainWindow::rightPanel() const
{
    return Test::state().right;
}

DirListPanel* MainWindow::activePanel() const
{
    return Test::state().active;
}

DirListPanel* MainWindow::inactivePanel() const
{
    const auto& state = Test::state();
    if (!state.active)
        return nullptr;
    // An active panel that is neither of the two also gives the left one.
    return state.active == state.left ? state.right : state.left;
}

Path MainWindow::currentDir() const
{
    return Test::state().currentDir;
}

Path MainWindow::currentPath() const
{
    // Taken from the active panel, independent of the folder given to setCurrentDir().
    const DirListPanel* panel = Test::state().active;
    return panel ? panel->currentPath() : Path();
}

// The real main actions, made on first use as the window makes them first.
MainActions* MainWindow::mainActions() const
{
    auto& actions = Test::state().actions;
    // The window that asks first becomes the parent; other windows get the same actions for as
    // long as those live.
    if (!actions)
        actions = new MainActions(const_cast<MainWindow*>(this));
    return actions;
}

void MainWindow::goToPath(const Path& path)
{
    // Navigation changes no state: currentDir() still answers what the test set.
    Test::FakeLog::record(QStringLiteral("MainWindow::goToPath"), {QVariant::fromValue(path)});
}

void MainWindow::openFindFilesAndDirsWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::openFindFilesAndDirsWindow"), {});
}

void MainWindow::openFindTextInFilesWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::openFindTextInFilesWindow"), {});
}

void MainWindow::openFindDuplicateFilesWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::openFindDuplicateFilesWindow"), {});
}

void MainWindow::openSynchronizeDirsWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::openSynchronizeDirsWindow"), {});
}

void MainWindow::openPreferencesWindow()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::openPreferencesWindow"), {});
}

void MainWindow::checkUpdatesBespoke()
{
    Test::FakeLog::record(QStringLiteral("MainWindow::checkUpdatesBespoke"), {});
}

}
