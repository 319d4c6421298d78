#pragma once

#include <QtGlobal>

namespace OB::Bench {

// Times the work of a case from its construction, and keeps the moment the
// last timed work ended, so that the whole-process figure of the project's
// side ends where the work ends and not after the checks of its result.
class WorkTimer
{
public:
    WorkTimer();

    // The time since construction; marks now as the end of the work.
    qint64 nsecsElapsed();

    // When the last timed work ended on the monotonic clock; -1 before any.
    static qint64 lastEnd();

private:
    qint64 m_start;
};

}
