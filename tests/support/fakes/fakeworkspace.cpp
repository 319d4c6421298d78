// The workspace's virtual members, which the moc output of its header needs
// before the workspace itself is built. Nothing else of it is faked.

#include "gui/app/workspace.h"

namespace OB {

Workspace::~Workspace() = default;

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    return QSplitter::eventFilter(watched, event);
}

}
