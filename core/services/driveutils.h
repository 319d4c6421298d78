#pragma once

#include "core/paths/path.h"

#include <QString>

namespace OB {

// Paths as the watched drives see them.
class DriveUtils
{
public:
    DriveUtils() = delete;

    // False at a drive's root: going up leaves the drive.
    static bool canGoToParentFolder(const Path& path);
    // The name of the watched drive that holds the path, or its root's name.
    static QString getDriveName(const Path& path);
};

}
