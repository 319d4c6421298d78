// The workspace's virtual members, so that the fakes' meta objects link while
// the workspace itself is not built yet.

#include "gui/app/workspace.h"

namespace OB {

Workspace::~Workspace() = default;

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    return QSplitter::eventFilter(watched, event);
}

}
