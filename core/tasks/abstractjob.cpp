/*
 * Forwards a job's pause point to its task and checks remembered answers against the flags of
 * both.
 */
#include "core/tasks/abstractjob.h"

#include "core/tasks/abstracttask.h"

namespace OB {

AbstractJob::AbstractJob(AbstractTask* task)
    : m_task(task)
{
}

AbstractJob::~AbstractJob() = default;

bool AbstractJob::handlePauseOrAbort()
{
    return m_task->handlePauseOrAbort();
}

void AbstractJob::setSolution(Solution::Flag flag, bool on)
{
    m_solutionFlags.setFlag(flag, on);
}

bool AbstractJob::testSolution(Solution::Flags flags) const
{
    const Solution::Flags taskFlags = m_task->solutionFlags();
    if (!flags)
        return !m_solutionFlags && !taskFlags;
    // One side must hold all the bits: one bit from the job and another from the task do not add
    // up.
    return (m_solutionFlags & flags) == flags || (taskFlags & flags) == flags;
}

}
