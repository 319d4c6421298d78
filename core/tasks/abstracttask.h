#pragma once

#include "core/paths/path.h"
#include "core/services/stopwatch.h"
#include "core/tasks/issues.h"
#include "core/tasks/taskinfo.h"

#include <QEventLoop>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

namespace OB {

class AbstractJob;
class Broadcast;
class PlannedArchives;
class TaskBroadcast;

// A file operation that runs on a worker thread of its own: it prepares (plans
// its jobs, asking the user where needed), optionally asks whether to run now
// or wait in the queue, then runs its jobs one after another.
//
// The user interface talks to it through queued signals. A question is an
// issue handed over with `issueRaised` together with a nested event loop on
// the task's thread; the user interface writes the answer into the issue and
// quits the loop. A paused or enqueued task announces its wait loop with
// `paused`; quitting that loop resumes it. Abort is the interruption request of
// the task's thread: every pause point then returns false.
class AbstractTask : public QObject
{
    Q_OBJECT

public:
    AbstractTask();
    ~AbstractTask() override;

    // Plans the jobs and asks planning questions; false ends the task.
    virtual bool prepare() = 0;
    virtual bool isQueueable() const = 0;
    // Expected to end at once: no progress window is shown.
    virtual bool isTrivial() const = 0;
    virtual QString title() const;
    // While it runs the task monitor holds back the refreshing of listings.
    virtual bool blocksRefreshing() const;
    // The last step on the task's thread, however the task ended (prepared
    // or not, done, failed or aborted); its changes go out with the others.
    // The base does nothing.
    virtual void finish();

    // The thread entry: runs the task, sends the last changes, emits finished() once.
    void run();

    // The task takes ownership.
    void addJob(AbstractJob* job);
    // The jobs in the order they run.
    int jobCount() const { return int(m_jobs.size()); }
    AbstractJob* job(int index) const { return m_jobs.at(size_t(index)).get(); }

    // Reported at once; the next progress report is not held back.
    void setStatus(TaskStatus status);
    // Reports at most once per report delay.
    void reportProgress();
    void updateProgressPercent();
    // Progress inside the current job, in weight units.
    void setCurrentWeight(qint64 weight);
    void setCurrentMessage(const QString& message);
    // The task waits for what another one holds: the message says so until
    // endWait() puts back the one before. Both are reported at once.
    void beginWait(const QString& message);
    void endWait();
    // The item being worked on, shown as its path. Tasks pass thousands of
    // items a second while the user interface shows a few reports a second:
    // the text is made only for a report that goes out.
    void setCurrentItem(const Path& path);
    // Items found while preparing; the count shows in the message (made the
    // same way).
    void incrementItemCount(int n);
    // Items given up because of an error, and items the user chose to leave
    // out; both go out with the next report.
    void addFailedItems(qint64 n = 1);
    void addSkippedItems(qint64 n = 1);
    // The state as reported next (the message as last reported), and the
    // progress inside the current job; for the task's own thread.
    const TaskInfo& info() const { return m_info; }
    qint64 currentWeight() const { return m_currentWeight; }

    // Where the task pauses or notices an abort. Waits while paused or
    // enqueued; false when the task is being aborted.
    bool handlePauseOrAbort();
    // Asks the user and waits for the answer; false when the task is being
    // aborted. An aborted task asks nothing more.
    bool resolveIssue(AbstractIssue* issue);
    // Tells the user of a failure that leaves something for them to see to.
    // A task that is being aborted asks nothing more: the failure is then
    // kept for the task monitor to show once the task has ended.
    void tellFailure(const TaskFailedIssue& issue);
    // The failures kept so; read once the task has finished.
    const std::vector<TaskFailedIssue>& untoldFailures() const { return m_untoldFailures; }

    // Whether the task is being aborted; no pause point, nothing waits.
    bool isAbortRequested() const;

    // The only operation meant for another thread.
    void pauseTask();
    void setPauseAllowed(bool allowed);

    TaskBroadcast* broadcaster() const { return m_broadcaster.get(); }

    // Answers remembered for all further cases of this task.
    Solution::Flags solutionFlags() const { return m_solutionFlags; }
    void addSolutionFlag(Solution::Flag flag) { m_solutionFlags |= flag; }
    // The last answer to a single conflict, proposed for the next one.
    Solution::Flag lastSolution() const { return m_lastSolution; }
    void setLastSolution(Solution::Flag solution) { m_lastSolution = solution; }

    void setActiveTargetOnSuccess(bool active) { m_activeTargetOnSuccess = active; }
    bool isActiveTargetOnSuccess() const { return m_activeTargetOnSuccess; }
    // The first path set wins.
    void setSuccessfullTarget(const Path& path);
    Path successfullTarget() const { return m_successfullTarget; }

    // The archives the plan looked into, for the jobs that change them; on
    // the task's thread.
    PlannedArchives& plannedArchives();

signals:
    void issueRaised(OB::AbstractIssue* issue, QEventLoop* loop);
    void paused(QEventLoop* loop);
    void finished();
    void statusChanged(const OB::TaskInfo& info);

protected:
    // Sends changes to `broadcastTarget` (the core object set's broadcast when
    // null) and times reports and running time by `clock` (a steady clock
    // when empty); for tests.
    AbstractTask(Broadcast* broadcastTarget, const StopWatch::Clock& clock);

private:
    // What the message shows until the next report makes its text.
    enum class PendingMessage { None, ItemCount, CurrentItem };

    void execute();
    void sendStatus();
    // `asked` tells whether the question reached the user interface.
    bool resolveIssue(AbstractIssue* issue, bool& asked);

    Solution::Flags m_solutionFlags;
    Solution::Flag m_lastSolution = Solution::Overwrite;
    qint64 m_doneWeight = 0;
    qint64 m_currentWeight = 0;
    std::unique_ptr<TaskBroadcast> m_broadcaster;
    std::vector<std::unique_ptr<AbstractJob>> m_jobs;
    StopWatch::Clock m_clock;
    qint64 m_lastReportAt = -1;  // -1: the next report goes out at once
    // A change that a report held back has not gone out yet.
    bool m_reportHeldBack = false;
    std::vector<TaskFailedIssue> m_untoldFailures;
    TaskInfo m_info;
    PendingMessage m_pendingMessage = PendingMessage::None;
    QString m_messageBeforeWait;
    Path m_currentItem;
    StopWatch m_stopWatch;
    std::atomic<bool> m_pauseRequested = false;
    bool m_activeTargetOnSuccess = false;
    Path m_successfullTarget;
    std::unique_ptr<PlannedArchives> m_plannedArchives;
};

}
