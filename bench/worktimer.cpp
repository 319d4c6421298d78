#include "worktimer.h"

#include "benchrunner.h"

namespace OB::Bench {

namespace {

qint64 s_lastEnd = -1;

}

WorkTimer::WorkTimer()
    : m_start(BenchRunner::monotonicNs())
{
}

qint64 WorkTimer::nsecsElapsed()
{
    s_lastEnd = BenchRunner::monotonicNs();
    return s_lastEnd - m_start;
}

qint64 WorkTimer::lastEnd()
{
    return s_lastEnd;
}

}
