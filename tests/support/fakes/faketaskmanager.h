#pragma once

#include <QList>

namespace OB {
class AbstractTask;
}

namespace OB::Test {

class TaskRunner;

// The fake OB::TaskManager::startTask keeps each task it is given, unstarted,
// or, once the test asks for it, runs it at once on a worker thread of its own
// through a TaskRunner. Kept tasks and runners go when the test function ends.
class FakeTaskManager
{
public:
    FakeTaskManager() = delete;

    static void setRunTasks(bool run);
    // The tasks given, oldest first (those that run included).
    static QList<AbstractTask*> tasks();
    // The runner of each task that runs, oldest first.
    static QList<TaskRunner*> runners();
};

}
