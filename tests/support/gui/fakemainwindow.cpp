/*
 * Writes the test's panels and folder into an override object that the main window holds, made by
 * whichever setter runs first. The setters share that object, and each changes only its own
 * fields.
 */
#include "fakemainwindow.h"

#include "gui/app/mainwindow.h"

#include <QtGlobal>

namespace OB::Test {

// Reaches the window's stand-in for its workspace's panels.
class MainWindowHook
{
public:
    static MainWindow::PanelsOverride& panels()
    {
        MainWindow* window = MainWindow::instance();
        Q_ASSERT_X(window, "FakeMainWindow", "the main window exists");
        if (!window->m_panelsOverride)
            window->m_panelsOverride = std::make_unique<MainWindow::PanelsOverride>();
        return *window->m_panelsOverride;
    }
};

void FakeMainWindow::setPanels(DirListPanel* left, DirListPanel* right)
{
    auto& panels = MainWindowHook::panels();
    panels.left = left;
    panels.right = right;
    // Replaces what an earlier setActivePanel() chose, so a test that wants the right panel active
    // calls that afterwards.
    panels.active = left;
}

void FakeMainWindow::setActivePanel(DirListPanel* panel)
{
    MainWindowHook::panels().active = panel;
}

void FakeMainWindow::setCurrentDir(const Path& dir)
{
    MainWindowHook::panels().currentDir = dir;
}

}
