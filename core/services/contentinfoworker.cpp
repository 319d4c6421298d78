/*
 * Walks the trees below the given items and adds up their contents in m_info. start() goes through
 * the items one by one, and the callbacks in updateRecursive() do the adding, the stopping and the
 * interim reports. An error or an interruption found inside a walk also ends the loop in start().
 */
#include "core/services/contentinfoworker.h"

#include "core/paths/dircontentutils.h"
#include "core/paths/treewalk.h"
#include "core/services/reportthrottle.h"

#include <QThread>

namespace OB {

ContentInfoWorker::ContentInfoWorker(const PathInfos& items)
    : m_items(items)
{
    m_info.status = DirContentInfo::Complete;
}

void ContentInfoWorker::start()
{
    m_throttle.restart();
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
    // Asks the thread that runs the code, so start() has to run on the worker's own thread for an
    // interruption to reach it.
    return QThread::currentThread()->isInterruptionRequested();
}

void ContentInfoWorker::reportThrottled()
{
    // A report held back here is not lost: the counts go on in m_info and start() sends the final
    // value without throttling.
    if (!m_throttle.holds()) {
        emit progress(m_info);
        m_throttle.restart();
    }
}

void ContentInfoWorker::updateRecursive(const PathInfo& item)
{
    reportThrottled();
    TreeWalk walk;
    // A folder that cannot be listed ends the whole count.
    walk.entered = [this](const PathInfo&, int, ErrorCode listing) {
        if (listing == ErrorCode::Success)
            return true;
        m_info.status = DirContentInfo::Error;
        return false;
    };
    walk.item = [this](const PathInfo& child, int) {
        if (isStopped())
            return false;
        m_info.add(DirContentUtils::getContentInfo({child}));
        reportThrottled();
        return true;
    };
    walk.walk(item);
}

}
