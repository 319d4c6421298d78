/*
 * Runs a scripted task on a real worker thread while the test steers it from its own thread.
 * Signals from the task arrive queued: TaskRunner logs them, and IssueAnswerer picks a reply for
 * each issue. The task meanwhile waits in an event loop whose pointer came with the signal, and it
 * goes on when that loop is quit. Waiting in the test must therefore process events, or no reply
 * is ever given.
 */
#include "tasktesting.h"

#include "core/tasks/core.h"

#include "cpputils/qtut.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

namespace OB::Test {

namespace {

void quitLoop(QEventLoop* loop)
{
    // A queued call into the task thread, where the loop runs.
    QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

}

// ManualClock

StopWatch::Clock ManualClock::clock()
{
    // The returned function reads the time from this object at each call, so the ManualClock must
    // outlive every user of it.
    return [this] { return m_now.load(); };
}

// Checkpoint

void Checkpoint::arriveAndWait()
{
    // Both semaphores keep their count, so a letGo() that comes before the arrival is not lost:
    // the wait then ends at once.
    m_arrived.release();
    // Waits in slices of 20 ms, because a semaphore does not wake on an interruption request;
    // without them an aborted task would hang here.
    while (!m_goOn.tryAcquire(1, 20)) {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
    }
}

bool Checkpoint::waitForArrival(int timeoutMs)
{
    // Events are processed while waiting, so issues raised on the way to the checkpoint still get
    // their answers. Each success uses up one arrival.
    return QTest::qWaitFor([this] { return m_arrived.tryAcquire(); }, timeoutMs);
}

void Checkpoint::letGo()
{
    m_goOn.release();
}

// ScriptedJob

ScriptedJob::ScriptedJob(AbstractTask* task, Step step, qint64 weight)
    : AbstractJob(task)
    , m_step(std::move(step))
{
    setWeight(weight);
}

void ScriptedJob::execute()
{
    // Counted before the step runs, so a step that reads the count finds its own run included.
    ++m_runs;
    if (m_step)
        m_step(*this);
}

// ScriptedTask

ScriptedTask::ScriptedTask(Broadcast* broadcastTarget, const StopWatch::Clock& clock)
    : AbstractTask(broadcastTarget, clock)
{
}

ScriptedJob* ScriptedTask::addStep(ScriptedJob::Step step, qint64 weight)
{
    auto* job = new ScriptedJob(this, std::move(step), weight);
    addJob(job);
    return job;
}

bool ScriptedTask::prepare()
{
    // Without a prepare function, preparation succeeds and the task has just the jobs added from
    // outside.
    return m_prepare ? m_prepare(*this) : true;
}

QString ScriptedTask::title() const
{
    return QStringLiteral("Scripted task");
}

// IssueAnswerer

IssueAnswerer::IssueAnswerer(AbstractTask* task, QObject* parent)
    : QObject(parent)
    , m_task(task)
{
    // Queued, so that answers run on the answerer's thread and not on the task's.
    QtUt::connect(task, &AbstractTask::issueRaised, this, &IssueAnswerer::onIssueRaised,
                  Qt::QueuedConnection);
}

void IssueAnswerer::expect(qint32 type, Answer answer)
{
    m_script.append({type, std::move(answer)});
}

void IssueAnswerer::answerAlways(qint32 type, Answer answer)
{
    m_standing.insert(type, std::move(answer));
}

void IssueAnswerer::onIssueRaised(AbstractIssue* issue, QEventLoop* loop)
{
    // After an abort the loop may already be gone, so a late queued signal must not touch its
    // pointers.
    if (m_forgotten)
        return;
    m_raisedTypes.append(issue->type);
    emit issueSeen(issue->type);

    Answer answer;
    // The script goes before standing answers, which count only once it is empty. A turn is used
    // up even when its type differs: with 3 expected and 5 raised, the failure reads "expected
    // issue 3, got 5" and the task is aborted.
    if (!m_script.isEmpty()) {
        const auto turn = m_script.takeFirst();
        if (turn.first == issue->type)
            answer = turn.second;
        else
            m_failures.append(QStringLiteral("expected issue %1, got %2").arg(turn.first).arg(issue->type));
    } else if (m_standing.contains(issue->type)) {
        answer = m_standing.value(issue->type);
    } else {
        m_failures.append(QStringLiteral("unexpected issue %1").arg(issue->type));
    }
    // Also reached when an expected issue was given an empty answer.
    if (!answer) {
        reply(Reply::Abort, loop);
        return;
    }
    const Reply r = answer(issue);
    if (r == Reply::Hold) {
        // The loop is left running, so the task stays blocked until release() or an abort.
        m_heldIssue = issue;
        m_heldLoop = loop;
        return;
    }
    reply(r, loop);
}

void IssueAnswerer::reply(Reply reply, QEventLoop* loop)
{
    // The abort is requested before the loop quits, so that the task sees it
    // as soon as it wakes up.
    if (reply == Reply::Abort)
        m_task->thread()->requestInterruption();
    quitLoop(loop);
}

void IssueAnswerer::release(const Answer& answer)
{
    if (!m_heldLoop)
        return;
    AbstractIssue* issue = m_heldIssue;
    QEventLoop* loop = m_heldLoop;
    // Cleared before the answer runs, so that a nested or second release() finds nothing held.
    m_heldIssue = nullptr;
    m_heldLoop = nullptr;
    Reply r = answer(issue);
    // A second Hold would leave the task waiting with nobody to wake it, so it counts as Answered.
    reply(r == Reply::Hold ? Reply::Answered : r, loop);
}

void IssueAnswerer::forget()
{
    m_forgotten = true;
    m_heldIssue = nullptr;
    m_heldLoop = nullptr;
}

// Answers

namespace Answers {

using Reply = IssueAnswerer::Reply;

IssueAnswerer::Answer goOn()
{
    return [](AbstractIssue*) { return Reply::Answered; };
}

IssueAnswerer::Answer abort()
{
    return [](AbstractIssue*) { return Reply::Abort; };
}

IssueAnswerer::Answer hold()
{
    return [](AbstractIssue*) { return Reply::Hold; };
}

IssueAnswerer::Answer job(JobIssue::Result result)
{
    // The cast is unchecked: this answer must be registered only for issue types that are JobIssue
    // objects. The same holds for the other casting answers below.
    return [result](AbstractIssue* issue) {
        static_cast<JobIssue*>(issue)->result = result;
        // Cancelling a failed step aborts the task.
        return result == JobIssue::CancelTask ? Reply::Abort : Reply::Answered;
    };
}

IssueAnswerer::Answer runNow()
{
    return [](AbstractIssue* issue) {
        static_cast<RunOrEnqueueIssue*>(issue)->enqueue = false;
        return Reply::Answered;
    };
}

IssueAnswerer::Answer enqueue()
{
    return [](AbstractIssue* issue) {
        static_cast<RunOrEnqueueIssue*>(issue)->enqueue = true;
        return Reply::Answered;
    };
}

IssueAnswerer::Answer maskedPassword(const QByteArray& masked)
{
    return [masked](AbstractIssue* issue) {
        static_cast<PasswordNeededIssue*>(issue)->password = masked;
        return Reply::Answered;
    };
}

IssueAnswerer::Answer singleConflict(Solution::Flag solution, bool applyToAll)
{
    return [solution, applyToAll](AbstractIssue* issue) {
        auto* conflict = static_cast<SingleConflictIssue*>(issue);
        conflict->solution = solution;
        // Applying to all takes effect only where the conflict offers it.
        conflict->applyToAll = applyToAll && conflict->allowApplyToAll;
        return Reply::Answered;
    };
}

IssueAnswerer::Answer dirConflict(DirConflictIssue::Answer answer)
{
    return [answer](AbstractIssue* issue) {
        static_cast<DirConflictIssue*>(issue)->solution = answer;
        return Reply::Answered;
    };
}

IssueAnswerer::Answer yes()
{
    return goOn();
}

IssueAnswerer::Answer no()
{
    return abort();
}

}

// TaskRunner

TaskRunner::TaskRunner(AbstractTask* task, QObject* parent)
    : QObject(parent)
    , m_thread(std::make_unique<WorkerThread>(nullptr))
    , m_task(task)
    , m_answerer(task)
{
    // Queued signals carry copies of their arguments, which needs the types to be known to Qt's
    // meta-type system.
    Core::registerMetaTypes();
    QtUt::connect(task, &AbstractTask::statusChanged, this, &TaskRunner::onStatusChanged,
                  Qt::QueuedConnection);
    QtUt::connect(task, &AbstractTask::paused, this, &TaskRunner::onPaused, Qt::QueuedConnection);
    QtUt::connect(task, &AbstractTask::finished, this, &TaskRunner::onFinished, Qt::QueuedConnection);
    QtUt::connect(&m_answerer, &IssueAnswerer::issueSeen, this,
                  [this](qint32 type) { events.append(QStringLiteral("issue:%1").arg(type)); });
    // QThread emits started from the new thread. With the task moved there, run() executes on it
    // and not in the test's thread.
    task->moveToThread(m_thread.get());
    QtUt::connect(m_thread.get(), &QThread::started, task, &AbstractTask::run);
}

TaskRunner::~TaskRunner()
{
    // The thread has to end before the task is deleted. If it does not within 20 seconds the
    // program is stopped, as deleting a task in use would be undefined behaviour.
    if (m_thread->isRunning()) {
        abort();
        if (!m_thread->wait(QDeadlineTimer(20000)))
            qFatal("TaskRunner: the task's thread did not end after an abort");
    }
    m_task.reset();
}

void TaskRunner::start()
{
    m_thread->start();
}

bool TaskRunner::waitForFinished(int timeoutMs)
{
    return QTest::qWaitFor([this] { return isFinished(); }, timeoutMs);
}

bool TaskRunner::isFinished() const
{
    // Both are needed: the finished signal comes before the thread has ended, and a thread can end
    // without that signal having been delivered.
    return m_finishedCount > 0 && m_thread->isFinished();
}

bool TaskRunner::waitForPaused(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_pausedLoop != nullptr; }, timeoutMs);
}

