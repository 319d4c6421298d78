#pragma once

#include <QtGlobal>

namespace OB {

// What synchronising does with one comparison entry. The place of an item in
// the other tree is its path rebased from its own root to the other root.
enum class SynchronizeAction : qint32 {
    None = 0,
    CopyToRight = 1,
    CopyToLeft = 2,
    MoveToRight = 3,
    MoveToLeft = 4,
    DeleteRight = 5,
    DeleteLeft = 6,
};

// Names of the actions, for messages and test output.
const char* synchronizeActionName(SynchronizeAction action);

}
