/*
 * Drives scripted tasks through their life and checks what they report: status order, percent,
 * running time, questions, pauses, aborts and removed paths. Most tests give a task its steps as
 * lambdas, hand it to a TaskRunner, set the expected answers, start it, wait, and compare what the
 * runner recorded. Others call the task directly, without a runner, to look at single reports.
 * Time comes from a manual clock that moves only when a test advances it, so report gaps and
 * elapsed times are exact numbers.
 */
#include "core/paths/texts.h"
#include "core/services/broadcast.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/issues.h"

#include "cpputils/qtut.h"

#include "tasktesting.h"
#include "testmain.h"

#include <QSignalSpy>

#include <atomic>
#include <memory>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Statuses = QList<TaskStatus>;

namespace {

const TaskStatus None = TaskStatus::None;
const TaskStatus Preparing = TaskStatus::Preparing;
const TaskStatus Enqueued = TaskStatus::Enqueued;
const TaskStatus Running = TaskStatus::Running;
const TaskStatus Paused = TaskStatus::Paused;
const TaskStatus Finished = TaskStatus::Finished;

}

// Qt Test calls init() before and cleanup() after each test function, and again for each data row,
// so no broadcast, clock or task state carries over from one row to the next.
class TestAbstractTask : public QObject
{
    Q_OBJECT

private:
    // Each test gets a fresh broadcast and clock; the task reports to them.
    std::unique_ptr<Broadcast> m_broadcast;
    std::unique_ptr<ManualClock> m_clock;

    // Builds a task on this test's broadcast and clock. The callers add steps to the raw pointer
    // first, then pass it to a TaskRunner and do not delete it themselves.
    ScriptedTask* newTask()
    {
        return new ScriptedTask(m_broadcast.get(), m_clock->clock());
    }

    // Writes removed paths into the runner's own event list, so that they can be compared in one
    // sequence with its questions and its end. The lambda keeps a reference to the runner, which
    // is also the receiver of the connection.
    static void noteRemovals(Broadcast* broadcast, TaskRunner& runner)
    {
        QtUt::connect(broadcast, &Broadcast::itemsRemoved, &runner, [&runner](const Paths& paths) {
            for (const Path& path : paths)
                runner.events.append(QStringLiteral("removed:") + path.toString());
        });
    }

    // Keeps the order of the remaining events. Status entries would only clutter a comparison that
    // is about removals, questions and the end.
    static QStringList withoutStatuses(const QStringList& events)
    {
        QStringList result;
        for (const QString& event : events) {
            if (!event.startsWith(QLatin1String("status:")))
                result.append(event);
        }
        return result;
    }

private slots:
    void init()
    {
        m_broadcast = std::make_unique<Broadcast>();
        m_clock = std::make_unique<ManualClock>();
    }

    void cleanup()
    {
        // The runner is a local of the test function, so it is gone before the broadcast and the
        // clock that its task was given are released here.
        m_broadcast.reset();
        m_clock.reset();
    }

