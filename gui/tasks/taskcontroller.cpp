#include "gui/tasks/taskcontroller.h"

#include "core/paths/logger.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/workerthread.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/widgetutils.h"
#include "gui/tasks/issuehandler.h"
#include "gui/tasks/taskprogressdialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QProgressBar>
#include <QTimer>

#include <cmath>

namespace OB {

namespace {

QString statusWord(TaskStatus status)
{
    switch (status) {
    case TaskStatus::None:
        return QString();
    case TaskStatus::Preparing:
        return Texts::get(Texts::Id::Preparing);
    case TaskStatus::Enqueued:
        return Texts::get(Texts::Id::Enqueued);
    case TaskStatus::Running:
        return Texts::get(Texts::Id::Running);
    case TaskStatus::Paused:
        return Texts::get(Texts::Id::Paused);
    case TaskStatus::Aborted:
        return Texts::get(Texts::Id::Aborted);
    case TaskStatus::Finished:
        return Texts::get(Texts::Id::Finished);
    }
    return QString();
}

bool isWaitingStatus(TaskStatus status)
{
    return status == TaskStatus::Enqueued || status == TaskStatus::Paused;
}

// How long the GUI thread waits for the thread of a task it stopped. A task
// notices the stop at its next check, which comes soon; one held in a call
// that does not return (a drive that no longer answers) is left to end by
// itself rather than holding the whole user interface for good.
constexpr int stopWaitMs = 3000;

void quitLoop(QEventLoop* loop)
{
    // The loop runs on the task's thread.
    QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

}

TaskController::TaskController(AbstractTask* task, QWidget* parent, QWidget* taskArea, QObject* parentObject)
    : QObject(parentObject)
    , m_task(task)
    , m_thread(std::make_unique<WorkerThread>(nullptr))
    , m_parentWidget(parent)
    , m_taskArea(taskArea)
    , m_title(task->title())
    , m_trivial(task->isTrivial())
{
    task->moveToThread(m_thread.get());
    if (task->blocksRefreshing())
        m_refreshBlocker.setBroadcast(CoreObjects::broadcast());

    QtUt::connect(task, &AbstractTask::issueRaised, this, &TaskController::onIssueRaised);
    QtUt::connect(task, &AbstractTask::paused, this, &TaskController::onTaskPaused);
    QtUt::connect(task, &AbstractTask::statusChanged, this, &TaskController::onStatusChanged);
    QtUt::connect(task, &AbstractTask::finished, this, &TaskController::onTaskFinished);
    // Runs on the worker thread, before the thread's own event loop.
    QtUt::connect(m_thread.get(), &QThread::started, task, &AbstractTask::run);

    if (m_taskArea && m_taskArea->layout()) {
        auto* bar = new QProgressBar();
        bar->setRange(0, 100);
        bar->hide();
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_taskArea->layout()->addWidget(bar);
        bar->installEventFilter(this);
        m_minimizedProgressBar = bar;
    }
}

TaskController::~TaskController()
{
    stopTask();
    m_refreshBlocker.unblock();
    deleteTask();
    if (m_thread->isRunning()) {
        // Still held: the thread goes once it has ended, and the task with it.
        WorkerThread* thread = m_thread.release();
        QtUt::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
    delete m_minimizedProgressBar;
    delete m_progressDialog;
}

void TaskController::startTask()
{
    m_refreshBlocker.block();
    m_thread->start(QThread::InheritPriority);
    if (Preferences::autoMinimizeTasks.value())
        minimizeTask();
    else
        openTaskProgressDialog();
}

void TaskController::pauseTask()
{
    if (m_task && !m_finished)
        m_task->pauseTask();
}

void TaskController::resumeTask()
{
    if (m_waitConnected) {
        emit resumeRequested(QPrivateSignal());
        return;
    }
    // The task said it waits but its loop has not reached us yet: the
    // resume is applied as soon as it does.
    if (isWaitingStatus(m_taskInfo.status))
        m_resumePending = true;
}

void TaskController::abortTask()
{
    m_thread->requestInterruption();
}

void TaskController::stopTask()
{
    // Before the task can wake up and drop the issue its dialog points at.
    dismissPendingIssue();
    m_thread->requestInterruption();
    // Ends a pause, a queue wait or a question, so that the task notices.
    m_thread->quit();
    if (!m_thread->wait(QDeadlineTimer(stopWaitMs)))
        Logger::warning(QStringLiteral("The task \"%1\" has not stopped yet; it ends by itself.").arg(m_title));
    m_stopped = true;
    m_waitConnected = false;
    m_resumePending = false;
}

bool TaskController::isTaskAborted() const
{
    return m_thread->isInterruptionRequested();
}

void TaskController::minimizeTask()
{
    if (m_progressDialog) {
        // Deleted later: this may run inside one of the dialog's own signals.
        m_progressDialog->hide();
        m_progressDialog->deleteLater();
        m_progressDialog = nullptr;
    }
    m_parentWidget = Navigator::promptParent();
    if (m_minimizedProgressBar) {
        m_minimizedProgressBar->show();
        updateMinimizedProgressBar();
    }
}

void TaskController::openTaskProgressDialog()
{
    // A trivial task that waits for another one does not end at once: the
    // user sees what it waits for.
    if ((m_trivial && !m_taskInfo.waiting) || m_finished)
        return;
    // The dialog would only stand beside the question, whose answer it
    // could overtake by aborting the task.
    if (m_issueHandler) {
        m_issueHandler->raiseDialog();
        return;
    }
    if (m_minimizedProgressBar)
        m_minimizedProgressBar->hide();
    if (m_progressDialog)
        return;
    auto* dialog = new TaskProgressDialog(m_parentWidget);
    m_progressDialog = dialog;
    dialog->setWindowTitle(m_title);
    QtUt::connect(dialog, &TaskProgressDialog::pauseRequested, this, &TaskController::pauseTask);
    QtUt::connect(dialog, &TaskProgressDialog::resumeRequested, this, &TaskController::resumeTask);
    QtUt::connect(dialog, &TaskProgressDialog::minimizeButtonClicked, this,
                  &TaskController::onMinimizeButtonClicked);
    QtUt::connect(dialog, &TaskProgressDialog::abortRequested, this, &TaskController::stopTask);
    dialog->setTaskStatus(m_taskInfo);
    dialog->show();
}

void TaskController::updateMinimizedProgressBar()
{
    if (!m_minimizedProgressBar)
        return;
    m_minimizedProgressBar->setValue(int(std::lround(m_taskInfo.percent)));
    QString toolTip = QStringLiteral("%1 (%2)").arg(m_title, statusWord(m_taskInfo.status));
    if (m_taskInfo.waiting)
        toolTip += QLatin1Char('\n') + m_taskInfo.message;
    if (m_taskInfo.percent > 0)
        toolTip += QLatin1Char('\n') + TimeUtils::getTimeRemaining(m_taskInfo.percent, m_taskInfo.elapsed);
    m_minimizedProgressBar->setToolTip(toolTip);
}

bool TaskController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the bar's own destruction passes here too, when it is
    // no longer a progress bar.
    if (event->type() == QEvent::MouseButtonPress && watched == m_minimizedProgressBar) {
        openTaskProgressDialog();
        return true;
    }
    return false;
}

void TaskController::onStatusChanged(const TaskInfo& info)
{
    if (m_finished)
        return;
    m_taskInfo = info;
    if (!isWaitingStatus(info.status)) {
        m_waitConnected = false;
        m_resumePending = false;
    }
    if (info.status == TaskStatus::Enqueued)
        minimizeTask();
    // A trivial task shows nothing until it has to wait.
    const bool barShown = m_minimizedProgressBar && !m_minimizedProgressBar->isHidden();
    if (info.waiting && m_trivial && !m_progressDialog && !barShown)
        openTaskProgressDialog();
    if (m_progressDialog)
        m_progressDialog->setTaskStatus(info);
    else
        updateMinimizedProgressBar();
    if (info.status == TaskStatus::Enqueued)
        emit taskEnqueued();
}

void TaskController::onTaskPaused(QEventLoop* loop)
{
    // A stopped thread took the loop with it.
    if (m_stopped || m_finished)
        return;
    // An aborted task must not wait for a resume that never comes.
    if (m_resumePending || isTaskAborted()) {
        m_resumePending = false;
        quitLoop(loop);
        return;
    }
    // Ends with the loop.
    QtUt::connect(this, &TaskController::resumeRequested, loop, &QEventLoop::quit, Qt::QueuedConnection);
    m_waitConnected = true;
}

void TaskController::onIssueRaised(AbstractIssue* issue, QEventLoop* loop)
{
    if (m_stopped || m_finished)
        return;
    auto* handler = new IssueHandler(issue, m_title, m_parentWidget);
    m_issueHandler = handler;
    // In this order: the abort is requested before the task wakes up.
    QtUt::connect(handler, &IssueHandler::issueResolved, this, &TaskController::onIssueResolved);
    QtUt::connect(handler, &IssueHandler::issueResolved, loop, &QEventLoop::quit, Qt::QueuedConnection);
    QtUt::connect(handler, &IssueHandler::issueResolved, handler, &QObject::deleteLater);
    // The panels refresh while the user is being asked.
    m_refreshBlocker.unblock();
    if (handler->handleIssue())
        return;
    if (m_progressDialog)
        m_progressDialog->hide();
}

void TaskController::onIssueResolved(bool abort)
{
    m_issueHandler = nullptr;
    if (abort)
        abortTask();
    m_refreshBlocker.block();
    if (m_progressDialog)
        m_progressDialog->show();
}

void TaskController::onTaskFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    dismissPendingIssue();
    m_refreshBlocker.unblock();
    // What an aborted task could no longer ask about is told now.
    if (m_task) {
        for (const TaskFailedIssue& failure : m_task->untoldFailures()) {
            QDialog* box = IssueHandler::createTaskFailedBox(failure, m_parentWidget);
            box->setWindowTitle(m_title);
            box->setAttribute(Qt::WA_DeleteOnClose);
            WidgetUtils::showNonModalWidget(box);
        }
    }
    if (!m_minimizedByUser && m_task && m_task->isActiveTargetOnSuccess()) {
        const Path target = m_task->successfullTarget();
        QTimer::singleShot(0, qApp, [target] {
            const Navigator* navigator = Navigator::instance();
            if (DirListView* view = navigator ? navigator->activeListView() : nullptr)
                view->activatePath(target);
        });
    }
    deleteTask();
    if (m_minimizedProgressBar)
        m_minimizedProgressBar->deleteLater();
    m_minimizedProgressBar = nullptr;
    if (m_progressDialog) {
        m_progressDialog->hide();
        m_progressDialog->deleteLater();
    }
    m_progressDialog = nullptr;
    m_thread->quit();
    emit taskFinished();
}

void TaskController::onMinimizeButtonClicked()
{
    m_minimizedByUser = true;
    minimizeTask();
}

void TaskController::dismissPendingIssue()
{
    if (!m_issueHandler)
        return;
    m_issueHandler->dismiss();
    delete m_issueHandler;
    m_issueHandler = nullptr;
}

void TaskController::deleteTask()
{
    if (!m_task)
        return;
    // A running thread deletes the task as it ends; a stopped one no longer can.
    if (m_thread->isFinished() || !m_thread->isRunning())
        delete m_task;
    else
        m_task->deleteLater();
}

}
