#pragma once

#include "core/paths/path.h"
#include "core/paths/textsearchparams.h"

#include <QString>

namespace OB {

// What a file search looks for and where; a plain value that the search
// thread keeps a copy of.
struct SearchParams
{
    QString namePattern;
    bool searchFiles = true;
    bool searchDirs = true;
    bool nameCaseSensitive = false;
    // Empty for none.
    QString predefinedFilter;
    Paths searchPaths;
    bool searchSubfolders = true;
    bool searchHiddenDirs = true;
    bool searchArchives = false;
    bool includeHidden = true;
    bool binaryFiles = false;
    // -1: no bound. Sizes in bytes, times in seconds since the epoch.
    qint64 minSize = -1;
    qint64 maxSize = -1;
    qint64 minModified = -1;
    qint64 maxModified = -1;
    // An empty text searches by name alone.
    TextSearchParams textSearchParams;
};

}
