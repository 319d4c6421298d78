#pragma once

#include "cpputils/singleton.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace OB {

class AbstractTask;
class TaskController;

// Runs every background task under a controller of its own, on its own
// thread, and keeps the queue: whenever a task ends or waits while none
// runs, the first task waiting in the queue is resumed. Made once by the
// main window, whose task area receives the bars of minimised tasks.
class TaskManager : public QObject, public Singleton<TaskManager>
{
    Q_OBJECT

public:
    // The task area's layout receives the bars.
    TaskManager(QWidget* taskArea, QObject* parent);
    // Stops the tasks that are left, waiting for each.
    ~TaskManager() override;

    // Takes over the task, which has no parent; its dialogs appear over the
    // widget, which may be null.
    static void startTask(AbstractTask* task, QWidget* parent);
    // Tasks started and not yet finished.
    static int taskCount();
    // Preparing, waiting in the queue or paused does not count as running.
    static bool anyTaskRunning();
    // Stops every task in start order, waiting for each.
    static void stopTasks();

    // In start order.
    QList<TaskController*> controllers() const { return m_controllers; }

private slots:
    void onTaskFinished();

private:
    void doStartTask(AbstractTask* task, QWidget* parent);
    bool isAnyTaskRunning() const;
    void resumeFirstEnqueuedTask();

    QList<TaskController*> m_controllers;
    QPointer<QWidget> m_taskArea;
};

}
