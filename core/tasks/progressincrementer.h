#pragma once

#include "core/tasks/weightrange.h"

namespace OB {

class AbstractTask;

// Spreads a known number of steps evenly over a weight range of the current
// job and moves the task's progress one step at a time.
class ProgressIncrementer
{
public:
    ProgressIncrementer(AbstractTask* task, const WeightRange& range, int count);

    // One step done. Steps beyond `count` stay at the end of the range.
    void incrementProgress();

private:
    AbstractTask* m_task;
    WeightRange m_range;
    int m_count;
    int m_done = 0;
};

}
