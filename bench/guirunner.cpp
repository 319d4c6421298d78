#include "guirunner.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace OB::Bench {

namespace {

qint64 threadCpuNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}

void GuiStallProbe::start()
{
    m_largestGapNs = 0;
    m_largestGapCpuNs = 0;
    m_clock.start();
    m_lastTickNs = 0;
    m_lastTickCpuNs = threadCpuNs();
    // A tick every millisecond, not a 0 ms timer: the loop sleeps between
    // ticks, so that a worker thread on the same processor is not starved
    // by the probe (a 0 ms timer never lets the loop wait).
    m_timer.start(1, Qt::PreciseTimer, this);
}

void GuiStallProbe::stop()
{
    tick();
    m_timer.stop();
}

void GuiStallProbe::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
}

void GuiStallProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    if (now - m_lastTickNs > m_largestGapNs) {
        m_largestGapNs = now - m_lastTickNs;
        m_largestGapCpuNs = cpu - m_lastTickCpuNs;
    }
    m_lastTickNs = now;
    m_lastTickCpuNs = cpu;
}

GuiRunner::Run GuiRunner::run(const std::function<bool()>& start, const std::function<bool()>& finished,
                              int timeoutMs)
{
    Run result;
    GuiStallProbe probe;
    bool started = false;
    bool startOk = false;
    QElapsedTimer clock;
    probe.start();
    clock.start();
    // The work starts from the event loop, as a user's request would.
    QTimer::singleShot(0, [&] {
        startOk = start();
        started = true;
    });
    // Waits for events (the probe's tick is one each millisecond) instead of
    // spinning, which would take the processor from the work's own threads.
    while (!(started && (!startOk || finished())) && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    result.elapsedNs = clock.nsecsElapsed();
    probe.stop();
    result.largestStallNs = probe.largestGapNs();
    result.largestStallCpuNs = probe.largestGapCpuNs();
    result.ok = started && startOk && finished();
    return result;
}

int GuiRunner::checkStallProbe(int blockMs)
{
    const Run run = GuiRunner::run(
        [blockMs] {
            QThread::msleep(blockMs);
            return true;
        },
        [] { return true; }, 60000);
    const double stallMs = run.largestStallNs / 1e6;
    std::printf("GUI thread blocked for %d ms: largest stall seen %.1f ms\n", blockMs, stallMs);
    return run.ok && stallMs >= blockMs ? 0 : 1;
}

}
