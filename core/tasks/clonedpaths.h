#pragma once

#include "core/paths/path.h"

#include <functional>

namespace OB {

// Names for copies of an item in its own folder.
class ClonedPaths
{
public:
    ClonedPaths() = delete;

    // A free path next to the item for its copy: "name - Copy.ext", then
    // "name - Copy (2).ext" and so on; inside an archive its listing decides.
    static Path getClonedPath(const Path& path);
    // The same name where `isTaken` tells which names are taken.
    static Path getClonedPath(const Path& path, const std::function<bool(const Path&)>& isTaken);
};

}
