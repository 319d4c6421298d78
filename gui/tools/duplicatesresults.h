#pragma once

#include "core/paths/pathinfo.h"

#include <QList>
#include <QMetaType>

namespace OB {

// One file that the duplicates search found, with the id of its group of equal files.
struct DuplicatesResult
{
    PathInfo pathInfo;
    int bucketId = -1;
};

// The files found since the previous report, in the order they were found.
using DuplicatesResults = QList<DuplicatesResult>;

}

Q_DECLARE_METATYPE(OB::DuplicatesResults)
