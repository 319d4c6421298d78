#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

namespace OB::Test {

// Whether the GUI thread kept answering: a timer ticks every millisecond
// while the probe runs, and the probe keeps the most processor time the
// thread spent between two ticks (work that held the event loop) and the
// longest gap between two ticks. On a loaded machine the gaps grow while the
// thread waits for a processor; its own time between two ticks does not, so
// a test holds that time, never the gaps, to a limit.
class StallProbe : public QObject
{
public:
    StallProbe();

    void start();
    void stop();
    double longestBusyMs() const { return m_longestBusyNs / 1e6; }
    double longestGapMs() const { return m_longestGapNs / 1e6; }
    int ticks() const { return m_ticks; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void tick();

    QBasicTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_lastTickCpuNs = 0;
    qint64 m_longestGapNs = 0;
    qint64 m_longestBusyNs = 0;
    int m_ticks = 0;
};

}
