#pragma once

#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/weightrange.h"

namespace OB {

class AbstractTask;

// Connects an archiver run to a task: it pauses and aborts with the task, maps
// the archiver's percent onto a weight range of the current job and asks the
// user for a password through a password-needed issue.
class TaskArchiverCallback : public ArchiverCallback
{
public:
    explicit TaskArchiverCallback(AbstractTask* task);

    void setProgressRange(const WeightRange& range) { m_range = range; }

    // Also the task's pause point: a paused task waits here.
    bool isAborted() const override;
    void setProgress(int percent) override;
    // Masked as the user interface left it; empty when none was given.
    QByteArray getPassword(const Path& archive) override;
    // The next question says that the last password was wrong.
    bool passwordRefused(const Path& archive) override;
    // Asks the user, "No" being the default; "No" aborts the task.
    bool allowLeavingOtherNames(const Path& archive, qint64 otherNames) override;
    // The task's message says that it waits, as long as it does.
    void waitingForOtherChange(const Path& archive, bool waiting) override;

private:
    AbstractTask* m_task;
    WeightRange m_range;
    bool m_passwordRefused = false;
};

}
