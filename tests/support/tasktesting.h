#pragma once

// Driving tasks from a test: a scripted task made of lambdas, a runner that
// runs any task on its own worker thread as the task monitor does, an issue
// answerer that answers from a script, a clock the test moves by hand and a
// checkpoint at which a job waits for the test.

#include "core/services/workerthread.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/issues.h"
#include "core/tasks/taskinfo.h"

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace OB::Test {

// Milliseconds that move only when the test says so; readable from any thread.
class ManualClock
{
public:
    StopWatch::Clock clock();
    qint64 now() const { return m_now.load(); }
    void advance(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now = 1000000;
};

// A place in a job where the task thread stops until the test lets it go on,
// so that the test can act (pause, abort) at a known moment. An aborted task
// does not wait.
class Checkpoint
{
public:
    // Task side.
    void arriveAndWait();
    // Test side; events are processed while waiting.
    bool waitForArrival(int timeoutMs = 20000);
    void letGo();

private:
    QSemaphore m_arrived;
    QSemaphore m_goOn;
};

class ScriptedJob : public AbstractJob
{
public:
    using Step = std::function<void(ScriptedJob&)>;

    ScriptedJob(AbstractTask* task, Step step, qint64 weight);
    void execute() override;
    // Read only after the task has finished.
    int runs() const { return m_runs.load(); }

private:
    Step m_step;
    std::atomic<int> m_runs = 0;
};

// A task whose preparation and jobs are lambdas. Tests of real jobs add their
// job from the prepare function.
class ScriptedTask : public AbstractTask
{
    Q_OBJECT

public:
    using Prepare = std::function<bool(ScriptedTask&)>;

    // Sends changes to `broadcastTarget` (the core object set's broadcast when
    // null); times by `clock` (a steady clock when empty).
    explicit ScriptedTask(Broadcast* broadcastTarget = nullptr, const StopWatch::Clock& clock = {});

    void setPrepare(Prepare prepare) { m_prepare = std::move(prepare); }
    void setQueueable(bool queueable) { m_queueable = queueable; }
    ScriptedJob* addStep(ScriptedJob::Step step, qint64 weight = AbstractJob::baseWeight());

    bool prepare() override;
    bool isQueueable() const override { return m_queueable; }
    bool isTrivial() const override { return false; }
    QString title() const override;

private:
    Prepare m_prepare;
    bool m_queueable = false;
};

// Answers the issues of one task on the thread it lives on, from a script of
// expected kinds, then from standing answers per kind. An issue nobody
// scripted, or one of the wrong kind, is recorded as a failure and aborts the
// task, so that a test never hangs on an unexpected question.
class IssueAnswerer : public QObject
{
    Q_OBJECT

public:
    enum class Reply {
        Answered,  // the answer is written; the task goes on
        Abort,     // cancel: the task's thread is asked to stop, then the loop quits
        Hold,      // no answer yet: see release() and forget()
    };
    using Answer = std::function<Reply(AbstractIssue*)>;

    explicit IssueAnswerer(AbstractTask* task, QObject* parent = nullptr);

    // Answers the next raised issue, which must be of kind `type`.
    void expect(qint32 type, Answer answer);
    // Answers every issue of kind `type` for which no turn is scripted.
    void answerAlways(qint32 type, Answer answer);

    QList<qint32> raisedTypes() const { return m_raisedTypes; }
    QStringList failures() const { return m_failures; }
    int pendingScript() const { return int(m_script.size()); }

    bool hasHeldIssue() const { return m_heldLoop != nullptr; }
    AbstractIssue* heldIssue() const { return m_heldIssue; }
    // Answers the held issue now.
    void release(const Answer& answer);
    // The task was aborted: its issue and loop are gone; answer nothing more.
    void forget();

signals:
    void issueSeen(qint32 type);

private slots:
    void onIssueRaised(OB::AbstractIssue* issue, QEventLoop* loop);

private:
    void reply(Reply reply, QEventLoop* loop);

    AbstractTask* m_task;
    QList<QPair<qint32, Answer>> m_script;
    QHash<qint32, Answer> m_standing;
    QList<qint32> m_raisedTypes;
    QStringList m_failures;
    AbstractIssue* m_heldIssue = nullptr;
    QEventLoop* m_heldLoop = nullptr;
    bool m_forgotten = false;
};

// Ready-made answers.
namespace Answers {
IssueAnswerer::Answer goOn();  // leaves the issue as it came
IssueAnswerer::Answer abort();
IssueAnswerer::Answer hold();
IssueAnswerer::Answer job(JobIssue::Result result);
IssueAnswerer::Answer runNow();
IssueAnswerer::Answer enqueue();
// Stores the bytes as the password dialog would: already masked.
IssueAnswerer::Answer maskedPassword(const QByteArray& masked);
IssueAnswerer::Answer singleConflict(Solution::Flag solution, bool applyToAll = false);
IssueAnswerer::Answer dirConflict(DirConflictIssue::Answer answer);
IssueAnswerer::Answer yes();
IssueAnswerer::Answer no();
}

// Runs a task the way the task monitor does: on a worker thread of its own,
// with its signals received on this thread. Records every status report and
// the order of what the task announced in `events` ("status:<n>",
// "issue:<type>", "paused", "finished"); a test may add its own entries.
class TaskRunner : public QObject
{
    Q_OBJECT

public:
    // Takes the task, which must have no parent and live on this thread.
    explicit TaskRunner(AbstractTask* task, QObject* parent = nullptr);
    // Aborts a task that still runs and waits for its thread.
    ~TaskRunner() override;

    AbstractTask* task() const { return m_task.get(); }
    IssueAnswerer& answerer() { return m_answerer; }

    void start();
    // finished() came and the thread ended.
    bool waitForFinished(int timeoutMs = 20000);
    bool isFinished() const;
    // The task waits in a pause or queue loop.
    bool waitForPaused(int timeoutMs = 20000);
    bool isWaitingInPause() const { return m_pausedLoop != nullptr; }

    // As the progress window does.
    void pause();
    void resume();
    void abort();

    QList<TaskInfo> statuses() const { return m_statuses; }
    // The status of every report, in order.
    QList<TaskStatus> statusSequence() const;
    // The statuses the task went through: repeated reports of one status count once.
    QList<TaskStatus> statusChanges() const;
    TaskInfo lastInfo() const;
    int finishedCount() const { return m_finishedCount; }
    int pausedCount() const { return m_pausedCount; }

    QStringList events;

private slots:
    void onStatusChanged(const OB::TaskInfo& info);
    void onPaused(QEventLoop* loop);
    void onFinished();

private:
    std::unique_ptr<WorkerThread> m_thread;
    std::unique_ptr<AbstractTask> m_task;
    IssueAnswerer m_answerer;
    QList<TaskInfo> m_statuses;
    QEventLoop* m_pausedLoop = nullptr;
    int m_finishedCount = 0;
    int m_pausedCount = 0;
    bool m_aborted = false;
};

}
