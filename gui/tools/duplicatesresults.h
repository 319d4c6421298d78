#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"

#include <QList>
#include <QMetaType>

namespace OB {

// One file that the duplicates search found, with the id of its group of equal files.
struct DuplicatesResult
{
    PathInfo pathInfo;
    int bucketId = -1;
    // As the file was when its content (or name) was found equal; a deletion
    // from the list goes ahead only while it still has it.
    FileSystem::Stamp stamp;
};

// The files found since the previous report, in the order they were found.
using DuplicatesResults = QList<DuplicatesResult>;

}

Q_DECLARE_METATYPE(OB::DuplicatesResults)
