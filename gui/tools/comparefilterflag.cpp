/*
 * Gives the name of one comparison state as a string literal, which the caller must not free.
 */
#include "gui/tools/comparefilterflag.h"

namespace OB {

const char* compareFilterFlagName(CompareFilterFlag flag)
{
    switch (flag) {
    case CompareFilterFlag::Equal:
        return "Equal";
    case CompareFilterFlag::Different:
        return "Different";
    case CompareFilterFlag::NewerLeft:
        return "NewerLeft";
    case CompareFilterFlag::NewerRight:
        return "NewerRight";
    case CompareFilterFlag::OnlyRight:
        return "OnlyRight";
    case CompareFilterFlag::OnlyLeft:
        return "OnlyLeft";
    case CompareFilterFlag::DifferentKind:
        return "DifferentKind";
    case CompareFilterFlag::NotRead:
        return "NotRead";
    case CompareFilterFlag::None:
        break;
    }
    // Reached also by a value that is no single state: 3, the bits of Equal and Different
    // together, is named None.
    return "None";
}

}
