#include "core/tasks/clonedpaths.h"

#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"

#include <QObject>

#include <cerrno>
#include <utility>

namespace OB {

namespace {

// Names inside an archive are written out to disk by its extraction, which
// meets the usual limit.
constexpr qsizetype archivedNameMax = 255;

ClonedPaths::LookHook& lookHook()
{
    static ClonedPaths::LookHook hook;
    return hook;
}

// Whether a candidate is taken; Unknown sets the error that says why.
using Lookup = std::function<FileSystem::Presence(const Path& candidate, int* error)>;

Path search(const Path& path, qsizetype nameMax, const Lookup& lookup, QString* why, const std::function<bool()>& goOn)
{
    const bool isDir = path.isDir();
    const Path parent = path.parent();
    QString stem = path.baseName();
    QString ext = path.fileExtension();
    for (int n = 1; n <= ClonedPaths::maxTries; ++n) {
        if (goOn && !goOn())
            return Path();
        const QString mark = n == 1 ? QStringLiteral(" - Copy") : QStringLiteral(" - Copy (%1)").arg(n);
        QString tail = ext.isEmpty() ? mark : mark + QLatin1Char('.') + ext;
        std::optional<QString> fitted = NameUtils::stemToFit(stem, tail, nameMax);
        if (!fitted && !ext.isEmpty()) {
            // An extension too long to keep goes into the shortened stem.
            stem += QLatin1Char('.') + ext;
            ext.clear();
            tail = mark;
            fitted = NameUtils::stemToFit(stem, tail, nameMax);
        }
        if (!fitted) {
            if (why)
                *why = FileSystem::errorText(ENAMETOOLONG);
            return Path();
        }
        const Path candidate = parent.child(*fitted + tail, isDir);
        if (lookHook())
            lookHook()(candidate);
        int error = 0;
        switch (lookup(candidate, &error)) {
        case FileSystem::Presence::Absent:
            return candidate;
        case FileSystem::Presence::Present:
            break;
        case FileSystem::Presence::Unknown:
            // A folder that cannot be looked into (or a path too long to
            // name) tells nothing about the next name either.
            if (why)
                *why = FileSystem::errorText(error);
            return Path();
        }
    }
    if (why)
        *why = QObject::tr("The first %1 names are all taken.").arg(ClonedPaths::maxTries);
    return Path();
}

}

void ClonedPaths::setLookHook(LookHook hook)
{
    lookHook() = std::move(hook);
}

QString ClonedPaths::noFreeNameMessage(const QString& why)
{
    return QObject::tr("No free name was found for the copy.") + QLatin1Char(' ') + why;
}

Path ClonedPaths::getClonedPath(const Path& path, QString* why, const std::function<bool()>& goOn)
{
    if (why)
        why->clear();
    if (path.isNull() || !path.hasParent())
        return Path();
    const Path parent = path.parent();
    if (parent.isArchived()) {
        // Inside an archive the listing tells what is taken; a name is taken
        // by a file or a folder alike, as on disk.
        const CachedArchive listing = CoreObjects::archiveManager()->getOrLoadArchive(path.archiveFile(), nullptr);
        return search(path, archivedNameMax, [&listing](const Path& candidate, int*) {
            const Path folder = candidate.parent();
            return listing.getPathInfo(folder.childFile(candidate.name())).isNull()
                    && listing.getPathInfo(folder.childDir(candidate.name())).isNull()
                ? FileSystem::Presence::Absent
                : FileSystem::Presence::Present;
        }, why, goOn);
    }
    return search(path, FileSystem::nameMax(parent.toString()), [](const Path& candidate, int* error) {
        return FileSystem::presence(candidate.toString(), error);
    }, why, goOn);
}

Path ClonedPaths::getClonedPath(const Path& path, const std::function<bool(const Path&)>& isTaken, QString* why)
{
    if (why)
        why->clear();
    if (path.isNull() || !path.hasParent())
        return Path();
    return search(path, archivedNameMax, [&isTaken](const Path& candidate, int*) {
        return isTaken(candidate) ? FileSystem::Presence::Present : FileSystem::Presence::Absent;
    }, why, {});
}

}
