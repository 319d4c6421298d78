/*
 * Drives a file operation on its worker thread: run() calls execute(), which prepares, may wait in
 * the queue and runs the jobs in order, and then come finish(), the last broadcast flush and
 * finished(). Jobs report through setters that change m_info and pass through reportProgress(),
 * which holds back reports that come too soon. Questions, pauses and queueing block in a nested
 * event loop until the receiver of the signal quits it.
 */
#include "core/tasks/abstracttask.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/reportthrottle.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/plannedarchives.h"

#include <QCoreApplication>
#include <QThread>

#include <limits>
#include <utility>

namespace OB {

AbstractTask::AbstractTask()
    : AbstractTask(nullptr, {})
{
}

AbstractTask::AbstractTask(Broadcast* broadcastTarget, const StopWatch::Clock& clock)
    : m_broadcaster(std::make_unique<TaskBroadcast>(broadcastTarget, clock))
    , m_clock(clock ? clock : StopWatch::Clock(StopWatch::monotonicMilliseconds))
    , m_stopWatch(m_clock)
{
}

AbstractTask::~AbstractTask()
{
    // Jobs are destroyed first to last, while the broadcaster and the other members still exist.
    for (auto& job : m_jobs)
        job.reset();
    m_jobs.clear();
    m_broadcaster.reset();
}

QString AbstractTask::title() const
{
    return QString();
}

bool AbstractTask::blocksRefreshing() const
{
    return false;
}

void AbstractTask::finish()
{
}

void AbstractTask::run()
{
    execute();
    // An aborted task ends without a last status: what it counted after its
    // last report still goes out.
    if (m_reportHeldBack)
        sendStatus();
    finish();
    m_broadcaster->flush();
    emit finished();
}

void AbstractTask::execute()
{
    setStatus(TaskStatus::Preparing);
    if (!prepare())
        return;

    // Summed once, so the jobs and their weights must be settled when prepare() returns; weight
    // added later would push the percentage past 100.
    qint64 totalWeight = 0;
    for (const auto& job : m_jobs)
        totalWeight += job->weight();
    m_info.totalWeight = totalWeight;

    if (isQueueable()) {
        RunOrEnqueueIssue issue;
        if (!resolveIssue(&issue))
            return;
        if (issue.enqueue) {
            // This status is what makes the pause point below wait. When its loop is quit without
            // an abort, the status becomes Running.
            setStatus(TaskStatus::Enqueued);
            if (!handlePauseOrAbort())
                return;
        }
    }

    // An abort or pause that came while preparing takes effect before any job
    // starts; a task aborted here has not finished.
    if (!handlePauseOrAbort())
        return;

    // A task that came out of the queue is Running already and needs no second report.
    if (m_info.status != TaskStatus::Running)
        setStatus(TaskStatus::Running);
    // Waits during preparation have already called resume() on the watch, so the count must begin
    // again from zero here.
    m_stopWatch.start();

    for (const auto& job : m_jobs) {
        if (!job->isToBeSkipped())
            job->execute();
        if (!handlePauseOrAbort())
            return;
        // The job's full weight moves to m_doneWeight; a current weight left standing would be
        // counted twice. Skipped jobs add their weight too, so the scale still reaches 100. After
        // the first of two equal jobs it shows 50.
        m_currentWeight = 0;
        m_doneWeight += job->weight();
        updateProgressPercent();
    }

    setStatus(TaskStatus::Finished);
}

void AbstractTask::addJob(AbstractJob* job)
{
    m_jobs.emplace_back(job);
}

void AbstractTask::setStatus(TaskStatus status)
{
    m_info.status = status;
    sendStatus();
    m_lastReportAt = -1;
}

void AbstractTask::sendStatus()
{
    // Only the latest pending text is made: of 500 items set between two reports, the first 499
    // cost no conversion.
    switch (m_pendingMessage) {
    case PendingMessage::None:
        break;
    case PendingMessage::ItemCount: {
        const int shown = int(std::min<qint64>(m_info.itemCount, std::numeric_limits<int>::max()));
        m_info.message = QCoreApplication::translate("QObject", "Preparing task") + QStringLiteral(": ")
            + Texts::getN(Texts::IdN::Items, shown);
        break;
    }
    case PendingMessage::CurrentItem:
        m_info.message = FileNameCodec::displayText(m_currentItem.toNativePath());
        m_currentItem = Path();
        break;
    }
    m_pendingMessage = PendingMessage::None;
    m_reportHeldBack = false;
    emit statusChanged(m_info);
}

void AbstractTask::reportProgress()
{
    const qint64 now = m_clock();
    // More than the delay must pass: with a delay of 100 and a report at 1000, a call at 1100 is
    // held back and one at 1101 goes out.
    if (m_lastReportAt >= 0 && now - m_lastReportAt <= ReportThrottle::delayMilliseconds()) {
        m_reportHeldBack = true;
        return;
    }
    sendStatus();
    m_lastReportAt = now;
}

void AbstractTask::updateProgressPercent()
{
    // The total is 0 until the jobs are summed, and stays so when there are none; dividing by it
    // would give no usable number.
    m_info.percent = m_info.totalWeight == 0
                         ? 0.0
                         : double(m_doneWeight + m_currentWeight) * 100.0 / double(m_info.totalWeight);
    m_info.elapsed = m_stopWatch.elapsed();
    reportProgress();
}

void AbstractTask::setCurrentWeight(qint64 weight)
{
    m_currentWeight = weight;
    updateProgressPercent();
}

void AbstractTask::setCurrentMessage(const QString& message)
{
    m_info.message = message;
    m_pendingMessage = PendingMessage::None;
    reportProgress();
}

void AbstractTask::beginWait(const QString& message)
{
    // A second beginWait() before endWait() must not save the first waiting text as the message to
    // put back.
    if (!m_info.waiting)
        m_messageBeforeWait = m_info.message;
    m_info.message = message;
    m_info.waiting = true;
    // A pending item or count would otherwise replace the waiting message in sendStatus().
    m_pendingMessage = PendingMessage::None;
    sendStatus();
    m_lastReportAt = -1;
}

void AbstractTask::endWait()
{
    if (!m_info.waiting)
        return;
    m_info.message = std::exchange(m_messageBeforeWait, QString());
    m_info.waiting = false;
    sendStatus();
    m_lastReportAt = -1;
}

void AbstractTask::setCurrentItem(const Path& path)
{
    m_currentItem = path;
    m_pendingMessage = PendingMessage::CurrentItem;
    reportProgress();
}

void AbstractTask::incrementItemCount(int n)
{
    m_info.itemCount += n;
    m_pendingMessage = PendingMessage::ItemCount;
    reportProgress();
}

void AbstractTask::addFailedItems(qint64 n)
{
    m_info.failedCount += n;
    reportProgress();
}

void AbstractTask::addSkippedItems(qint64 n)
{
    m_info.skippedCount += n;
    reportProgress();
}

bool AbstractTask::handlePauseOrAbort()
{
    // A task paused while it prepares goes on preparing, not running.
    const TaskStatus resumed =
        m_info.status == TaskStatus::Preparing ? TaskStatus::Preparing : TaskStatus::Running;
    if (m_pauseRequested.load()) {
        setStatus(TaskStatus::Paused);
        // Cleared once used, or the task would stop again at its next pause point.
        m_pauseRequested.store(false);
    }
    if (m_info.status == TaskStatus::Enqueued || m_info.status == TaskStatus::Paused) {
        QEventLoop loop;
        // The loop lives on this stack frame: the pointer is good only until exec() returns.
        emit paused(&loop);
        m_stopWatch.pause();
        loop.exec();
        m_stopWatch.resume();
        // An aborted task keeps the status it had; it is not running again.
        if (!isAbortRequested())
            setStatus(resumed);
    }
    // Read again here, since an abort may be what ended the wait.
    return !isAbortRequested();
}

bool AbstractTask::resolveIssue(AbstractIssue* issue)
{
    bool asked = false;
    return resolveIssue(issue, asked);
}

bool AbstractTask::resolveIssue(AbstractIssue* issue, bool& asked)
{
    // Once aborted, the user interface has let go of the task: a question
    // now would reach it after this issue and its loop are gone.
    if (isAbortRequested())
        return false;
    // Set only past the abort check, so that tellFailure() can tell a question never shown from
    // one during which the abort came.
    asked = true;
    // Changes collected so far would otherwise stay unsent for as long as the answer takes.
    m_broadcaster->flush();
    QEventLoop loop;
    emit issueRaised(issue, &loop);
    m_stopWatch.pause();
    loop.exec();
    m_stopWatch.resume();
    // A pause requested while the question was open takes effect here, before the caller acts on
    // the answer.
    return handlePauseOrAbort();
}

void AbstractTask::tellFailure(const TaskFailedIssue& issue)
{
    // The issue is handed out through a writable pointer, so a copy goes out and the caller's own
    // stays unchanged for the list.
    TaskFailedIssue shown = issue;
    bool asked = false;
    resolveIssue(&shown, asked);
    if (!asked)
        m_untoldFailures.push_back(issue);
}

void AbstractTask::pauseTask()
{
    m_pauseRequested.store(true);
}

void AbstractTask::setPauseAllowed(bool allowed)
{
    m_info.pauseAllowed = allowed;
}

PlannedArchives& AbstractTask::plannedArchives()
{
    // Made on first use and then kept, so the returned reference stays good as long as the task.
    if (!m_plannedArchives)
        m_plannedArchives = std::make_unique<PlannedArchives>();
    return *m_plannedArchives;
}

void AbstractTask::setSuccessfullTarget(const Path& path)
{
    if (m_successfullTarget.isNull())
        m_successfullTarget = path;
}

bool AbstractTask::isAbortRequested() const
{
    // Reads the flag of the calling thread, so the answer is about this task only when called on
    // the task's thread.
    return QThread::currentThread()->isInterruptionRequested();
}

}
