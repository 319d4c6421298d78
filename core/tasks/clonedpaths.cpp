#include "core/tasks/clonedpaths.h"

#include "core/paths/filesystem.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"

namespace OB {

Path ClonedPaths::getClonedPath(const Path& path)
{
    if (path.isNull() || !path.hasParent())
        return Path();
    // Inside an archive the listing tells what is taken; a name is taken by a
    // file or a folder alike, as on disk.
    CachedArchive listing;
    const bool inArchive = path.parent().isArchived();
    if (inArchive)
        listing = CoreObjects::archiveManager()->getOrLoadArchive(path.archiveFile(), nullptr);
    return getClonedPath(path, [&](const Path& candidate) {
        if (!inArchive)
            return FileSystem::exists(candidate.toString());
        return !listing.getPathInfo(candidate.parent().childFile(candidate.name())).isNull()
            || !listing.getPathInfo(candidate.parent().childDir(candidate.name())).isNull();
    });
}

Path ClonedPaths::getClonedPath(const Path& path, const std::function<bool(const Path&)>& isTaken)
{
    if (path.isNull() || !path.hasParent())
        return Path();
    const QString base = path.baseName();
    const QString ext = path.fileExtension();
    const bool isDir = path.isDir();
    const Path parent = path.parent();
    for (qint64 n = 1;; ++n) {
        QString name = base;
        name += n == 1 ? QStringLiteral(" - Copy") : QStringLiteral(" - Copy (%1)").arg(n);
        if (!ext.isEmpty())
            name += QLatin1Char('.') + ext;
        const Path candidate = parent.child(name, isDir);
        if (!isTaken(candidate))
            return candidate;
    }
}

}
