#include "core/services/dirinfocollectingworker.h"

#include "core/paths/coreutils.h"
#include "core/paths/filesystem.h"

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
        return CoreUtils::getContentInfo({info});

    // The walk keeps its own stack, so a tree thousands of levels deep costs
    // memory, not the thread's stack.
    struct Level
    {
        PathInfo info;
        int depth = 0;
        DirContentInfo content;  // the folder itself and the children done so far
        PathInfos children;
        qsizetype next = 0;
    };
    const auto enter = [](const PathInfo& dir, int level) {
        Level entered{dir, level, CoreUtils::getContentInfo({dir}), {}, 0};
        // A link to a folder is counted, never entered.
        if (!dir.isSymLink()) {
            ErrorCode code = ErrorCode::Success;
            entered.children = FileSystem::getChildPathInfos(dir.path, &code);
            if (code != ErrorCode::Success)
                entered.content.status = DirContentInfo::Error;
        }
        return entered;
    };

    std::vector<Level> stack;
    stack.push_back(enter(info, depth));
    for (;;) {
        Level& top = stack.back();
        if (top.next < top.children.size()) {
            const PathInfo child = top.children.at(top.next++);
            if (child.path.isDir()) {
                stack.push_back(enter(child, top.depth + 1));  // `top` is gone from here
                continue;
            }
            top.content.add(CoreUtils::getContentInfo({child}));
            if (shouldStop())
                return DirContentInfo();
            continue;
        }

        if (top.depth < 2)
            emit collected(top.info.path, top.content);
        const DirContentInfo done = top.content;
        stack.pop_back();
        if (stack.empty())
            return done;
        stack.back().content.add(done);
        if (shouldStop())
            return DirContentInfo();
    }
}

void DirInfoCollectingWorker::collectArchivedDirContentInfo(const PathInfo& dir, bool isBaseDir)
{
    Q_UNUSED(isBaseDir);
    // Archives are not measured yet: the answer of an archive that is not cached.
    DirContentInfo info;
    info.status = DirContentInfo::Complete;
    emit collected(dir.path, info);
}

}
