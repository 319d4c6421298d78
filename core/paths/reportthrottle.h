#pragma once

namespace OB {

// Tasks, the task broadcast and the workers send at most one progress or
// change report per this many milliseconds.
class ReportThrottle
{
public:
    ReportThrottle() = delete;

    static constexpr int delayMilliseconds() { return 67; }
};

}
