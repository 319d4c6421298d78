#include "gui/app/workspace.h"

namespace OB {

// Only what the meta-object of the header asks for; nothing makes one yet.
Workspace::~Workspace() = default;

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    return QSplitter::eventFilter(watched, event);
}

}
