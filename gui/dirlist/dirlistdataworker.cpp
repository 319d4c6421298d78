#include "gui/dirlist/dirlistdataworker.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/services/preferredsorting.h"
#include "core/tasks/archives/archiveutils.h"

namespace OB {

namespace {

// What a new folder listing reserves when nothing better is known.
constexpr int expectedPollEntryCount = 100;

}

DirListDataWorker::DirListDataWorker(Lister lister)
    : m_lister(std::move(lister))
{
}

bool DirListDataWorker::isGone(const Path& dir)
{
    return !FileSystem::isDir(dir.toString());
}

PathInfos DirListDataWorker::list(const Path& dir, ErrorCode& code, int reserve) const
{
    if (m_lister)
        return m_lister(dir, code, reserve);
    return FileSystem::loadUnsortedDirContents(dir, code, reserve);
}

void DirListDataWorker::checkDir(int id, const Path& dir, const PathInfos& lastRawListing)
{
    ErrorCode code = ErrorCode::Success;
    const PathInfos listing = list(dir, code, int(lastRawListing.size()));
    if (code != ErrorCode::Success) {
        if (isGone(dir))
            checkParentDirs(id, dir);
        else
            emit contentsUnchanged(id);
        return;
    }
    if (arePathInfosEqual(listing, lastRawListing)) {
        emit contentsUnchanged(id);
        return;
    }
    PathInfos sorted = listing;
    PreferredSorting::sortByName(sorted);
    emit dirContentsChanged(id, dir, sorted, listing);
}

bool DirListDataWorker::arePathInfosEqual(const PathInfos& a, const PathInfos& b) const
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const PathInfo& x = a.at(i);
        const PathInfo& y = b.at(i);
        if (x.timestamp != y.timestamp || x.size != y.size || x.mode != y.mode)
            return false;
        // Names only: the folders are the same. Read in place, without copies.
        const Path::PathData* nx = x.path.node();
        const Path::PathData* ny = y.path.node();
        if (nx != ny && (!nx || !ny || nx->name != ny->name))
            return false;
    }
    return true;
}

void DirListDataWorker::checkParentDirs(int id, Path dir)
{
    // Each ancestor once, then the home folder once. When nothing can be
    // listed (a lost mount, no free descriptors) the listing stays where it is
    // and the next poll tries again, instead of this thread spinning forever.
    Paths candidates;
    for (Path parent = dir.parent(); !parent.isNull(); parent = parent.parent())
        candidates.append(parent);
    candidates.append(PathUtils::getFallbackDir());
    for (const Path& candidate : std::as_const(candidates)) {
        ErrorCode code = ErrorCode::Success;
        const PathInfos listing = list(candidate, code, expectedPollEntryCount);
        if (code != ErrorCode::Success)
            continue;
        PathInfos sorted = listing;
        PreferredSorting::sortByName(sorted);
        emit dirContentsChanged(id, candidate, sorted, listing);
        return;
    }
    emit contentsUnchanged(id);
}

void DirListDataWorker::checkArchive(int id, Path dir, CachedArchive archive)
{
    if (!archive.needsRefresh()) {
        emit contentsUnchanged(id);
        return;
    }
    // No callback: a poll never asks for a password.
    const CachedArchive fresh = ArchiveUtils::loadArchive(archive.archiveFile(), nullptr);
    PathInfos entries;
    if (fresh.isValid()) {
        entries = fresh.getChildPathInfos(dir, true);
        while (entries.isEmpty() && dir.isArchived() && !dir.isArchiveRoot()) {
            dir = dir.parent();
            entries = fresh.getChildPathInfos(dir, true);
        }
    }
    if (entries.isEmpty()) {
        checkParentDirs(id, dir.isArchived() ? dir.archiveRoot() : dir);
        return;
    }
    PreferredSorting::sortByName(entries);
    // The load hid repeated names with a warning; a poll hides them quietly.
    PathUtils::filterOffDuplicateNames(entries);
    emit archiveContentsChanged(id, dir, entries, fresh);
}

}

// The meta object stays in this file's object, not in the library's shared
// one, so that the worker links without the rest of the GUI (the benchmark
// runs it alone).
#include "moc_dirlistdataworker.cpp"
