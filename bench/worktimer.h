#pragma once

#include <QtGlobal>

namespace OB::Bench {

// Times the work of a case inside its process, from its construction.
class WorkTimer
{
public:
    WorkTimer();

    // The time since construction.
    qint64 nsecsElapsed() const;

private:
    qint64 m_start;
};

}
