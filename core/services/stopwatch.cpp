/*
 * Adds up timed spans from a millisecond clock: pause() banks the running span in m_accumulated,
 * and elapsed() adds the span still open.
 */
#include "core/services/stopwatch.h"

#include <chrono>

qint64 StopWatch::monotonicMilliseconds()
{
    // Read several times per item by busy tasks: the bare clock, no timer object.
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

StopWatch::StopWatch(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(monotonicMilliseconds))
{
}

void StopWatch::start()
{
    m_accumulated = 0;
    m_startedAt = m_clock();
}

void StopWatch::pause()
{
    // Pausing twice adds nothing, because -1 marks that no span is open.
    if (m_startedAt >= 0)
        m_accumulated += m_clock() - m_startedAt;
    m_startedAt = -1;
}

void StopWatch::resume()
{
    m_startedAt = m_clock();
}

qint64 StopWatch::elapsed() const
{
    return m_startedAt >= 0 ? m_accumulated + m_clock() - m_startedAt : m_accumulated;
}
