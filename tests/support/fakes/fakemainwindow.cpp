#include "fakemainwindow.h"

#include "fakelog.h"

#include "gui/app/mainwindow.h"

namespace OB::Test {

namespace {

struct State
{
    DirListPanel* left = nullptr;
    DirListPanel* right = nullptr;
    DirListPanel* active = nullptr;
    Path currentDir;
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
    return state.active == state.left ? state.right : state.left;
}

Path MainWindow::currentDir() const
{
    return Test::state().currentDir;
}

void MainWindow::goToPath(const Path& path)
{
    Test::FakeLog::record(QStringLiteral("MainWindow::goToPath"), {QVariant::fromValue(path)});
}

}
