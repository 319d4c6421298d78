#include "taskdriver.h"

#include "core/services/workerthread.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/core.h"
#include "core/tasks/issues.h"

#include "worktimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace OB::Bench {

qint64 TaskDriver::run(std::unique_ptr<AbstractTask> task, QString* failure)
{
    Core::registerMetaTypes();
    WorkerThread thread(nullptr);
    QEventLoop done;
    QString unexpected;

    // The answers are written on this thread while the task waits in its own
    // loop, which is quit from its thread by a queued call.
    QObject::connect(task.get(), &AbstractTask::issueRaised, &done,
                     [&](AbstractIssue* issue, QEventLoop* loop) {
                         if (issue->type == AbstractIssue::RunOrEnqueue) {
                             static_cast<RunOrEnqueueIssue*>(issue)->enqueue = false;
                         } else if (issue->type != AbstractIssue::YesNoQuestion) {
                             QString text = QStringLiteral("unexpected question of kind %1").arg(issue->type);
                             if (issue->type == AbstractIssue::Job)
                                 text += QStringLiteral(": ") + static_cast<JobIssue*>(issue)->message;
                             else if (issue->type == AbstractIssue::TaskFailed)
                                 text += QStringLiteral(": ") + static_cast<TaskFailedIssue*>(issue)->message;
                             if (unexpected.isEmpty())
                                 unexpected = text;
                             thread.requestInterruption();
                         }
                         QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
                     },
                     Qt::QueuedConnection);
    QObject::connect(task.get(), &AbstractTask::finished, &done, &QEventLoop::quit, Qt::QueuedConnection);
    task->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, task.get(), &AbstractTask::run);

    // Work the process left for its event loop (the settings written out
    // after start-up) is not the task's: done before the clock starts, it
    // cannot hold up the answers to the task's questions.
    QCoreApplication::processEvents();

    WorkTimer timer;
    thread.start();
    done.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    thread.quit();
    thread.wait();
    task.reset();

    if (!unexpected.isEmpty()) {
        if (failure)
            *failure = unexpected;
        return -1;
    }
    return elapsed;
}

}
