#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace OB::Bench {

// How long the GUI thread could not turn its event loop: the largest gap
// between two ticks of a 1 ms timer while the probe runs.
class GuiStallProbe : public QObject
{
public:
    void start();
    void stop();
    qint64 largestGapNs() const { return m_largestGapNs; }
    // How much of the largest gap the GUI thread ran: the rest it waited
    // for a processor or a lock.
    qint64 largestGapCpuNs() const { return m_largestGapCpuNs; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void tick();

    QBasicTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_largestGapNs = 0;
    qint64 m_lastTickCpuNs = 0;
    qint64 m_largestGapCpuNs = 0;
};

// Runs GUI work in the event loop of the offscreen application of a child
// process, as the program would: `start` begins the work (and may finish
// it), then events are handled until `finished` says so. Measures the time
// to the end and the longest stall of the GUI thread meanwhile.
class GuiRunner
{
public:
    struct Run
    {
        bool ok = false;
        qint64 elapsedNs = 0;
        qint64 largestStallNs = 0;
        qint64 largestStallCpuNs = 0;
    };

    static Run run(const std::function<bool()>& start, const std::function<bool()>& finished, int timeoutMs);

    // Blocks the GUI thread for the time inside a run and reports whether the
    // probe saw at least that stall: proof that the probe works.
    static int checkStallProbe(int blockMs);
};

}
