/*
 * Hands path and name sorting on to NameSorting together with the current value of the preference,
 * which is fetched once per call, before the sort begins.
 */
#include "core/services/preferredsorting.h"

#include "core/paths/namesorting.h"
#include "core/services/corepreferences.h"

namespace OB {

void PreferredSorting::sortByPath(Paths& paths)
{
    NameSorting::sortByPath(paths, CorePreferences::naturalNumericSorting.value());
}

void PreferredSorting::sortByPath(PathInfos& infos)
{
    NameSorting::sortByPath(infos, CorePreferences::naturalNumericSorting.value());
}

void PreferredSorting::sortByName(PathInfos& infos)
{
    NameSorting::sortByName(infos, CorePreferences::naturalNumericSorting.value());
}

}
