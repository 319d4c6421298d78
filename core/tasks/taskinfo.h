#pragma once

#include <QMetaType>
#include <QString>

namespace OB {

enum class TaskStatus : qint32 {
    None = 0,
    Preparing = 1,
    Enqueued = 2,
    Running = 3,
    Paused = 4,
    // Kept for the task monitor's texts; no task sets it.
    Aborted = 5,
    Finished = 6,
};

// The state of a task as reported to the user interface.
class TaskInfo
{
public:
    TaskStatus status = TaskStatus::None;
    qint64 itemCount = 0;
    qint64 totalWeight = 0;
    // 0.0 to 100.0.
    double percent = 0.0;
    // Running time in milliseconds, without pauses, queue waits and questions.
    qint64 elapsed = 0;
    QString message;
    // The task waits for something that another one holds (an archive being
    // changed); the message says what. Shown also for a task that shows no
    // progress otherwise.
    bool waiting = false;
    bool pauseAllowed = true;
    // Items that could not be done because of an error, and items left out by
    // the user's choice (a conflict answered "Skip", a declined password).
    // A finished task with failures did not do all it was asked to.
    qint64 failedCount = 0;
    qint64 skippedCount = 0;

    bool finishedCleanly() const { return status == TaskStatus::Finished && failedCount == 0; }
};

}

Q_DECLARE_METATYPE(OB::TaskInfo)
