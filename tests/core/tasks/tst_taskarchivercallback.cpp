/*
 * Checks how TaskArchiverCallback links an archiver to its task: percentages become task weights,
 * password requests become issues, and isAborted() reports a cancel or holds during a pause. The
 * weight tests call the callback directly on a task that is never started. The others call it
 * inside a step of a ScriptedTask under a TaskRunner, with expected answers registered before
 * start(), and bring results back through captured locals.
 */
#include "core/paths/passwordmasking.h"
#include "core/services/broadcast.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/taskarchivercallback.h"

#include "tasktesting.h"
#include "testmain.h"

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

class TestTaskArchiverCallback : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Broadcast> m_broadcast;

private slots:
    // Each test function and each data row gets its own Broadcast. It is made before the tasks
    // that point to it.
    void init() { m_broadcast = std::make_unique<Broadcast>(); }
    void cleanup() { m_broadcast.reset(); }

    // A caller without a user passes a callback that overrides nothing.
    void baseCallbackDoesNothing()
    {
        ArchiverCallback callback;
        QVERIFY(!callback.isAborted());
        callback.setProgress(50);
        QVERIFY(callback.getPassword(Path(QStringLiteral("/x/a.7z"))).isEmpty());
    }

    void percentToWeight_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("weight");

        QTest::newRow("no range set") << qint64(0) << qint64(0) << 50 << qint64(0);
        QTest::newRow("quarter") << qint64(0) << qint64(400) << 25 << qint64(100);
        // 7 * 50 / 100 is 3.5, which is cut to 3 and not rounded up.
        QTest::newRow("truncated") << qint64(0) << qint64(7) << 50 << qint64(3);
        // The offset is added after the cut: 10 * 33 / 100 gives 3, so the weight is 103.
        QTest::newRow("offset, truncated") << qint64(100) << qint64(110) << 33 << qint64(103);
        QTest::newRow("start") << qint64(1000) << qint64(2000) << 0 << qint64(1000);
        QTest::newRow("end") << qint64(1000) << qint64(2000) << 100 << qint64(2000);
        const qint64 big = qint64(1) << 40;
        QTest::newRow("beyond 32 bits") << big << 3 * big << 50 << 2 * big;
    }

    void percentToWeight()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, percent);
        ScriptedTask task(m_broadcast.get());
        TaskArchiverCallback callback(&task);
        // The 0..0 row leaves the range unset, so it tests the callback's initial state and not an
        // explicit empty range.
        if (from != 0 || to != 0)
            callback.setProgressRange(WeightRange(from, to));
        callback.setProgress(percent);
        QTEST(task.currentWeight(), "weight");
    }

    // The archiver asks on the task thread; the user answers through a
    // password issue and the masked bytes come back unchanged.
    void passwordThroughIssue()
    {
        const QByteArray masked = PasswordMasking::obfuscatePassword(QStringLiteral("pässwörd").toUtf8());
        const Path archive(QStringLiteral("/data/secret.7z"));
        QByteArray received;
        auto* task = new ScriptedTask(m_broadcast.get());
        // The step is only stored here and runs after start(). What it captures by reference must
        // stay alive until waitForFinished() returns.
        task->addStep([&](ScriptedJob& job) {
            TaskArchiverCallback callback(job.task());
            received = callback.getPassword(archive);
        });
        TaskRunner runner(task);
        Path askedFor;
        bool emptyOnEntry = false;
        runner.answerer().expect(AbstractIssue::PasswordNeeded, [&](AbstractIssue* issue) {
            auto* question = static_cast<PasswordNeededIssue*>(issue);
            askedFor = question->archive;
            emptyOnEntry = question->password.isEmpty();
            // The answer has to be masked already, because the callback hands these bytes to the
            // archiver as they are.
            question->password = masked;
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(askedFor, archive);
        QVERIFY(emptyOnEntry);
        QCOMPARE(received, masked);
        QCOMPARE(QString::fromUtf8(PasswordMasking::deobfuscatePassword(received)), QStringLiteral("pässwörd"));
        QCOMPARE(runner.lastInfo().status, TaskStatus::Finished);
    }

    void cancelledPasswordIsEmptyAndAborts()
    {
        // Starts non-empty, so that an empty value at the end proves that getPassword() returned
        // one.
        QByteArray received = "not asked";
        bool abortedAfterwards = false;
        auto* task = new ScriptedTask(m_broadcast.get());
        task->addStep([&](ScriptedJob& job) {
            TaskArchiverCallback callback(job.task());
            received = callback.getPassword(Path(QStringLiteral("/data/secret.zip")));
            abortedAfterwards = callback.isAborted();
        });
        TaskRunner runner(task);
        runner.answerer().expect(AbstractIssue::PasswordNeeded, Answers::abort());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY(received.isEmpty());
        QVERIFY(abortedAfterwards);
        // waitForFinished() tells that the task has ended, also after an abort; the status
        // sequence tells that it did not end as Finished.
        QVERIFY(!runner.statusSequence().contains(TaskStatus::Finished));
    }

    // While the archiver runs, a pause request holds the task in isAborted().
    void pauseHoldsTheArchiver()
    {
        Checkpoint checkpoint;
        // -1 means that isAborted() has not returned yet. The value is atomic because the test
        // thread reads it while the step may still be running.
        std::atomic<int> answer = -1;
        auto* task = new ScriptedTask(m_broadcast.get());
        task->addStep([&](ScriptedJob& job) {
            TaskArchiverCallback callback(job.task());
            checkpoint.arriveAndWait();
            answer = callback.isAborted() ? 1 : 0;
        });
        TaskRunner runner(task);
        runner.start();
        QVERIFY(checkpoint.waitForArrival());
        // The step is held at the checkpoint here, so the pause is already requested when it goes
        // on to call isAborted(). Without the checkpoint the step could be over before the pause
        // arrives.
        runner.pause();
        checkpoint.letGo();
        QVERIFY(runner.waitForPaused());
        QCOMPARE(answer.load(), -1);
        runner.resume();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(answer.load(), 0);
    }
};

OB_TEST_MAIN(TestTaskArchiverCallback)
#include "tst_taskarchivercallback.moc"
