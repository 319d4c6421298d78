#pragma once

#include <QString>

#include <memory>

namespace OB {
class AbstractTask;
}

namespace OB::Bench {

// Runs one task as the task monitor would, on a worker thread of its own,
// and answers its questions the way a user who wants the work done does: run
// now, yes. Any other question (a failure, a conflict) means the data was not
// what the case expects: the task is aborted and the run fails.
class TaskDriver
{
public:
    // The time from start to finish in nanoseconds, or -1 when the task asked
    // something unexpected or did not finish.
    static qint64 run(std::unique_ptr<AbstractTask> task, QString* failure);
};

}
