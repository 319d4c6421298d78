#pragma once

#include "core/paths/path.h"

#include <QString>

#include <functional>

namespace OB {

// Names for copies of an item in its own folder.
class ClonedPaths
{
public:
    ClonedPaths() = delete;

    // How many names a search tries before it gives up.
    static constexpr int maxTries = 10000;

    // A free path next to the item for its copy: "name - Copy.ext", then
    // "name - Copy (2).ext" and so on; inside an archive its listing decides.
    // Where such a name would pass the longest name the folder holds, the
    // base name is shortened to fit. The null path when none of the first
    // `maxTries` names is free, when the folder cannot be looked into, or
    // when `goOn` (asked before every look) says to stop; `why` then tells
    // why in a sentence (empty after a stop).
    static Path getClonedPath(const Path& path, QString* why = nullptr, const std::function<bool()>& goOn = {});
    // The same search where `isTaken` tells which names are taken (a listing
    // the caller holds), with the limit of a name inside an archive.
    static Path getClonedPath(const Path& path, const std::function<bool(const Path&)>& isTaken,
                              QString* why = nullptr);
    // A failure to find such a name, with the `why` the search gave.
    static QString noFreeNameMessage(const QString& why);

    // For tests: called with every name before it is looked at, where a test
    // may hold the search or act. Set it while no search runs; an empty
    // function restores the normal course.
    using LookHook = std::function<void(const Path& candidate)>;
    static void setLookHook(LookHook hook);
};

}