    void noJobs()
    {
        TaskRunner runner(newTask());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Running, Finished}));
        // Without jobs the scale is 0, so the percent has to be a plain 0.0 and not the result of
        // dividing by it. The task still passes through Running and Finished.
        QCOMPARE(runner.lastInfo().totalWeight, 0);
        QCOMPARE(runner.lastInfo().percent, 0.0);
        QCOMPARE(runner.finishedCount(), 1);
        QVERIFY(runner.answerer().raisedTypes().isEmpty());
    }

    void prepareFails()
    {
        auto* task = newTask();
        ScriptedJob* job = task->addStep({});
        task->setPrepare([](ScriptedTask&) { return false; });
        // Makes the task one that would ask whether to run or enqueue, so the empty list of raised
        // questions below shows that a failed preparation ends it before that point.
        task->setQueueable(true);
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForFinished());
        // A failed preparation reports neither Running nor Finished, yet finished() still comes
        // exactly once, so whoever waits for the end is not left hanging.
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing}));
        QCOMPARE(runner.finishedCount(), 1);
        QCOMPARE(job->runs(), 0);
        // No run-or-enqueue question either.
        QVERIFY(runner.answerer().raisedTypes().isEmpty());
    }

    // Weights of all jobs make the scale, skipped ones included; the percent
    // grows job by job.
    void percentByWeights()
    {
        auto* task = newTask();
        QList<double> seen;
        // Job 1 reaches 100 of its 400; on the whole scale of 400 + 100 + 500 = 1000 that is 10
        // percent.
        task->addStep([&](ScriptedJob& job) { job.task()->setCurrentWeight(100); }, 400);
        // The skipped job never runs, but its 100 still counts as done once it is passed. Job 3
        // therefore starts at 400 + 100 = 500, which is 50 percent.
        ScriptedJob* skipped = task->addStep({}, 100);
        skipped->setToBeSkipped(true);
        task->addStep(
            [this](ScriptedJob& job) {
                // The clock has to move before the weight is set, or the report would be held back
                // like the ends of the jobs before it. The step then shows (500 + 250) / 1000 = 75
                // percent.
                m_clock->advance(100);
                job.task()->setCurrentWeight(250);
            },
            500);
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(skipped->runs(), 0);
        QList<double> percents;
        for (const TaskInfo& info : runner.statuses()) {
            if (info.status == Preparing)
                continue;
            QCOMPARE(info.totalWeight, 1000);
            percents.append(info.percent);
        }
        // Running at 0; 10 in job 1; the ends of jobs 1 and 2 are held back
        // (no time passed); 50 + 25 in job 3 once 100 ms passed; the end of
        // job 3 is held back too, but Finished carries its 100.
        QCOMPARE(percents, (QList<double>{0.0, 10.0, 75.0, 100.0}));
    }

    void queueableRunNow()
    {
        auto* task = newTask();
        task->setQueueable(true);
        ScriptedJob* job = task->addStep({});
        TaskRunner runner(task);
        // The answer has to be in place before start(), because the question is raised while the
        // task runs. Choosing to run now leaves no trace of the queue: no Enqueued status and no
        // pause.
        runner.answerer().expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Running, Finished}));
        QCOMPARE(runner.pausedCount(), 0);
        QCOMPARE(job->runs(), 1);
        QVERIFY(runner.answerer().failures().isEmpty());
    }

    void queueableEnqueuedWaitsThenRuns()
    {
        auto* task = newTask();
        task->setQueueable(true);
        ScriptedJob* job = task->addStep({});
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::RunOrEnqueue, Answers::enqueue());
        runner.start();

        // Waiting in the queue counts as a pause for the runner, so the same wait is used, and
        // resume() below is what lets the task go on. Only the status tells the two apart.
        QVERIFY(runner.waitForPaused());
        QCOMPARE(runner.lastInfo().status, Enqueued);
        // Waiting in the queue: the task's thread turns the queue's loop, and nothing runs.
        const auto runsWhileQueued = std::make_shared<std::atomic<int>>(-1);
        // A queued call is delivered by the event loop of the thread the task lives in. That it
        // arrives at all shows the queued task is still handling events and not blocking its
        // thread.
        QMetaObject::invokeMethod(
            runner.task(), [runsWhileQueued, job] { runsWhileQueued->store(job->runs()); }, Qt::QueuedConnection);
        QTRY_COMPARE(runsWhileQueued->load(), 0);
        QVERIFY(!runner.isFinished());

        runner.resume();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Enqueued, Running, Finished}));
        QCOMPARE(job->runs(), 1);
        QVERIFY(runner.answerer().failures().isEmpty());
    }

    void cancelRunOrEnqueueRunsNothing()
    {
        auto* task = newTask();
        task->setQueueable(true);
        ScriptedJob* job = task->addStep({});
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::RunOrEnqueue, Answers::abort());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(job->runs(), 0);
        // Aborting the question ends the task straight from Preparing: it is neither enqueued nor
        // run, and finished() is still sent once.
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing}));
        QCOMPARE(runner.finishedCount(), 1);
    }

    // The pause request comes from this thread while the job works; it takes
    // effect at the job's next pause point, and the time spent paused does
    // not count as running time.
    void pauseInsideJob()
    {
        auto* task = newTask();
        Checkpoint checkpoint;
        // Written by the step on the task's thread and read here while that thread is still alive
        // in its pause, hence atomic.
        std::atomic<bool> pastPausePoint = false;
        task->addStep(
            [&](ScriptedJob& job) {
                job.task()->setCurrentWeight(10);
                // Holds the step in the middle of its work until letGo(), so the pause request is
                // certain to arrive before the step reaches its pause point.
                checkpoint.arriveAndWait();
                // These 50 ms pass before the pause point and still count as running, even though
                // the pause has already been asked for.
                m_clock->advance(50);
                job.task()->setCurrentWeight(20);
                // Blocks here while the task is paused. It returns true after resume() and false
                // on an abort, in which case the step has to return without doing more work.
                if (!job.handlePauseOrAbort())
                    return;
                pastPausePoint = true;
                m_clock->advance(30);
                job.task()->setCurrentWeight(30);
            },
            100);
        TaskRunner runner(task);
        runner.start();

        QVERIFY(checkpoint.waitForArrival());
        runner.pause();
        // What the request posted here is handled; the job is held meanwhile.
        QCoreApplication::processEvents();
        QVERIFY(!runner.isWaitingInPause());  // not before the next step
        checkpoint.letGo();

        QVERIFY(runner.waitForPaused());
        QCOMPARE(runner.lastInfo().status, Paused);
        QCOMPARE(runner.lastInfo().elapsed, 50);
        QVERIFY(!pastPausePoint);

        // Passes while the task is paused and must not show up in the elapsed time: 50 before the
        // pause + 30 after it = 80, not 1080.
        m_clock->advance(1000);
        runner.resume();
        QVERIFY(runner.waitForFinished());
        QVERIFY(pastPausePoint);
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Running, Paused, Running, Finished}));
        QCOMPARE(runner.lastInfo().elapsed, 80);
        QCOMPARE(runner.pausedCount(), 1);
    }

    void pauseWhilePreparingGoesBackToPreparing()
    {
        auto* task = newTask();
        task->setPrepare([](ScriptedTask& t) {
            // The task asks for its own pause, and the next line takes it. After resume() the
            // status returns to what it was before the pause, here Preparing, and only then moves
            // on to Running.
            t.pauseTask();
            return t.handlePauseOrAbort();
        });
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForPaused());
        runner.resume();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Paused, Preparing, Running, Finished}));
    }

    // Abort from the progress window while a job works: the job learns of it
    // at its next pause point, no further job starts, the task is not
    // reported finished, and finished() comes once.
    void abortStopsAtNextPausePoint()
    {
        auto* task = newTask();
        Checkpoint checkpoint;
        std::atomic<bool> pastPausePoint = false;
        task->addStep([&](ScriptedJob& job) {
            checkpoint.arriveAndWait();
            if (!job.handlePauseOrAbort())
                return;
            pastPausePoint = true;
        });
        ScriptedJob* second = task->addStep({});
        TaskRunner runner(task);
        runner.start();
        QVERIFY(checkpoint.waitForArrival());
        // Has to come before letGo(). Otherwise the step could run past its pause point before the
        // abort arrives, and the checks below would depend on timing.
        runner.abort();
        checkpoint.letGo();
        QVERIFY(runner.waitForFinished());
        QVERIFY(!pastPausePoint);
        QCOMPARE(second->runs(), 0);
        QCOMPARE(runner.finishedCount(), 1);
        QVERIFY(!runner.statusSequence().contains(Finished));
    }

    void abortWhilePausedKeepsPaused()
    {
        auto* task = newTask();
        ScriptedJob* second = task->addStep({});
        // Asks for a pause but has no pause point of its own, so the task itself has to take the
        // pause after preparing and before the first job starts.
        task->setPrepare([](ScriptedTask& t) {
            t.pauseTask();
            return true;
        });
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForPaused());
        runner.abort();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(second->runs(), 0);
        // The abort wakes the paused task without putting the earlier status back, so Paused stays
        // the last one reported.
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Paused}));
        QCOMPARE(runner.finishedCount(), 1);
    }

    void abortWhileEnqueued()
    {
        auto* task = newTask();
        task->setQueueable(true);
        ScriptedJob* job = task->addStep({});
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::RunOrEnqueue, Answers::enqueue());
        runner.start();
        QVERIFY(runner.waitForPaused());
        runner.abort();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(job->runs(), 0);
        // Leaving the queue by abort reports no Running and no Finished; Enqueued is the last
        // status.
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing, Enqueued}));
    }

    // The user aborts from the progress window while a question is open:
    // the thread must end, not wait for an answer that never comes.
    void abortWhileWaitingForAnswerDoesNotDeadlock()
    {
        auto* task = newTask();
        // Starts as true, so the false checked below must come from resolveIssue() having
        // returned. It is read only after waitForFinished().
        bool answered = true;
        task->addStep([&](ScriptedJob& job) {
            JobIssue issue;
            issue.message = QStringLiteral("The file cannot be copied.");
            answered = job.task()->resolveIssue(&issue);
        });
        ScriptedJob* second = task->addStep({});
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::Job, Answers::hold());
        runner.start();
        // The abort must hit a question that is really open. Sent earlier, it would end the task
        // before the wait for an answer that this test is about.
        QVERIFY(QTest::qWaitFor([&] { return runner.answerer().hasHeldIssue(); }, 20000));
        runner.abort();
        // The time limit turns a deadlock into a failed check instead of a test run that never
        // ends.
        QVERIFY(runner.waitForFinished(10000));
        QVERIFY(!answered);
        QCOMPARE(second->runs(), 0);
        QCOMPARE(runner.finishedCount(), 1);
        QVERIFY(!runner.statusSequence().contains(Finished));
    }

    // "Cancel task" in a question aborts before the loop quits.
    void cancelInQuestionAborts()
    {
        auto* task = newTask();
        // Both flags start as true, so each false below shows that its resolveIssue() call ran and
        // reported no answer.
        bool answered = true;
        bool askedAgain = true;
        task->addStep([&](ScriptedJob& job) {
            JobIssue issue;
            answered = job.task()->resolveIssue(&issue);
            YesNoQuestionIssue again;
            askedAgain = job.task()->resolveIssue(&again);
        });
        ScriptedJob* second = task->addStep({});
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::Job, Answers::job(JobIssue::CancelTask));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY(!answered);
        // An aborted task asks nothing more.
        QVERIFY(!askedAgain);
        // The second question never reaches the answerer: after the cancel, resolveIssue() returns
        // false without raising it.
        QCOMPARE(runner.answerer().raisedTypes(), (QList<qint32>{AbstractIssue::Job}));
        QCOMPARE(second->runs(), 0);
        QVERIFY(!runner.statusSequence().contains(Finished));
    }

    void answerReachesTheTask()
    {
        auto* task = newTask();
        // Starts with a value other than the expected SkipAll, so the comparison below cannot pass
        // unless the answer was really carried back.
        JobIssue::Result result = JobIssue::CancelTask;
        bool answered = false;
        task->addStep([&](ScriptedJob& job) {
            JobIssue issue;
            issue.retryShown = false;
            answered = job.task()->resolveIssue(&issue);
            result = issue.result;
        });
        TaskRunner runner(task);
        bool retryShown = true;
        // The handler works on the very issue object the step created. It sees the retryShown the
        // step set, and the result it writes is what the step reads after resolveIssue(). The
        // casts rely on this handler being registered for Job issues only.
        runner.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            retryShown = static_cast<JobIssue*>(issue)->retryShown;
            static_cast<JobIssue*>(issue)->result = JobIssue::SkipAll;
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY(answered);
        QVERIFY(!retryShown);
        QCOMPARE(result, JobIssue::SkipAll);
        QCOMPARE(runner.lastInfo().status, Finished);
        QVERIFY(runner.answerer().failures().isEmpty());
    }

    void noQuestionTimeCountsAsRunning()
    {
        auto* task = newTask();
        task->addStep([this](ScriptedJob& job) {
            m_clock->advance(10);
            YesNoQuestionIssue issue;
            job.task()->resolveIssue(&issue);
            m_clock->advance(5);
        });
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::YesNoQuestion, [this](AbstractIssue*) {
            m_clock->advance(5000);  // the user thinks
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        // 10 ms before the question and 5 after it make 15; the 5000 that pass while it is open
        // are left out.
        QCOMPARE(runner.lastInfo().elapsed, 15);
    }

    // The panels show what was done so far while the user is asked, and the
    // rest when the task ends.
    void broadcasterFlushedBeforeEveryIssueAndAtEnd()
    {
        auto* task = newTask();
        task->addStep([](ScriptedJob& job) {
            AbstractTask* t = job.task();
            t->broadcaster()->addRemovedPath(Path(QStringLiteral("/a")));
            YesNoQuestionIssue first;
            t->resolveIssue(&first);
            t->broadcaster()->addRemovedPath(Path(QStringLiteral("/b")));
            TaskFailedIssue second;
            t->resolveIssue(&second);
            t->broadcaster()->addRemovedPath(Path(QStringLiteral("/c")));
        });
        TaskRunner runner(task);
        // Connected before start(), so that the first removal cannot be missed.
        noteRemovals(m_broadcast.get(), runner);
        runner.answerer().expect(AbstractIssue::YesNoQuestion, Answers::yes());
        runner.answerer().expect(AbstractIssue::TaskFailed, Answers::goOn());
        runner.start();
        QVERIFY(runner.waitForFinished());
        // The yes/no question shows up as issue:8 and the failure one as issue:4. Each path has to
        // stand before the question that follows it, and /c, with no question after it, before
        // finished.
        QCOMPARE(withoutStatuses(runner.events),
                 (QStringList{"removed:/a", "issue:8", "removed:/b", "issue:4", "removed:/c", "finished"}));
    }

    void abortWhilePreparingIsNeverFinished_data()
    {
        QTest::addColumn<bool>("withJob");
        // Without jobs there is no job start at which an abort could be noticed, and such a task
        // would otherwise go straight on to Finished, so this row needs its own check.
        QTest::newRow("no jobs") << false;
        QTest::newRow("one job") << true;
    }

    void abortWhilePreparingIsNeverFinished()
    {
        QFETCH(bool, withJob);
        auto* task = newTask();
        ScriptedJob* job = withJob ? task->addStep({}) : nullptr;
        // The planner does not look for the abort itself.
        task->setPrepare([](ScriptedTask&) {
            // Preparation runs on the task's own thread, so this marks that thread as interrupted.
            // Since the function still returns true, the task has to look at the mark itself
            // before it reports Running.
            QThread::currentThread()->requestInterruption();
            return true;
        });
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.statusChanges(), (Statuses{Preparing}));
        if (job)
            QCOMPARE(job->runs(), 0);
    }

    void itemCountWhilePreparing()
    {
        auto* task = newTask();
        task->setPrepare([](ScriptedTask& t) {
            t.incrementItemCount(1);
            t.incrementItemCount(2);
            return true;
        });
        TaskRunner runner(task);
        runner.start();
        QVERIFY(runner.waitForFinished());
        const TaskInfo last = runner.lastInfo();
        // The counts add up, 1 + 2 = 3. The clock stands still, so the second step's own report is
        // held back, but the number is kept and appears in a later one.
        QCOMPARE(last.itemCount, 3);
        QCOMPARE(last.message, QStringLiteral("Preparing task: ") + Texts::getN(Texts::IdN::Items, 3));
    }

    void firstSuccessfulTargetWins()
    {
        ScriptedTask task(m_broadcast.get(), m_clock->clock());
        QVERIFY(task.successfullTarget().isNull());
        task.setSuccessfullTarget(Path(QStringLiteral("/first")));
        // A later target does not replace one that is already set.
        task.setSuccessfullTarget(Path(QStringLiteral("/second")));
        QCOMPARE(task.successfullTarget(), Path(QStringLiteral("/first")));
    }

    // Progress reports go out at most once per 67 ms; a status change goes
    // out at once and lets the next report through.
    // Script: r = progress step, m = message, s = status, +N = N ms pass.
    void throttling_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("signals");

        QTest::newRow("two reports at once") << "r r" << 1;
        // The gap has to be greater than 67 ms; exactly 67 still holds the report back.
        QTest::newRow("exactly 67 ms later") << "r +67 r" << 1;
        QTest::newRow("68 ms later") << "r +68 r" << 2;
        // All three go out: the status does not wait for the gap, and it also frees the report
        // right after it.
        QTest::newRow("status in between") << "r s r" << 3;
        QTest::newRow("status first") << "s r r" << 2;
        QTest::newRow("messages") << "m +10 m +60 m" << 2;
        // The wait runs from the last report that went out. The last step comes 30 + 30 + 10 = 70
        // ms after the first and passes; counted from the held one before it, only 10 ms would
        // have gone by.
        QTest::newRow("held reports do not restart the wait") << "r +30 r +30 r +10 r" << 2;
        // The first step goes out and the message is held; after 68 ms the next message goes out
        // and the last step is held. Messages and progress steps share one wait.
        QTest::newRow("mixed") << "r m +68 m r" << 2;
    }

    void throttling()
    {
        QFETCH(QString, script);
        ScriptedTask task(m_broadcast.get(), m_clock->clock());
        QSignalSpy spy(&task, &AbstractTask::statusChanged);
        // Tokens other than r, m and s are taken as +N; mid(1) drops the plus sign, so +68 moves
        // the clock by 68.
        for (const QString& op : script.split(QLatin1Char(' '))) {
            if (op == QLatin1String("r"))
                task.setCurrentWeight(1);
            else if (op == QLatin1String("m"))
                task.setCurrentMessage(QStringLiteral("x"));
            else if (op == QLatin1String("s"))
                task.setStatus(Running);
            else
                m_clock->advance(op.mid(1).toLongLong());
        }
        // QTEST reads the column as the type of the value it is given, so the count is cast to the
        // int the column was declared with.
        QTEST(int(spy.count()), "signals");
    }

    // Whatever was set last shows in the next report that goes out, however
    // its text is made. Script: i:P = item P, m:T = text T, c = one more
    // planned item, s = status, +N = N ms pass.
    void messageOfEachReport_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("messages");

        // Built from the same text source as the count message, so the rows do not depend on how
        // the item text is worded.
        const QString one = QStringLiteral("Preparing task: ") + Texts::getN(Texts::IdN::Items, 1);
        const QString three = QStringLiteral("Preparing task: ") + Texts::getN(Texts::IdN::Items, 3);
        // /a goes out and /b is held. After 68 ms /c replaces /b and is sent, so /b is never
        // shown: a held report is not queued, only the latest value is kept.
        QTest::newRow("held items, then a late one") << "i:/a i:/b +68 i:/c" << QStringList{"/a", "/c"};
        QTest::newRow("held item in the status report") << "i:/a i:/b s" << QStringList{"/a", "/b"};
        QTest::newRow("text after a held item") << "i:/a i:/b m:x s" << QStringList{"/a", "x"};
        QTest::newRow("item after a text") << "m:x i:/b s" << QStringList{"x", "/b"};
        QTest::newRow("shown item kept") << "i:/a s s" << QStringList{"/a", "/a", "/a"};
        // The first count goes out as 1, the next two are held but still added, and the status
        // report then shows 3.
        QTest::newRow("count") << "c c c s" << QStringList{one, three};
        QTest::newRow("text after a held count") << "c c m:x s" << QStringList{one, "x"};
        QTest::newRow("item after a count") << "c +68 i:/d/e" << QStringList{one, "/d/e"};
    }

    void messageOfEachReport()
    {
        QFETCH(QString, script);
        ScriptedTask task(m_broadcast.get(), m_clock->clock());
        QStringList messages;
        // Collects the message of each report as it is sent, which shows both how many went out
        // and what each of them said.
        QtUt::connect(&task, &AbstractTask::statusChanged, &task,
                      [&messages](const TaskInfo& info) { messages.append(info.message); });
        for (const QString& op : script.split(QLatin1Char(' '))) {
            if (op.startsWith(QLatin1String("i:")))
                task.setCurrentItem(Path(op.mid(2)));
            else if (op.startsWith(QLatin1String("m:")))
                task.setCurrentMessage(op.mid(2));
            else if (op == QLatin1String("c"))
                task.incrementItemCount(1);
            else if (op == QLatin1String("s"))
                task.setStatus(Running);
            else
                m_clock->advance(op.mid(1).toLongLong());
        }
        QTEST(messages, "messages");
    }

    void statusReportCarriesTheInfo()
    {
        ScriptedTask task(m_broadcast.get(), m_clock->clock());
        QSignalSpy spy(&task, &AbstractTask::statusChanged);
        // Changes the info without sending a report. If it sent one, the clock standing still
        // would hold back the message that follows, and the single report would not read
        // "Copying".
        task.setPauseAllowed(false);
        task.setCurrentMessage(QStringLiteral("Copying"));
        QCOMPARE(spy.count(), 1);
        const auto info = spy.last().first().value<TaskInfo>();
        // The task was never started, so a report sent now still carries the initial status.
        QCOMPARE(info.status, None);
        QCOMPARE(info.message, QStringLiteral("Copying"));
        QVERIFY(!info.pauseAllowed);
    }

    void stopWatch()
    {
        ManualClock clock;
        StopWatch watch(clock.clock());
        QCOMPARE(watch.elapsed(), 0);
        watch.pause();  // before start: nothing
        QCOMPARE(watch.elapsed(), 0);
        watch.start();
        clock.advance(40);
        QCOMPARE(watch.elapsed(), 40);
        // The 1000 ms after this are not counted: the watch stays at 40 and goes on from there
        // after resume(), 40 + 2 = 42.
        watch.pause();
        clock.advance(1000);
        QCOMPARE(watch.elapsed(), 40);
        watch.resume();
        clock.advance(2);
        QCOMPARE(watch.elapsed(), 42);
        // A second start() begins again from 0 and drops the 42 gathered so far; only resume()
        // keeps earlier time.
        watch.start();
        QCOMPARE(watch.elapsed(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its generated moc code has to be
// included below, after the class.
OB_TEST_MAIN(TestAbstractTask)
#include "tst_abstracttask.moc"
