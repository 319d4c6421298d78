#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

namespace OB {

// Sorts by name in the numeric mode of the natural-sorting preference, read
// at every call, so a changed preference applies to the next sort.
class PreferredSorting
{
public:
    PreferredSorting() = delete;

    static void sortByPath(Paths& paths);
    static void sortByPath(PathInfos& infos);
    static void sortByName(PathInfos& infos);
};

}
