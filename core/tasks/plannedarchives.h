#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/tasks/archives/cachedarchive.h"

#include <QHash>

namespace OB {

// The archives that a task's plan looked into: for each, the listing the plan
// was made from, and the version of the archive file that the plan holds for.
// That is the listing's own, until a change of the task itself makes another
// one. A change of the archive that finds another version once it has its
// turn acts on a plan made from what is no longer there: it plans again.
// Used on the task's thread only.
class PlannedArchives
{
public:
    // The first listing of each archive stays: the plan was made from it.
    void note(const CachedArchive& listing);
    // The listing the plan took of the archive; null when it took none.
    CachedArchive listing(const Path& archiveFile) const;
    // Whether the archive file, as found now (`now`, links followed), is
    // what the plan was made from. An archive the plan did not look into
    // has nothing to compare with.
    bool holds(const Path& archiveFile, const FileSystem::Stamp& now) const;
    // A change of the task made `made` of the archive: its own work, which
    // its later changes of the archive planned with.
    void changed(const Path& archiveFile, const FileSystem::Stamp& made);

private:
    struct Planned
    {
        CachedArchive listing;
        FileSystem::Stamp version;
    };
    QHash<Path, Planned> m_archives;
};

}
