/*
 * Measures elapsed time as the difference between two BenchRunner::monotonicNs() readings.
 */
#include "worktimer.h"

#include "benchrunner.h"

namespace OB::Bench {

WorkTimer::WorkTimer()
    : m_start(BenchRunner::monotonicNs())
{
}

qint64 WorkTimer::nsecsElapsed() const
{
    return BenchRunner::monotonicNs() - m_start;
}

}
