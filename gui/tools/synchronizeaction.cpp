/*
 * Turns an action into a fixed English name, the same in every user language because it bypasses
 * translation.
 */
#include "gui/tools/synchronizeaction.h"

namespace OB {

const char* synchronizeActionName(SynchronizeAction action)
{
    switch (action) {
    case SynchronizeAction::None:
        return "None";
    case SynchronizeAction::CopyToRight:
        return "CopyToRight";
    case SynchronizeAction::CopyToLeft:
        return "CopyToLeft";
    case SynchronizeAction::MoveToRight:
        return "MoveToRight";
    case SynchronizeAction::MoveToLeft:
        return "MoveToLeft";
    case SynchronizeAction::DeleteRight:
        return "DeleteRight";
    case SynchronizeAction::DeleteLeft:
        return "DeleteLeft";
    }
    // Reached only by a number outside the enum, such as a cast 9.
    return "?";
}

}
