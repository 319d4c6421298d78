/*
 * Pins down the values that other code relies on in the issue types: the number of each kind, the
 * bits of the solution flags, the answer an issue holds before anyone has replied, and the
 * labelled details of a job issue. The issues are created and read directly; no task runs and
 * nobody is asked.
 */
#include "core/tasks/issues.h"

#include "core/paths/texts.h"

#include "testmain.h"

#include <memory>

using namespace OB;

// Needed so that test data columns can hold the pointer and QFETCH can read it back.
Q_DECLARE_METATYPE(std::shared_ptr<OB::AbstractIssue>)

class TestIssues : public QObject
{
    Q_OBJECT

private slots:
    // The user interface dispatches on these numbers alone.
    void kindNumbers_data()
    {
        QTest::addColumn<std::shared_ptr<AbstractIssue>>("issue");
        QTest::addColumn<int>("type");

        // Each pointer is made from the concrete type, so the shared_ptr also deletes the object
        // as that type. The row keeps the issue alive until the test reads it.
        QTest::newRow("job") << std::shared_ptr<AbstractIssue>(new JobIssue) << 1;
        QTest::newRow("delete read-only") << std::shared_ptr<AbstractIssue>(new DeleteReadOnlyIssue) << 2;
        QTest::newRow("password") << std::shared_ptr<AbstractIssue>(new PasswordNeededIssue) << 3;
        QTest::newRow("task failed") << std::shared_ptr<AbstractIssue>(new TaskFailedIssue) << 4;
        QTest::newRow("dir conflict") << std::shared_ptr<AbstractIssue>(new DirConflictIssue) << 5;
        QTest::newRow("multi conflict") << std::shared_ptr<AbstractIssue>(new MultiConflictIssue) << 6;
        QTest::newRow("single conflict") << std::shared_ptr<AbstractIssue>(new SingleConflictIssue) << 7;
        QTest::newRow("yes/no") << std::shared_ptr<AbstractIssue>(new YesNoQuestionIssue) << 8;
        QTest::newRow("run or enqueue") << std::shared_ptr<AbstractIssue>(new RunOrEnqueueIssue) << 9;
    }

    void kindNumbers()
    {
        QFETCH(std::shared_ptr<AbstractIssue>, issue);
        QTEST(int(issue->type), "type");
    }

    void solutionFlagValues()
    {
        // Each value is a single bit, so that solutions can be combined and tested one by one.
        QCOMPARE(quint32(Solution::Overwrite), 4u);
        QCOMPARE(quint32(Solution::Skip), 8u);
        QCOMPARE(quint32(Solution::KeepNewer), 16u);
        QCOMPARE(quint32(Solution::Rename), 32u);
        QCOMPARE(quint32(Solution::SkipDeleteErrors), 128u);
        QCOMPARE(quint32(Solution::SkipCopyErrors), 256u);
        Solution::Flags flags = Solution::Skip | Solution::SkipCopyErrors;
        QVERIFY(flags.testFlag(Solution::Skip));
        QVERIFY(!flags.testFlag(Solution::Overwrite));
        // Skip and SkipCopyErrors together: 8 + 256 = 264.
        QCOMPARE(quint32(flags.toInt()), 264u);
    }

    void initialAnswers()
    {
        const JobIssue job;
        QVERIFY(job.retryShown);
        QVERIFY(job.skipAllShown);
        QVERIFY(!job.hasDetails());
        // Closing the question without an answer must never read as "go on".
        QCOMPARE(job.result, JobIssue::CancelTask);

        // Left unanswered, a read-only item is skipped and not deleted.
        QCOMPARE(DeleteReadOnlyIssue().answer, qint32(DeleteReadOnlyIssue::Skip));
        QVERIFY(PasswordNeededIssue().password.isEmpty());
        QCOMPARE(DirConflictIssue().solution, qint32(DirConflictIssue::Merge));
        QCOMPARE(DirConflictIssue().dirCount, 0);
        QVERIFY(MultiConflictIssue().infos.isEmpty());

        const SingleConflictIssue single;
        // Overwriting is preset here, but for this one conflict only, as applyToAll starts off.
        QCOMPARE(single.solution, Solution::Overwrite);
        QVERIFY(!single.applyToAll);
        QVERIFY(!RunOrEnqueueIssue().enqueue);
    }

    void detailLabels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");

        // The slash at the end decides the label: with it the path is shown as a folder, without
        // it as a file. Paths inside an archive follow the same rule.
        QTest::newRow("folder") << "/home/u/docs/" << Texts::get(Texts::Id::Folder) << "/home/u/docs/";
        QTest::newRow("file") << "/home/u/a.txt" << Texts::get(Texts::Id::File) << "/home/u/a.txt";
        QTest::newRow("archived folder") << "/a.zip/sub/" << Texts::get(Texts::Id::Folder) << "/a.zip/sub/";
        // Shown, so written out: as a line break it would look like two lines.
        QTest::newRow("newline in name") << "/tmp/x\ny" << Texts::get(Texts::Id::File)
                                         << QStringLiteral("/tmp/x\u27E8U+000A\u27E9y");
    }

    void detailLabels()
    {
        QFETCH(QString, path);
        JobIssue issue;
        // With a path alone, the issue picks the label itself.
        issue.addDetail(Path(path));
        QVERIFY(issue.hasDetails());
        QCOMPARE(issue.details.size(), 1);
        QTEST(issue.details.first().first, "label");
        QTEST(issue.details.first().second, "value");
        // The comparison above would also pass if both texts were empty, so this makes sure there
        // is a label to show.
        QVERIFY(!issue.details.first().first.isEmpty());
    }

    void detailsKeepOrder()
    {
        JobIssue issue;
        issue.addDetail(QStringLiteral("Source"), QStringLiteral("one"));
        // The label can also be given with a path, which is stored as text just like a plain
        // value, keeping the slash at the end.
        issue.addDetail(QStringLiteral("Target"), Path(QStringLiteral("/t/two/")));
        QCOMPARE(issue.details.size(), 2);
        QCOMPARE(issue.details.at(0), qMakePair(QStringLiteral("Source"), QStringLiteral("one")));
        QCOMPARE(issue.details.at(1), qMakePair(QStringLiteral("Target"), QStringLiteral("/t/two/")));
    }
};

OB_TEST_MAIN(TestIssues)
#include "tst_issues.moc"