void TaskRunner::pause()
{
    m_task->pauseTask();
}

void TaskRunner::resume()
{
    if (!m_pausedLoop)
        return;
    // The pointer is dropped after the quit, so a second resume() does nothing.
    quitLoop(m_pausedLoop);
    m_pausedLoop = nullptr;
}

void TaskRunner::abort()
{
    // Interruption first, then every event loop of the thread is quit, which
    // ends a pause, a queue wait or a question that is still open.
    m_aborted = true;
    // Held and paused loops are dropped before the thread is told to stop, since they may vanish
    // any time after that.
    m_answerer.forget();
    m_pausedLoop = nullptr;
    m_thread->requestInterruption();
    m_thread->quit();
}

QList<TaskStatus> TaskRunner::statusSequence() const
{
    QList<TaskStatus> sequence;
    for (const TaskInfo& info : m_statuses)
        sequence.append(info.status);
    return sequence;
}

QList<TaskStatus> TaskRunner::statusChanges() const
{
    QList<TaskStatus> changes;
    for (const TaskInfo& info : m_statuses) {
        // Only neighbouring repeats are merged: 1, 1, 2, 2, 1 gives 1, 2, 1.
        if (changes.isEmpty() || changes.last() != info.status)
            changes.append(info.status);
    }
    return changes;
}

TaskInfo TaskRunner::lastInfo() const
{
    return m_statuses.isEmpty() ? TaskInfo() : m_statuses.last();
}

void TaskRunner::onStatusChanged(const TaskInfo& info)
{
    m_statuses.append(info);
    events.append(QStringLiteral("status:%1").arg(int(info.status)));
}

void TaskRunner::onPaused(QEventLoop* loop)
{
    // A pause that arrives after an abort is still counted and logged, but its loop is not kept,
    // because the task may have left it already.
    ++m_pausedCount;
    events.append(QStringLiteral("paused"));
    if (m_aborted)
        return;
    m_pausedLoop = loop;
}

void TaskRunner::onFinished()
{
    ++m_finishedCount;
    events.append(QStringLiteral("finished"));
    m_pausedLoop = nullptr;
    // Ends the thread's own event loop, which would otherwise keep running after the task and
    // leave isFinished() false.
    m_thread->quit();
}

}
