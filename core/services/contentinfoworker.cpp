#include "core/services/contentinfoworker.h"

#include "core/paths/coreutils.h"
#include "core/paths/filesystem.h"

#include <QThread>

#include <vector>

namespace OB {

ContentInfoWorker::ContentInfoWorker(const PathInfos& items)
    : m_items(items)
{
    m_info.status = DirContentInfo::Complete;
}

void ContentInfoWorker::start()
{
    m_timer.start();
    for (const PathInfo& item : std::as_const(m_items)) {
        if (m_info.status == DirContentInfo::Error || isStopped())
            break;
        updateRecursive(item);
    }
    // Partial counts of an interrupted count would read as a complete result.
    emit progress(isStopped() ? DirContentInfo() : m_info);
    emit finished();
}

bool ContentInfoWorker::isStopped() const
{
    return QThread::currentThread()->isInterruptionRequested();
}

void ContentInfoWorker::reportThrottled()
{
    if (m_timer.elapsed() > CoreUtils::reportDelayMilliseconds()) {
        emit progress(m_info);
        m_timer.start();
    }
}

void ContentInfoWorker::updateRecursive(const PathInfo& item)
{
    // Depth first, in listing order, with a stack of its own: a tree thousands
    // of levels deep costs memory, not the thread's stack.
    struct Level
    {
        PathInfos children;
        qsizetype next = 0;
    };
    std::vector<Level> stack;

    // Lists a real folder (links are not entered); false ends the whole count.
    const auto enter = [&](const PathInfo& dir) {
        reportThrottled();
        if (!dir.isRealDir())
            return true;
        ErrorCode code = ErrorCode::Success;
        PathInfos children = FileSystem::getChildPathInfos(dir.path, &code);
        if (code != ErrorCode::Success) {
            m_info.status = DirContentInfo::Error;
            return false;
        }
        stack.push_back({std::move(children), 0});
        return true;
    };

    if (!enter(item))
        return;
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.children.size()) {
            stack.pop_back();
            continue;
        }
        if (m_info.status == DirContentInfo::Error || isStopped())
            return;
        const PathInfo child = top.children.at(top.next++);
        m_info.add(CoreUtils::getContentInfo({child}));
        if (!enter(child))  // `top` is gone from here
            return;
    }
}

}
