#pragma once

#include "core/paths/path.h"

namespace OB {
class DirListPanel;
}

namespace OB::Test {

// Makes the one OB::MainWindow answer with the test's own panels and folder
// instead of its workspace's. The window must exist; the answers go with it.
class FakeMainWindow
{
public:
    FakeMainWindow() = delete;

    // The active panel is the left one until setActivePanel() says otherwise.
    static void setPanels(DirListPanel* left, DirListPanel* right);
    static void setActivePanel(DirListPanel* panel);
    // The folder currentDir() answers, whatever the active panel shows.
    static void setCurrentDir(const Path& dir);
};

}
