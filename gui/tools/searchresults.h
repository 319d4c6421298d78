#pragma once

#include "core/paths/pathinfo.h"

#include <QList>
#include <QMetaType>

namespace OB {

// One item that a file search found.
struct SearchResult
{
    PathInfo pathInfo;
    // The text matches in the file; 1 for every hit of a search by name.
    int matchCount = 1;
};

// The hits found since the previous report, in the order they were found.
using SearchResults = QList<SearchResult>;

}

Q_DECLARE_METATYPE(OB::SearchResults)
