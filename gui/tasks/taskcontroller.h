#pragma once

#include "core/services/refreshblocker.h"
#include "core/tasks/taskinfo.h"
#include "gui/tasks/issuehandler.h"
#include "gui/tasks/taskprogressdialog.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <memory>

class QEventLoop;
class QWidget;

namespace OB {

class AbstractIssue;
class AbstractTask;
class WorkerThread;

// Runs one task on a worker thread of its own and is its face on the GUI
// thread: a progress dialog, a small bar in the main window's task area, or
// nothing for a trivial task. It relays pause, resume and abort, carries the
// questions the task asks to an issue handler and the answers back, and
// cleans up when the task ends. The task is reached only through queued
// signals, its pause request and its thread's interruption request.
class TaskController : public QObject
{
    Q_OBJECT

public:
    // Takes over the task, which must have no parent.
    TaskController(AbstractTask* task, QWidget* parent, QWidget* taskArea, QObject* parentObject);
    // Stops the task and waits for its thread, as stopTask(); a thread still
    // held then is left to end by itself and goes with its task.
    ~TaskController() override;

    void startTask();
    void pauseTask();
    void resumeTask();
    // Only asks the thread to stop; the task notices at its next check.
    void abortTask();
    // Asks the thread to stop, ends every wait of the task and waits until
    // the thread has ended, for a few seconds at most: a task that is still
    // held then ends by itself, and its end is handled as any other.
    void stopTask();
    void minimizeTask();
    void openTaskProgressDialog();
    void updateMinimizedProgressBar();

    TaskInfo taskInfo() const { return m_taskInfo; }
    QString taskTitle() const { return m_title; }
    bool isTaskAborted() const;

    // What the user sees of the task now.
    TaskProgressDialog* progressDialog() const { return m_progressDialog; }
    QProgressBar* minimizedProgressBar() const { return m_minimizedProgressBar; }
    QWidget* parentWidget() const { return m_parentWidget; }
    // The handler of the question the task waits on, if any.
    IssueHandler* pendingIssueHandler() const { return m_issueHandler; }
    bool isMinimizedByUser() const { return m_minimizedByUser; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void taskFinished();
    // The task reported that it waits in the queue.
    void taskEnqueued();
    void resumeRequested(QPrivateSignal);

public slots:
    void onStatusChanged(const OB::TaskInfo& info);
    void onTaskPaused(QEventLoop* loop);
    void onIssueRaised(OB::AbstractIssue* issue, QEventLoop* loop);
    void onTaskFinished();
    void onMinimizeButtonClicked();
    void onIssueResolved(bool abort);

private:
    // The question's dialog goes without writing into the issue, which is
    // about to go with the task's wait.
    void dismissPendingIssue();
    void deleteTask();

    QPointer<AbstractTask> m_task;
    std::unique_ptr<WorkerThread> m_thread;
    QPointer<QWidget> m_parentWidget;
    QPointer<TaskProgressDialog> m_progressDialog;
    QPointer<QProgressBar> m_minimizedProgressBar;
    QPointer<QWidget> m_taskArea;
    QString m_title;
    RefreshBlocker m_refreshBlocker;
    bool m_trivial;
    bool m_minimizedByUser = false;
    TaskInfo m_taskInfo;
    QPointer<IssueHandler> m_issueHandler;
    // The task waits in a pause or queue loop that resumeRequested quits.
    bool m_waitConnected = false;
    // A resume that came before the task announced its wait loop.
    bool m_resumePending = false;
    // Its thread was stopped: loops and issues the task announced before are gone.
    bool m_stopped = false;
    bool m_finished = false;
};

}
