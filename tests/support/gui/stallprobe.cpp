/*
 * Keeps the largest elapsed time and the largest processor time seen between two timer ticks.
 * start() takes the baseline, and each tick measures against the one before.
 */
#include "stallprobe.h"

#include <QTimerEvent>

#include <algorithm>
#include <ctime>

namespace OB::Test {

namespace {

qint64 threadCpuNs()
{
    // This clock counts the calling thread alone, so readings compare only within one thread.
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}

StallProbe::StallProbe() = default;

void StallProbe::start()
{
    m_longestGapNs = 0;
    m_longestBusyNs = 0;
    m_ticks = 0;
    m_clock.start();
    m_lastTickNs = 0;
    m_lastTickCpuNs = threadCpuNs();
    m_timer.start(1, Qt::PreciseTimer, this);
}

void StallProbe::stop()
{
    if (!m_timer.isActive())
        return;
    // A last tick counts the stretch since the previous one, or a stall just before stop() would
    // be missed.
    tick();
    m_timer.stop();
}

void StallProbe::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

void StallProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    m_longestGapNs = std::max(m_longestGapNs, now - m_lastTickNs);
    m_longestBusyNs = std::max(m_longestBusyNs, cpu - m_lastTickCpuNs);
    m_lastTickNs = now;
    m_lastTickCpuNs = cpu;
    ++m_ticks;
}

}
