#pragma once

#include <QtGlobal>

namespace OB {

// The part of the current job's weight scale that one step of work fills.
class WeightRange
{
public:
    WeightRange() = default;
    WeightRange(qint64 from, qint64 to)
        : from(from)
        , to(to)
    {
    }

    qint64 from = 0;
    qint64 to = 0;
};

}
