/*
 * Gathers a task's file changes in lists and passes them to a broadcast in batches. The add
 * methods store first and then go through flushByTimer(), which looks at the clock only when it is
 * called: nothing fires by itself, so the last changes stay here until the owner calls flush().
 */
#include "core/services/taskbroadcast.h"

#include "core/services/broadcast.h"
#include "core/services/coreservices.h"
#include "core/services/reportthrottle.h"
#include "core/services/stopwatch.h"

#include <algorithm>

namespace OB {

TaskBroadcast::TaskBroadcast()
    : TaskBroadcast(nullptr)
{
}

TaskBroadcast::TaskBroadcast(Broadcast* target, Clock clock)
    : m_target(target)
    , m_clock(clock ? std::move(clock) : Clock(StopWatch::monotonicMilliseconds))
{
}

void TaskBroadcast::addRemovedPath(const Path& path)
{
    m_removedPaths.append(path);
    flushByTimer();
}

void TaskBroadcast::addRemovedPaths(const Paths& paths)
{
    m_removedPaths.append(paths);
    flushByTimer();
}

void TaskBroadcast::addRenamedPath(const Path& from, const Path& to)
{
    m_renamedPaths.append(from, to);
    flushByTimer();
}

void TaskBroadcast::addRenamedPaths(const Paths& from, const Paths& to)
{
    Q_ASSERT(from.size() == to.size());
    // Without assertions, lists of unequal length are paired up to the end of the shorter one.
    const qsizetype count = std::min(from.size(), to.size());
    for (qsizetype i = 0; i < count; ++i)
        m_renamedPaths.append(from.at(i), to.at(i));
    flushByTimer();
}

void TaskBroadcast::addCreatedPath(const Path& path)
{
    const Path dir = path.parent();
    // Items come folder by folder: the last folder is the cheap check.
    if (!dir.isNull() && (m_createdInDirs.isEmpty() || m_createdInDirs.constLast() != dir)
        && !m_createdInSet.contains(dir)) {
        // The set finds repeats and the list keeps the order of first appearance, so both are
        // filled and cleared together. Creating a/x, b/y and a/z leaves a and b.
        m_createdInSet.insert(dir);
        m_createdInDirs.append(dir);
    }
    flushByTimer();
}

void TaskBroadcast::addCreatedPaths(const Paths& paths)
{
    for (const Path& path : paths)
        addCreatedPath(path);
}

void TaskBroadcast::flushByTimer()
{
    if (m_flushTimerStart < 0) {
        m_flushTimerStart = m_clock();
        return;
    }
    if (m_clock() - m_flushTimerStart > ReportThrottle::delayMilliseconds())
        flush();
}

void TaskBroadcast::flush()
{
    if (!m_removedPaths.isEmpty()) {
        target()->signalItemsRemoved(m_removedPaths);
        m_removedPaths.clear();
    }
    if (!m_renamedPaths.isEmpty()) {
        target()->signalItemsRenamed(m_renamedPaths);
        m_renamedPaths.clear();
    }
    if (!m_createdInDirs.isEmpty()) {
        target()->signalItemsCreatedIn(m_createdInDirs);
        m_createdInDirs.clear();
        m_createdInSet.clear();
    }
    // Restarts even when nothing was sent, so an explicit flush() also puts off the next timed
    // batch.
    m_flushTimerStart = m_clock();
}

Broadcast* TaskBroadcast::target() const
{
    return m_target ? m_target : CoreServices::broadcast();
}

}
