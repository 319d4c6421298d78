#pragma once

#include "core/paths/path.h"

namespace OB {
class DirListPanel;
}

namespace OB::Test {

// The panels and folder the fake OB::MainWindow answers with; the test sets them.
class FakeMainWindow
{
public:
    FakeMainWindow() = delete;

    // The active panel is the left one until setActivePanel() says otherwise.
    static void setPanels(DirListPanel* left, DirListPanel* right);
    static void setActivePanel(DirListPanel* panel);
    static void setCurrentDir(const Path& dir);
};

}
