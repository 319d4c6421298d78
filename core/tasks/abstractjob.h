#pragma once

#include "core/tasks/issues.h"

#include <QtGlobal>

namespace OB {

class AbstractTask;

// One step of a task's work, run on the task's thread. Its weight is its share
// of the task's progress scale.
class AbstractJob
{
public:
    explicit AbstractJob(AbstractTask* task);
    virtual ~AbstractJob();

    AbstractJob(const AbstractJob&) = delete;
    AbstractJob& operator=(const AbstractJob&) = delete;

    virtual void execute() = 0;

    // The weight of a job that sets no other: the handling of one item.
    static constexpr qint64 baseWeight() { return 1048576; }

    AbstractTask* task() const { return m_task; }
    qint64 weight() const { return m_weight; }
    void setWeight(qint64 weight) { m_weight = weight; }
    void setToBeSkipped(bool skip) { m_toBeSkipped = skip; }
    bool isToBeSkipped() const { return m_toBeSkipped; }

    // The task's pause point; false when the task is being aborted.
    bool handlePauseOrAbort();

    void setSolution(Solution::Flag flag, bool on);
    // No flags: true when neither the job nor the task remembers any answer.
    // Otherwise true when the job, or else the task, has all bits of `flags`.
    bool testSolution(Solution::Flags flags) const;

private:
    AbstractTask* m_task;
    qint64 m_weight = baseWeight();
    Solution::Flags m_solutionFlags;
    bool m_toBeSkipped = false;
};

}
