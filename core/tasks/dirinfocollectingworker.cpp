#include "core/tasks/dirinfocollectingworker.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/filesystem.h"
#include "core/paths/treewalk.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"

#include <QMutexLocker>
#include <QThread>

#include <vector>

namespace OB {

bool DirInfoCollectingWorker::isAborted() const
{
    QMutexLocker locker(&m_mutex);
    return m_aborted;
}

void DirInfoCollectingWorker::setIsAborted(bool aborted)
{
    QMutexLocker locker(&m_mutex);
    m_aborted = aborted;
}

bool DirInfoCollectingWorker::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_idle;
}

void DirInfoCollectingWorker::setIsIdle(bool idle)
{
    QMutexLocker locker(&m_mutex);
    m_idle = idle;
}

bool DirInfoCollectingWorker::shouldStop() const
{
    return isAborted() || QThread::currentThread()->isInterruptionRequested();
}

void DirInfoCollectingWorker::collect(const PathInfo& dir, bool isBaseDir)
{
    setIsAborted(false);
    setIsIdle(false);
    if (dir.path.isArchived())
        collectArchivedDirContentInfo(dir, isBaseDir);
    else
        collectDirContentInfo(dir, isBaseDir ? 0 : 1);
    setIsIdle(true);
    // The last result may reach the collector before the worker turned idle,
    // and an aborted walk reports nothing: this tells it to send the next one.
    emit requestFinished();
}

DirContentInfo DirInfoCollectingWorker::collectDirContentInfo(const PathInfo& info, int depth)
{
    if (!info.path.isDir())
        return DirContentUtils::getContentInfo({info});

    // The content of each folder on the way down: the folder itself and the
    // items done so far.
    std::vector<DirContentInfo> open;
    DirContentInfo result;
    // A folder done is reported near the top and counted in its parent.
    const auto finish = [&](const PathInfo& dir, int level, const DirContentInfo& done) {
        if (level < 2)
            emit collected(dir.path, done);
        if (open.empty()) {
            result = done;
            return true;
        }
        open.back().add(done);
        return !shouldStop();
    };

    TreeWalk walk;
    walk.entered = [&](const PathInfo& dir, int, ErrorCode listing) {
        open.push_back(DirContentUtils::getContentInfo({dir}));
        if (listing != ErrorCode::Success)
            open.back().status = DirContentInfo::Error;
        return true;
    };
    walk.item = [&](const PathInfo& child, int level) {
        if (child.isRealDir())
            return true;
        // A link to a folder is counted as a folder, never entered.
        if (child.path.isDir())
            return finish(child, level, DirContentUtils::getContentInfo({child}));
        open.back().add(DirContentUtils::getContentInfo({child}));
        return !shouldStop();
    };
    walk.left = [&](const PathInfo& dir, int level) {
        const DirContentInfo done = open.back();
        open.pop_back();
        return finish(dir, level, done);
    };
    if (!info.isRealDir()) {
        finish(info, depth, DirContentUtils::getContentInfo({info}));
        return result;
    }
    return walk.walk(info, depth) ? result : DirContentInfo();
}

void DirInfoCollectingWorker::collectArchivedDirContentInfo(const PathInfo& dir, bool isBaseDir)
{
    // Only what is cached already: measuring never runs the archiver.
    const CachedArchive archive =
        CoreObjects::archiveManager()->getCachedArchive(dir.path.archiveFile().toString());
    if (!hasCountableListing(archive)) {
        // Nothing to count from is no empty folder: the result says it could not be read.
        DirContentInfo unread;
        unread.status = DirContentInfo::Error;
        emit collected(dir.path, unread);
        return;
    }

    DirContentInfo result;
    if (isBaseDir) {
        result = DirContentUtils::getContentInfo({archive.getPathInfo(dir.path)});
        const PathInfos children = archive.getChildPathInfos(dir.path, false);
        for (const PathInfo& child : children) {
            if (child.isRealDir()) {
                const DirContentInfo content = doCollectArchivedDir(archive, child.path);
                emit collected(child.path, content);
                result.add(content);
            } else {
                result.add(DirContentUtils::getContentInfo({child}));
            }
        }
    } else {
        result = doCollectArchivedDir(archive, dir.path);
    }
    emit collected(dir.path, result);
}

bool DirInfoCollectingWorker::hasCountableListing(const CachedArchive& archive)
{
    if (archive.isNull() || !archive.isValid())
        return false;
    // The cache keeps listings of files deleted since; an archive inside
    // another one has no file of its own to look at.
    const Path file = archive.archiveFile();
    return file.isArchived() || FileSystem::exists(file.toString());
}

DirContentInfo DirInfoCollectingWorker::doCollectArchivedDir(const CachedArchive& archive, const Path& dir)
{
    DirContentInfo result;
    result.status = DirContentInfo::Complete;
    const ArchiveItems items = ArchiveUtils::getDependentArchiveItems(archive.archiveItems(), dir);
    for (const ArchiveItem& item : items) {
        if (item.path.endsWith(Path::separator()))
            ++result.dirs;
        else
            ++result.files;
        result.totalSize += item.size;
        result.latestTime = std::max(result.latestTime, item.getTimestamp());
    }
    return result;
}

}
