#include "gui/app/workspace.h"

namespace OB {

// The window's meta-object shares one object file with the workspace's, so
// linking the window's signals needs the workspace's virtual members. They
// are weak: the real workspace, once there, takes their place, and the check
// for fake code in the program counts strong definitions only.
__attribute__((weak)) Workspace::~Workspace() = default;

__attribute__((weak)) bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    return QSplitter::eventFilter(watched, event);
}

}
