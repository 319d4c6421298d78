/*
 * Takes each task given to startTask() and either keeps it unstarted or starts it through a
 * TaskRunner, as setRunTasks() last chose. The test finds both kinds in tasks(), and the running
 * ones in runners() too.
 */
#include "faketaskmanager.h"

#include "fakelog.h"
#include "tasktesting.h"

#include "gui/tasks/taskmanager.h"

#include <memory>
#include <vector>

namespace OB::Test {

namespace {

// Runners abort what still runs and wait for their threads when they go.
struct State
{
    bool run = false;
    std::vector<std::unique_ptr<AbstractTask>> kept;
    std::vector<std::unique_ptr<TaskRunner>> runners;
    // Does not own the tasks; the reset that drops kept and runners empties this list as well.
    QList<AbstractTask*> tasks;
};

State& state()
{
    return fakeState<State>();
}

}

void FakeTaskManager::setRunTasks(bool run)
{
    // Affects only tasks given from now on: those already kept are not started.
    state().run = run;
}

QList<AbstractTask*> FakeTaskManager::tasks()
{
    return state().tasks;
}

QList<TaskRunner*> FakeTaskManager::runners()
{
    QList<TaskRunner*> result;
    for (const auto& runner : state().runners)
        result.append(runner.get());
    return result;
}

}

namespace OB {

void TaskManager::startTask(AbstractTask* task, QWidget* parent)
{
    auto& state = Test::state();
    Test::FakeLog::record(QStringLiteral("TaskManager::startTask"), {Test::pointerArgument(task)}, parent);
    state.tasks.append(task);
    if (state.run) {
        state.runners.push_back(std::make_unique<Test::TaskRunner>(task));
        state.runners.back()->start();
    } else {
        // Takes ownership, so the task is deleted when the state is reset.
        state.kept.emplace_back(task);
    }
}

}
