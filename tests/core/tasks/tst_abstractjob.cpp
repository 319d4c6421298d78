/*
 * Checks how the solution flags set on a job combine with those remembered on its task, and what a
 * fresh job and task start with. The table-driven test spreads each row's bit masks over a new
 * task and job, then compares a single testSolution() answer. No job is run, so the tests need
 * neither a runner nor a wait.
 */
#include "core/services/broadcast.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/abstracttask.h"

#include "tasktesting.h"
#include "testmain.h"

using namespace OB;
using namespace OB::Test;

class TestAbstractJob : public QObject
{
    Q_OBJECT

private slots:
    // Flag 0 asks whether nothing is remembered at all; other flags need all
    // their bits on the job, or else all of them on the task.
    void testSolution_data()
    {
        QTest::addColumn<uint>("jobFlags");
        QTest::addColumn<uint>("taskFlags");
        QTest::addColumn<uint>("tested");
        QTest::addColumn<bool>("expected");

        QTest::newRow("0: nothing anywhere") << 0u << 0u << 0u << true;
        QTest::newRow("0: job has one") << 8u << 0u << 0u << false;
        QTest::newRow("0: task has one") << 0u << 256u << 0u << false;
        QTest::newRow("job has it") << 4u << 0u << 4u << true;
        QTest::newRow("task has it") << 0u << 4u << 4u << true;
        QTest::newRow("task has it, job another") << 4u << 8u << 8u << true;
        QTest::newRow("nobody has it") << 4u << 128u << 8u << false;
        QTest::newRow("two bits on the job") << 12u << 0u << 12u << true;
        // Bit 4 is only on the job and bit 8 only on the task. Neither side holds all of 12, and
        // the two sides are not merged, so the answer is false.
        QTest::newRow("two bits split") << 4u << 8u << 12u << false;
        QTest::newRow("delete errors on the task") << 0u << 384u << 128u << true;
    }

    void testSolution()
    {
        QFETCH(uint, jobFlags);
        QFETCH(uint, taskFlags);
        QFETCH(uint, tested);
        Broadcast broadcast;
        ScriptedTask task(&broadcast);
        ScriptedJob job(&task, {}, AbstractJob::baseWeight());
        // Shifting the top bit out of an unsigned value gives 0, which ends the loop. A mask of 12
        // sets flag 4 and then flag 8, one call each.
        for (uint bit = 1; bit != 0; bit <<= 1) {
            if (jobFlags & bit)
                job.setSolution(Solution::Flag(bit), true);
            if (taskFlags & bit)
                task.addSolutionFlag(Solution::Flag(bit));
        }
        QTEST(job.testSolution(Solution::Flags::fromInt(tested)), "expected");
    }

    void setSolutionClears()
    {
        Broadcast broadcast;
        ScriptedTask task(&broadcast);
        ScriptedJob job(&task, {}, AbstractJob::baseWeight());
        job.setSolution(Solution::Skip, true);
        QVERIFY(job.testSolution(Solution::Skip));
        job.setSolution(Solution::Skip, false);
        QVERIFY(!job.testSolution(Solution::Skip));
        // With Skip cleared nothing is left on job or task, so the empty set tests true again.
        QVERIFY(job.testSolution({}));
    }

    void defaults()
    {
        Broadcast broadcast;
        ScriptedTask task(&broadcast);
        ScriptedJob job(&task, {}, AbstractJob::baseWeight());
        QCOMPARE(AbstractJob::baseWeight(), 1048576);
        QCOMPARE(job.task(), &task);
        QVERIFY(!job.isToBeSkipped());
        QCOMPARE(task.lastSolution(), Solution::Overwrite);
        QVERIFY(!task.solutionFlags());
    }
};

OB_TEST_MAIN(TestAbstractJob)
#include "tst_abstractjob.moc"
