/*
 * Compares two requests member by member; a different pattern alone already makes them unequal,
 * even if it matches the same files.
 */
#include "gui/tools/comparefoldersoptions.h"

namespace OB {

bool operator==(const CompareFoldersOptions& a, const CompareFoldersOptions& b)
{
    return a.namePattern == b.namePattern && a.checkFileContent == b.checkFileContent
        && a.checkSubfolders == b.checkSubfolders && a.checkHidden == b.checkHidden
        && a.checkFilesOnly == b.checkFilesOnly;
}

}
