/*
 * Starts each task under a controller and decides which queued task goes on next. The static calls
 * reach the one manager through instance() and cope with there being none. Nothing is polled:
 * taskFinished and taskEnqueued are the two moments at which the controllers' statuses are read
 * and a queued task may be resumed.
 */
#include "gui/tasks/taskmanager.h"

#include "core/tasks/abstracttask.h"
#include "cpputils/qtut.h"
#include "gui/tasks/taskcontroller.h"

namespace OB {

TaskManager::TaskManager(QWidget* taskArea, QObject* parent)
    : QObject(parent)
    , m_taskArea(taskArea)
{
}

TaskManager::~TaskManager()
{
    // The list is emptied before the deletions, so that a slot run by a dying controller finds no
    // queued task to resume and does not change the list being walked.
    const QList<TaskController*> controllers = m_controllers;
    m_controllers.clear();
    qDeleteAll(controllers);
}

void TaskManager::startTask(AbstractTask* task, QWidget* parent)
{
    if (TaskManager* manager = instance()) {
        manager->doStartTask(task, parent);
        return;
    }
    // The call has taken over the task, so without a manager it must be deleted here.
    qWarning("Task \"%s\" is not run: there is no task manager.", qUtf8Printable(task->title()));
    delete task;
}

int TaskManager::taskCount()
{
    TaskManager* manager = instance();
    return manager ? int(manager->m_controllers.size()) : 0;
}

bool TaskManager::anyTaskRunning()
{
    TaskManager* manager = instance();
    return manager && manager->isAnyTaskRunning();
}

void TaskManager::stopTasks()
{
    TaskManager* manager = instance();
    if (!manager)
        return;
    // The loops walk a copy, because onTaskFinished takes a controller out of m_controllers.
    const QList<TaskController*> controllers = manager->m_controllers;
    // All of them stop side by side: the waits for their threads overlap.
    for (TaskController* controller : controllers)
        controller->abortTask();
    for (TaskController* controller : controllers)
        controller->stopTask();
}

void TaskManager::doStartTask(AbstractTask* task, QWidget* parent)
{
    auto* controller = new TaskController(task, parent, m_taskArea, this);
    m_controllers.append(controller);
    QtUt::connect(controller, &TaskController::taskFinished, this, &TaskManager::onTaskFinished);
    // A task whose user chose the queue while the others were ending would
    // otherwise wait for a task that never ends again.
    QtUt::connect(controller, &TaskController::taskEnqueued, this, [this] {
        if (!isAnyTaskRunning())
            resumeFirstEnqueuedTask();
    });
    // Started last, so that no signal sent during the start is missed.
    controller->startTask();
}

void TaskManager::onTaskFinished()
{
    auto* controller = qobject_cast<TaskController*>(sender());
    // Taken out before the check below, so that its last status no longer counts. The deletion is
    // deferred because the controller is still sending the signal.
    m_controllers.removeOne(controller);
    if (controller)
        controller->deleteLater();
    if (!isAnyTaskRunning())
        resumeFirstEnqueuedTask();
}

bool TaskManager::isAnyTaskRunning() const
{
    for (const TaskController* controller : m_controllers) {
        if (controller->taskInfo().status == TaskStatus::Running)
            return true;
    }
    return false;
}

void TaskManager::resumeFirstEnqueuedTask()
{
    // The list is in start order, so the longest waiting task goes first; paused tasks are passed
    // over, and only one task is resumed.
    for (TaskController* controller : m_controllers) {
        if (controller->taskInfo().status == TaskStatus::Enqueued) {
            controller->resumeTask();
            return;
        }
    }
}

}
