/*
 * Drives a ProgressIncrementer by hand and reads the weight it leaves on a ScriptedTask that is
 * never started. The data rows cover how a range is split into steps, and the last test lets
 * ScopedProgressIncrementer make the steps while a recursive function unwinds. The incrementer
 * reports through the task, so the Broadcast, the task and the incrementer are built in that order
 * in both tests.
 */
#include "core/services/broadcast.h"
#include "core/tasks/progressincrementer.h"
#include "core/tasks/scopedprogressincrementer.h"

#include "tasktesting.h"
#include "testmain.h"

using namespace OB;
using namespace OB::Test;
using Weights = QList<qint64>;

class TestProgressIncrementer : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("steps");
        QTest::addColumn<Weights>("weights");

        QTest::newRow("0..400 in 4") << qint64(0) << qint64(400) << 4 << 4 << Weights{100, 200, 300, 400};
        // The range is 10 wide, so step 1 gives 100 + 10 * 1 / 3 = 103, step 2 gives 100 + 20 / 3
        // = 106, and step 3 lands on 110 exactly. Adding a rounded 3 each time would end at 109.
        QTest::newRow("100..110 in 3, truncated") << qint64(100) << qint64(110) << 3 << 3 << Weights{103, 106, 110};
        QTest::newRow("one step") << qint64(5) << qint64(9) << 1 << 1 << Weights{9};
        QTest::newRow("empty range") << qint64(7) << qint64(7) << 2 << 2 << Weights{7, 7};
        const qint64 big = qint64(1) << 40;
        QTest::newRow("beyond 32 bits") << big << 2 * big << 2 << 2 << Weights{big + big / 2, 2 * big};
        // A caller that makes more steps than it announced stays at the end.
        QTest::newRow("too many steps") << qint64(0) << qint64(10) << 2 << 3 << Weights{5, 10, 10};
        // A count of 0 must not be divided by; the first step goes straight to the end of the
        // range.
        QTest::newRow("no steps announced") << qint64(0) << qint64(10) << 0 << 1 << Weights{10};
    }

    void steps()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, count);
        QFETCH(int, steps);
        Broadcast broadcast;
        ScriptedTask task(&broadcast);
        ProgressIncrementer incrementer(&task, WeightRange(from, to), count);
        Weights weights;
        for (int i = 0; i < steps; ++i) {
            incrementer.incrementProgress();
            weights.append(task.currentWeight());
        }
        QTEST(weights, "weights");
    }

    // A recursive walk counts one step per item on every way out.
    void scopedStepOnEveryReturn()
    {
        Broadcast broadcast;
        ScriptedTask task(&broadcast);
        ProgressIncrementer incrementer(&task, WeightRange(0, 40), 4);
        std::function<bool(int)> visit = [&](int depth) {
            ScopedProgressIncrementer step(incrementer);
            if (depth == 1)
                return false;  // an early way out counts too
            if (depth < 3)
                visit(depth + 1);
            return true;
        };
        // Each step is worth 40 / 4 = 10. Depths 0 and 1 make two steps although depth 1 returns
        // early, which gives 20; visit(2) adds depths 2 and 3 and reaches 40.
        visit(0);
        QCOMPARE(task.currentWeight(), 20);
        visit(2);
        QCOMPARE(task.currentWeight(), 40);
    }
};

OB_TEST_MAIN(TestProgressIncrementer)
#include "tst_progressincrementer.moc"
