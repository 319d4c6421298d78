#pragma once

#include <QtGlobal>

#include <functional>

// Running time of a task in milliseconds, without the spans in which it was
// paused, waited in the queue or waited for an answer, so that remaining-time
// estimates are not spoiled.
class StopWatch
{
public:
    // Milliseconds of a monotonic clock; tests drive their own.
    using Clock = std::function<qint64()>;

    static qint64 monotonicMilliseconds();

    // A steady clock when `clock` is empty.
    explicit StopWatch(Clock clock = {});

    // Clears the count and starts timing.
    void start();
    void pause();
    void resume();
    qint64 elapsed() const;

private:
    Clock m_clock;
    qint64 m_startedAt = -1;  // -1: not timing
    qint64 m_accumulated = 0;
};
