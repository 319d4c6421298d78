#pragma once

#include "core/services/stopwatch.h"

namespace OB {

// Tasks, the task broadcast and the workers send at most one progress or
// change report per this many milliseconds. An instance holds back the
// reports of one sender: started with its work, restarted after each report.
class ReportThrottle
{
public:
    static constexpr int delayMilliseconds() { return 67; }

    // A steady clock when `clock` is empty; tests drive their own.
    explicit ReportThrottle(StopWatch::Clock clock = {}) : m_sinceReport(std::move(clock)) {}

    void restart() { m_sinceReport.start(); }
    // Whether the next report still has to wait; a forced one never does.
    bool holds(bool force = false) const { return !force && m_sinceReport.elapsed() <= delayMilliseconds(); }

private:
    StopWatch m_sinceReport;
};

}
