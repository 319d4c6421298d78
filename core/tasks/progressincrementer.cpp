#include "core/tasks/progressincrementer.h"

#include "core/tasks/abstracttask.h"

#include <algorithm>

namespace OB {

ProgressIncrementer::ProgressIncrementer(AbstractTask* task, const WeightRange& range, int count)
    : m_task(task)
    , m_range(range)
    , m_count(count)
{
}

void ProgressIncrementer::incrementProgress()
{
    ++m_done;
    // A step too many, or a count of 0, must not run past the range (or
    // divide by zero): the weight stops at its end.
    const double fraction = m_count > 0 ? std::min(1.0, double(m_done) / m_count) : 1.0;
    m_task->setCurrentWeight(qint64(double(m_range.from) + double(m_range.to - m_range.from) * fraction));
}

}
