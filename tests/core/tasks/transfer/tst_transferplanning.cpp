/*
 * Checks what a transfer task plans before anything is transferred: which source goes to which
 * target, in which order, and which questions come up on the way. The tests build a temporary
 * tree, start a PlanningTask through a TaskRunner whose answerer replies to the task's questions,
 * and compare the text form of the plan with expected lines. Local trees, a second volume and real
 * archives are covered, as are items that vanish between selection and planning. Several tests
 * also hash the tree before and after, because planning must leave the disk unchanged. The tests
 * share one CoreObjects instance, which has to exist before the first of them runs.
 */
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/renameutils.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "transfertesting.h"

#include <QDir>
#include <QProcess>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

namespace {

// Keeps the order of the given names, which matters to renameNumbersFollowSelection(), where the
// order of the selection decides the numbering.
QStringList absolutePaths(const TempTree& tree, const QStringList& rels)
{
    QStringList paths;
    for (const QString& rel : rels)
        paths.append(tree.path(rel));
    return paths;
}

// The returned answer holds the bare pointer, so the list must outlive the runner. The cast is
// valid only for TaskFailed issues; register it for that type alone.
IssueAnswerer::Answer recordFailure(QStringList* messages)
{
    return [messages](AbstractIssue* issue) {
        messages->append(static_cast<TaskFailedIssue*>(issue)->message);
        return Reply::Answered;
    };
}

}

// Qt Test runs each function once per row of the function with the same name plus "_data". Every
// test builds its own TempTree, so rows do not see each other's files.
class TestTransferPlanning : public QObject
{
    Q_OBJECT

private:
    // Null outside the span between initTestCase() and cleanupTestCase().
    std::unique_ptr<CoreObjects> m_core;

    // Runs a planning task to its end; failures are collected. The runner
    // owns the task, so it is kept as long as the task is looked at.
    static std::unique_ptr<TaskRunner> run(PlanningTask* task, QStringList* failures)
    {
        // The answerer must be set up before start(), since the task may ask as soon as it runs.
        auto runner = std::make_unique<TaskRunner>(task);
        runner->answerer().answerAlways(AbstractIssue::TaskFailed, recordFailure(failures));
        runner->start();
        // A timeout lands in the same list as real failures, so a test that compares the list with
        // an empty one notices it too.
        if (!runner->waitForFinished())
            failures->append(QStringLiteral("the task did not finish"));
        // Problems noted by the answerer itself are added with a prefix, to tell them from
        // failures the task reported.
        for (const QString& failure : runner->answerer().failures())
            failures->append(QStringLiteral("answerer: ") + failure);
        // Callers must hold the result in a variable: dropping it would destroy the task before
        // its plan is read.
        return runner;
    }

private slots:
    void initTestCase()
    {
        // The archive tests reach the archive manager through a static call on CoreObjects, so the
        // instance is made once ahead of all tests.
        m_core = std::make_unique<CoreObjects>(nullptr);
    }

    void cleanupTestCase()
    {
        m_core.reset();
    }

    // In the item lists a trailing '/' makes an empty folder and "a -> b" a link. In the expected
    // lines [E] stands where the target already exists, and [M] where the entry is carried out as
    // a real move.
    void localPlans_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("target");  // empty: none
        QTest::addColumn<QString>("pattern");
        // True for a paste, where a name clash with the item itself leads to a new name instead of
        // a failure.
        QTest::addColumn<bool>("clone");
        // Compared as an ordered list, so the order of the plan is tested as well.
        QTest::addColumn<QStringList>("expected");
        // A part of the expected message; empty means that planning must succeed.
        QTest::addColumn<QString>("failure");

        const QString multiple = QStringLiteral("There are multiple targets with the same name.");

        // The file is selected before the folder, yet the plan starts with s/d. Inside s/d the
        // subfolder and its contents come before a.txt in the same way.
        QTest::newRow("copy to a free target: everything item by item, folders first")
            << QStringList{"s/d/a.txt", "s/d/sub/b.txt", "s/e.txt", "t/"} << Type::Copy
            << QStringList{"s/e.txt", "s/d"} << "t" << "" << false
            << QStringList{"s/d -> t/d", "s/d/sub -> t/d/sub", "s/d/sub/b.txt -> t/d/sub/b.txt",
                           "s/d/a.txt -> t/d/a.txt", "s/e.txt -> t/e.txt"}
            << "";
        // n.txt exists only in the source and so has no [E]. t/d/other exists only in the target
        // and does not show up in the plan at all.
        QTest::newRow("copy merges into an existing tree")
            << QStringList{"s/d/a.txt", "s/d/n.txt", "s/d/sub/b.txt", "t/d/a.txt", "t/d/sub/", "t/d/other"}
            << Type::Copy << QStringList{"s/d"} << "t" << "" << false
            << QStringList{"s/d -> t/d [E]", "s/d/sub -> t/d/sub [E]", "s/d/sub/b.txt -> t/d/sub/b.txt",
                           "s/d/a.txt -> t/d/a.txt [E]", "s/d/n.txt -> t/d/n.txt"}
            << "";
        QTest::newRow("nothing is looked up below a target folder that does not exist")
            << QStringList{"s/d/a.txt", "t/"} << Type::Copy << QStringList{"s/d"} << "t" << "" << false
            << QStringList{"s/d -> t/d", "s/d/a.txt -> t/d/a.txt"} << "";
        // One entry stands for the whole tree: a.txt and sub/b.txt get no lines of their own.
        QTest::newRow("move on one drive to a free target moves the folder whole")
            << QStringList{"s/d/a.txt", "s/d/sub/b.txt", "t/"} << Type::Move << QStringList{"s/d"} << "t" << ""
            << false << QStringList{"s/d -> t/d [M]"} << "";
        // t/d exists, so s/d has to be opened up. s/d/sub has no counterpart there and still moves
        // whole, which is why b.txt is not listed.
        QTest::newRow("move on one drive onto an existing folder merges item by item")
            << QStringList{"s/d/a.txt", "s/d/sub/b.txt", "t/d/a.txt"} << Type::Move << QStringList{"s/d"} << "t"
            << "" << false
            << QStringList{"s/d -> t/d [E] [M]", "s/d/sub -> t/d/sub [M]", "s/d/a.txt -> t/d/a.txt [E] [M]"}
            << "";
        // Only the link itself is planned; s/real/x, which can be reached through it, must not
        // appear.
        QTest::newRow("a link to a folder is never walked into")
            << QStringList{"s/real/x", "s/link -> real", "t/"} << Type::Copy << QStringList{"s/link"} << "t" << ""
            << false << QStringList{"s/link -> t/link"} << "";
        // Both items would become t/x. The whole plan is refused, not just the second item.
        QTest::newRow("two items onto one target name")
            << QStringList{"a/x", "b/x", "t/"} << Type::Copy << QStringList{"a/x", "b/x"} << "t" << "" << false
            << QStringList{} << multiple;
        // The target folder is the item's own folder, so s/a.txt would be written onto s/a.txt.
        // With clone set, the same transfer succeeds under a new name, as the paste row below
        // shows.
        QTest::newRow("copy onto itself")
            << QStringList{"s/a.txt"} << Type::Copy << QStringList{"s/a.txt"} << "s" << "" << false << QStringList{}
            << "Item cannot be copied onto itself.";
        QTest::newRow("move onto itself")
            << QStringList{"s/a.txt"} << Type::Move << QStringList{"s/a.txt"} << "s" << "" << false << QStringList{}
            << "Item cannot be moved onto itself.";
        // "a - Copy.txt" is taken, so the search for a free name goes on to "a - Copy (2).txt".
        QTest::newRow("paste into its own folder clones the name")
            << QStringList{"s/a.txt", "s/a - Copy.txt"} << Type::Copy << QStringList{"s/a.txt"} << "s" << ""
            << true << QStringList{"s/a.txt -> s/a - Copy (2).txt"} << "";
        // a/f links to s/f, so the plain target s/f would be the very file the link points to. The
        // clone name avoids it, and without an extension the suffix simply goes at the end.
        QTest::newRow("paste a link into the folder of its file clones the name")
            << QStringList{"a/f -> ../s/f", "s/f"} << Type::Copy << QStringList{"a/f"} << "s" << "" << true
            << QStringList{"a/f -> s/f - Copy"} << "";
        // Without a target the copy stays in the item's folder. "*.*" turns a.txt into a.txt
        // again, so source and target are the same.
        QTest::newRow("duplicate with a mask that keeps the name")
            << QStringList{"s/a.txt"} << Type::Copy << QStringList{"s/a.txt"} << "" << "*.*" << false
            << QStringList{} << "Item cannot be copied onto itself.";
        // The first '*' takes "a" and the second "txt", which gives a_old.txt. That file exists,
        // hence [E].
        QTest::newRow("duplicate with a mask that changes the name")
            << QStringList{"s/a.txt", "s/a_old.txt"} << Type::Copy << QStringList{"s/a.txt"} << "" << "*_old.*"
            << false << QStringList{"s/a.txt -> s/a_old.txt [E]"} << "";
        // The brackets in a[1].txt come from the file name and must not be read as an expression:
        // [N] yields "a[1]" and [E] yields "txt".
        QTest::newRow("duplicate with an expression")
            << QStringList{"s/a[1].txt", "s/b.txt"} << Type::Copy << QStringList{"s/a[1].txt", "s/b.txt"} << ""
            << "[N]-Copy.[E]" << false << QStringList{"s/a[1].txt -> s/a[1]-Copy.txt", "s/b.txt -> s/b-Copy.txt"}
            << "";
        // After C++ unescaping the pattern is a\[1\]-Copy.txt, where the backslashes make the
        // brackets literal characters of the new name.
        QTest::newRow("duplicate with escaped brackets")
            << QStringList{"s/a[1].txt"} << Type::Copy << QStringList{"s/a[1].txt"} << "" << "a\\[1\\]-Copy.txt"
            << false << QStringList{"s/a[1].txt -> s/a[1]-Copy.txt"} << "";
        // Unlike a copy or move onto itself, this is planned as an entry and not refused. It has
        // no [E], as the item does not conflict with itself.
        QTest::newRow("rename to its own name is a transfer onto itself")
            << QStringList{"s/a.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << "a.txt" << false
            << QStringList{"s/a.txt -> s/a.txt [M]"} << "";
        QTest::newRow("a.txt to A.txt is not onto itself")
            << QStringList{"s/a.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << "A.txt" << false
            << QStringList{"s/a.txt -> s/A.txt [M]"} << "";
        QTest::newRow("rename onto a sibling finds it")
            << QStringList{"s/a.txt", "s/b.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << "b.txt"
            << false << QStringList{"s/a.txt -> s/b.txt [E] [M]"} << "";
        // Both would become s/x.txt, so the rule for duplicate targets holds for renames as well
        // as copies.
        QTest::newRow("rename of many items to one name")
            << QStringList{"s/a.txt", "s/b.txt"} << Type::Rename << QStringList{"s/a.txt", "s/b.txt"} << ""
            << "x.txt" << false << QStringList{} << multiple;
        // Taken as a path, s/.. would be the parent folder and not a new name in s, so the result
        // has to be refused.
        QTest::newRow("an expression that gives '..' plans nothing")
            << QStringList{"s/a.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << ".." << false
            << QStringList{} << "Operation failed.";
        // The substitution replaces the whole name a.txt by ".", so the bad name arises only when
        // the expression is evaluated and cannot be seen in the pattern's plain text.
        QTest::newRow("an expression that gives '.' plans nothing")
            << QStringList{"s/a.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << "[S:a.txt:.]" << false
            << QStringList{} << "Operation failed.";
        QTest::newRow("an expression that gives an empty name plans nothing")
            << QStringList{"s/a.txt"} << Type::Rename << QStringList{"s/a.txt"} << "" << "[S:a.txt:]" << false
            << QStringList{} << "Operation failed.";
        // The name would become ../x/a and leave the folder s. The folder x exists, so a missing
        // target folder cannot be the cause of the failure.
        QTest::newRow("an expression that gives a '/' plans nothing")
            << QStringList{"s/a.txt", "x/"} << Type::Rename << QStringList{"s/a.txt"} << "" << "[S:a.txt:../x/a]"
            << false << QStringList{} << "Operation failed.";
        // The same rule for names with a target folder given, so it covers copies as well as
        // renames.
        QTest::newRow("a copy mask that gives '..' plans nothing")
            << QStringList{"s/a.txt", "t/"} << Type::Copy << QStringList{"s/a.txt"} << "t" << ".." << false
            << QStringList{} << "Operation failed.";
    }

    // Runs one row: either the plan matches line by line, or exactly one failure is reported and
    // the plan stays empty.
    void localPlans()
    {
        QFETCH(QStringList, items);
        QFETCH(Type, type);
        QFETCH(QStringList, selected);
        QFETCH(QString, target);
        QFETCH(QString, pattern);
        QFETCH(bool, clone);
        QFETCH(QStringList, expected);
        QFETCH(QString, failure);

        TempTree tree;
        QVERIFY(makeTree(tree, items));
        // Taken after the tree is built and before the task exists, so any difference at the end
        // comes from planning.
        const QByteArray before = TempTree::treeHash(tree.root());
        // An empty target must become a null Path. Adding '/' to it as well would name the root of
        // the tree as the target folder.
        auto* task = new PlanningTask(type, Path(), selection(absolutePaths(tree, selected)), pattern,
                                      target.isEmpty() ? Path() : Path(tree.path(target) + '/'), clone);
        QStringList failures;
        const auto runner = run(task, &failures);

        if (failure.isEmpty()) {
            QCOMPARE(failures, QStringList());
            QCOMPARE(describe(task->plan, tree.root()), expected);
        } else {
            QCOMPARE(failures.size(), 1);
            // The message must begin with the general failure text and go on after a space; the
            // row's own text is then looked for in the whole message.
            QVERIFY2(failures.at(0).startsWith(Texts::get(Texts::Id::OperationFailed) + ' '),
                     qPrintable(failures.at(0)));
            QVERIFY2(failures.at(0).contains(failure), qPrintable(failures.at(0)));
            QVERIFY(task->planningFailed());
            // A failure must not leave a partial plan that a later step could carry out.
            QCOMPARE(task->plan.size(), 0);
        }
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // Counters count in the order of the selection while the plan is in path order.
    void renameNumbersFollowSelection()
    {
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/c.txt", "s/a.txt", "s/b.txt"}));
        // The selection order is c, a, b on purpose, so that it differs from the path order of the
        // plan.
        const PathInfos selected = selection(absolutePaths(tree, {"s/c.txt", "s/a.txt", "s/b.txt"}));
        const QString expression = QStringLiteral("f[C].[E]");
        // The names are taken from RenameUtils directly, so the test does not depend on how [C]
        // formats its numbers.
        const QStringList names = RenameUtils::renameItems(selected.toPaths(), expression);
        QCOMPARE(names.size(), 3);
        // If two names were equal, the comparison below could not show which item got which
        // number.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 3);

        auto* task = new PlanningTask(Type::Rename, Path(), selected, expression, Path(), false);
        QStringList failures;
        const auto runner = run(task, &failures);
        QCOMPARE(failures, QStringList());
        // a.txt was selected second and so gets names.at(1), b.txt gets names.at(2), and c.txt,
        // selected first but planned last, gets names.at(0).
        QCOMPARE(describe(task->plan, tree.root()),
                 (QStringList{"s/a.txt -> s/" + names.at(1) + " [M]", "s/b.txt -> s/" + names.at(2) + " [M]",
                              "s/c.txt -> s/" + names.at(0) + " [M]"}));
    }

    void crossDeviceMoveGoesItemByItem()
    {
        // Declared before the runner, so the volume is still there when the runner and its task
        // are destroyed.
        SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d/a.txt", "s/d/sub/b.txt"}));
        // The target lies on another volume, where a folder cannot simply be renamed into place as
        // in the one-drive row of localPlans().
        auto* task = new PlanningTask(Type::Move, Path(), selection({tree.path("s/d")}), QString(),
                                      Path(volume.root() + '/'), false);
        QStringList failures;
        const auto runner = run(task, &failures);
        QCOMPARE(failures, QStringList());
        const QStringList plan = describe(task->plan, tree.root());
        // The four entries are d, d/sub, d/sub/b.txt and d/a.txt. The first and last are compared
        // in full.
        QCOMPARE(plan.size(), 4);
        QCOMPARE(plan.at(0), "s/d -> " + volume.root() + "/d");
        QCOMPARE(plan.at(3), "s/d/a.txt -> " + volume.root() + "/d/a.txt");
        // No entry may be marked as a real move, not even the empty-looking folders; otherwise its
        // contents would not be transferred one by one.
        for (const TransferInfo& info : std::as_const(task->plan))
            QVERIFY(!info.actualMove);
        QVERIFY(task->isQueueable());
        QVERIFY(!task->isTrivialMove());
    }

    void missingItemsAreAsked_data()
    {
        // The result is carried as an int and cast back to JobIssue::Result in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("questions");
        // Two of three items are missing: Skip is asked for a and for b, while Skip all given for
        // a also covers b. Both end with only c in the plan.
        QTest::newRow("skip asks for each") << int(JobIssue::Skip) << QStringList{"s/c -> t/c"} << 2;
        QTest::newRow("skip all asks once") << int(JobIssue::SkipAll) << QStringList{"s/c -> t/c"} << 1;
    }

    void missingItemsAreAsked()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        QFETCH(int, questions);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/a", "s/b", "s/c", "t/"}));
        // The selection has to be made while the files still exist; a and b are deleted only
        // afterwards, so the task starts with outdated information.
        const PathInfos selected = selection(absolutePaths(tree, {"s/a", "s/b", "s/c"}));
        QVERIFY(QFile::remove(tree.path("s/a")));
        QVERIFY(QFile::remove(tree.path("s/b")));
        auto* task = new PlanningTask(Type::Copy, Path(), selected, QString(), Path(tree.path("t") + '/'), false);
        TaskRunner runner(task);
        QStringList messages;
        // The result must be set before the handler returns, because Answered lets the task go on
        // with it.
        runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* job = static_cast<JobIssue*>(issue);
            messages.append(job->message);
            job->result = JobIssue::Result(answer);
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // Checked before at(0) is read: QCOMPARE leaves the function on a mismatch, so an empty
        // list is never indexed.
        QCOMPARE(messages.size(), questions);
        QCOMPARE(messages.at(0), QStringLiteral("Item does not exist."));
        QCOMPARE(describe(task->plan, tree.root()), expected);
    }

    // Archives made with the real archiver: into, out of, between and inside archives.
    void archivePlans_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("selected");  // "@x.zip/..." names an item in the archive t/x.zip
        // Filled only for extracting a whole archive, where nothing is selected.
        QTest::addColumn<QString>("sourceDir");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("expected");
        // The jobs the task sets up after planning, which show the way chosen for the transfer.
        QTest::addColumn<QStringList>("jobs");

        // x.zip holds d and e.txt, so d and d/a.txt are found, while n.txt is new.
        QTest::newRow("compress into an existing archive finds the existing entries")
            << Type::Compress << QStringList{"loc/d", "loc/n.txt"} << "" << "@x.zip/"
            << QStringList{"loc/d -> t/x.zip/d [E]", "loc/d/a.txt -> t/x.zip/d/a.txt [E]",
                           "loc/n.txt -> t/x.zip/n.txt"}
            << QStringList{"compress"};
        QTest::newRow("compress into a new archive")
            << Type::Compress << QStringList{"loc/n.txt"} << "" << "@new.7z/"
            << QStringList{"loc/n.txt -> t/new.7z/n.txt"} << QStringList{"compress"};
        QTest::newRow("copy out of an archive walks its records")
            << Type::Copy << QStringList{"@x.zip/d"} << "" << "out"
            << QStringList{"t/x.zip/d -> out/d", "t/x.zip/d/sub -> out/d/sub", "t/x.zip/d/sub/b.txt -> out/d/sub/b.txt",
                           "t/x.zip/d/a.txt -> out/d/a.txt"}
            << QStringList{"extract"};
        // loc/d holds only a.txt, so d and d/a.txt carry [E] but sub does not. Although the type
        // is Move there is no [M]: the items have to be extracted.
        QTest::newRow("move out of an archive onto an existing folder")
            << Type::Move << QStringList{"@x.zip/d"} << "" << "loc"
            << QStringList{"t/x.zip/d -> loc/d [E]", "t/x.zip/d/sub -> loc/d/sub", "t/x.zip/d/sub/b.txt -> loc/d/sub/b.txt",
                           "t/x.zip/d/a.txt -> loc/d/a.txt [E]"}
            << QStringList{"extract"};
        // With an empty selection, the top-level entries d and e.txt of the archive are planned.
        QTest::newRow("extract the whole archive")
            << Type::Extract << QStringList{} << "@x.zip/" << "out"
            << QStringList{"t/x.zip/d -> out/d", "t/x.zip/d/sub -> out/d/sub", "t/x.zip/d/sub/b.txt -> out/d/sub/b.txt",
                           "t/x.zip/d/a.txt -> out/d/a.txt", "t/x.zip/e.txt -> out/e.txt"}
            << QStringList{"extract"};
        QTest::newRow("copy between archives")
            << Type::Copy << QStringList{"@x.zip/e.txt"} << "" << "@y.zip/"
            << QStringList{"t/x.zip/e.txt -> t/y.zip/e.txt [E]"} << QStringList{"archivetransfer"};
        // y.zip holds only e.txt, so nothing under d conflicts. Each entry is listed, as the data
        // has to pass from one archive to the other.
        QTest::newRow("move between archives")
            << Type::Move << QStringList{"@x.zip/d"} << "" << "@y.zip/"
            << QStringList{"t/x.zip/d -> t/y.zip/d", "t/x.zip/d/sub -> t/y.zip/d/sub",
                           "t/x.zip/d/sub/b.txt -> t/y.zip/d/sub/b.txt", "t/x.zip/d/a.txt -> t/y.zip/d/a.txt"}
            << QStringList{"archivetransfer"};
        // Inside a single archive one [M] entry is enough, just as for a move on one drive.
        QTest::newRow("move inside one archive is a rename there")
            << Type::Move << QStringList{"@x.zip/e.txt"} << "" << "@x.zip/d/"
            << QStringList{"t/x.zip/e.txt -> t/x.zip/d/e.txt [M]"} << QStringList{"moveinarchive"};
        // The new name "dd" is not in the row: archivePlans() passes it as the pattern for every
        // Rename row.
        QTest::newRow("rename inside an archive")
            << Type::Rename << QStringList{"@x.zip/d"} << "" << ""
            << QStringList{"t/x.zip/d -> t/x.zip/dd [M]"} << QStringList{"moveinarchive"};
    }

    void archivePlans()
    {
        QFETCH(Type, type);
        QFETCH(QStringList, selected);
        QFETCH(QString, sourceDir);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, jobs);

        TempTree tree;
        QVERIFY(makeTree(tree, {"src/d/a.txt", "src/d/sub/b.txt", "src/e.txt", "loc/d/a.txt", "loc/n.txt", "out/",
                             "t/", "other/e.txt"}));
        // The names are given relative to the packed folder, so the entries are d and e.txt
        // without a leading src.
        QVERIFY(makeArchive(tree.path("t/x.zip"), tree.path("src"), {"d", "e.txt"}));
        QVERIFY(makeArchive(tree.path("t/y.zip"), tree.path("other"), {"e.txt"}));

        // Turns a row's text into a path. For "@x.zip/d/" the slash is at 6, so mid(1, 5) gives
        // "x.zip" and the rest "d/" becomes a folder path inside it. A text with '@' must contain
        // a '/'.
        const auto toPath = [&tree](const QString& text) {
            if (!text.startsWith('@'))
                return Path(tree.path(text));
            const int slash = text.indexOf('/');
            const Path root = Path::archiveRoot(Path(tree.path("t/" + text.mid(1, slash - 1))));
            const QString inside = text.mid(slash + 1);
            // "@x.zip/" leaves nothing after the slash and means the archive root itself.
            return inside.isEmpty() ? root : root.child(RelativePath(inside.split('/', Qt::SkipEmptyParts),
                                                                     inside.endsWith('/')));
        };
        PathInfos items;
        for (const QString& text : std::as_const(selected)) {
            if (text.startsWith('@')) {
                const Path path = toPath(text);
                // Archived items are described by the archive's listing, since the file system
                // knows only the archive file.
                const CachedArchive listing = CoreObjects::archiveManager()->getOrLoadArchive(path.archiveRoot(), nullptr);
                items.append(listing.getPathInfo(path));
                // Stops a row that names an entry the archive does not hold, before it could pass
                // for a planning result.
                QVERIFY2(!items.constLast().isNull(), qPrintable(text));
            } else {
                items.append(FileSystem::getPathInfo(Path(tree.path(text))));
            }
        }
        Path targetPath;
        if (target.startsWith('@'))
            targetPath = toPath(target);
        else if (!target.isEmpty())
            targetPath = Path(tree.path(target) + '/');

        // The archives already exist here, so the hash also covers their contents.
        const QByteArray before = TempTree::treeHash(tree.root());
        // The task goes on past planning into preparation, because the row also checks the jobs.
        auto* task = new PlanningTask(type, sourceDir.isEmpty() ? Path() : toPath(sourceDir), items,
                                      type == Type::Rename ? QStringLiteral("dd") : QString(), targetPath, false,
                                      PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        // Conflicts are answered by overwriting, one by one where asked.
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
        runner.answerer().answerAlways(AbstractIssue::MultiConflict, Answers::goOn());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QVERIFY(task->prepared);
        QCOMPARE(describe(task->plan, tree.root()), expected);
        QCOMPARE(task->jobs, jobs);
        // A task that touches an archive cannot be paused.
        QVERIFY(!task->info().pauseAllowed);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // An archived item that the listing no longer holds is asked about like a
    // missing local item and never planned with a null source.
    void missingArchivedItemIsAsked()
    {
        TempTree tree;
        QVERIFY(makeTree(tree, {"src/a.txt", "src/b.txt", "t/", "out/"}));
        QVERIFY(makeArchive(tree.path("t/x.zip"), tree.path("src"), {"a.txt", "b.txt"}));
        const Path root = Path::archiveRoot(Path(tree.path("t/x.zip")));
        // Read before the removal below, so the selected items describe the archive's earlier
        // state.
        const CachedArchive listing = CoreObjects::archiveManager()->getOrLoadArchive(root, nullptr);
        PathInfos items{listing.getPathInfo(root.child("a.txt", false)), listing.getPathInfo(root.child("b.txt", false))};
        QVERIFY(!items.at(0).isNull());
        // The archive changes after the selection was made.
        QVERIFY(tree.makeFile("src/gone.txt"));
        QProcess remover;
        remover.setStandardOutputFile(QProcess::nullDevice());
        // "d" is the archiver's delete command and -bd turns off its progress display. Only a.txt
        // is removed; b.txt must still be planned.
        remover.start(SevenZipArchiver::defaultArchiverPath(), {"d", "-bd", tree.path("t/x.zip"), "a.txt"});
        // Also fails when the program could not be started, so the exit code is read only after a
        // real run.
        QVERIFY(remover.waitForFinished(60000));
        QCOMPARE(remover.exitCode(), 0);

        auto* task = new PlanningTask(Type::Copy, Path(), items, QString(), Path(tree.path("out") + '/'), false);
        TaskRunner runner(task);
        QStringList messages;
        runner.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* job = static_cast<JobIssue*>(issue);
            messages.append(job->message);
            job->result = JobIssue::Skip;
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // Exactly one question: b.txt is still in the archive and is planned without asking.
        QCOMPARE(messages, QStringList{"Item does not exist."});
        QCOMPARE(describe(task->plan, tree.root()), QStringList{"t/x.zip/b.txt -> out/b.txt"});
    }

    // A listing that fails (here a password nobody gives) is reported and
    // ends the task: nothing that looks like a finished extraction.
    void failedListingEndsTheTask_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("password not given") << false;
        QTest::newRow("corrupt archive") << true;
    }

    void failedListingEndsTheTask()
    {
        QFETCH(bool, corrupt);
        TempTree tree;
        QVERIFY(makeTree(tree, {"src/a.txt", "out/"}));
        if (corrupt)
            QVERIFY(tree.makeFile("x.7z", QByteArray("7z\xBC\xAF\x27\x1C garbage that is no archive")));
        else
            QVERIFY(makeArchive(tree.path("x.7z"), tree.path("src"), {"a.txt"}, {"-psecret", "-mhe=on"}));
        const QByteArray before = TempTree::treeHash(tree.root());

        auto* task = new PlanningTask(Type::Extract, Path::archiveRoot(Path(tree.path("x.7z"))), PathInfos(), QString(),
                                      Path(tree.path("out") + '/'), false, PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        // Aborting stands for a user who gives no password; the corrupt row is meant to end
        // through TaskFailed instead.
        runner.answerer().answerAlways(AbstractIssue::PasswordNeeded, Answers::abort());
        QStringList failures;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordFailure(&failures));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY(!task->prepared);
        QCOMPARE(task->jobs, QStringList());
        // The last status must still be Preparing, so the task never reported a later stage such
        // as a finished run.
        QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Preparing);
        // The number of failure messages is fixed only for the corrupt archive; the password row
        // does not check it.
        if (corrupt)
            QCOMPARE(failures.size(), 1);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // A folder that cannot be listed is asked without Retry; Skip all skips
    // the next one silently. The folders vanish after the top level was planned.
    void unlistableFoldersAreSkipped()
    {
        TempTree tree;
        // The three target folders exist already, so a folder conflict is raised, and that
        // question gives the test a moment to delete sources.
        QVERIFY(makeTree(tree, {"s/d1/a", "s/d2/b", "s/d3/c", "t/d1/", "t/d2/", "t/d3/"}));
        auto* task = new PlanningTask(Type::Copy, Path(), selection(absolutePaths(tree, {"s/d1", "s/d2", "s/d3"})),
                                      QString(), Path(tree.path("t") + '/'), false, PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        // Merge, and meanwhile two source folders disappear.
        runner.answerer().expect(AbstractIssue::DirConflict, [&](AbstractIssue*) {
            QDir(tree.path("s/d1")).removeRecursively();
            QDir(tree.path("s/d2")).removeRecursively();
            return Reply::Answered;
        });
        QList<bool> retryShown;
        QStringList messages;
        // Skip all is given at the first unreadable folder, d1, and must also cover d2.
        runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* job = static_cast<JobIssue*>(issue);
            retryShown.append(job->retryShown);
            // value(0) yields an empty pair when there are no details, so a missing detail shows
            // up as a failed comparison and not as an access past the end.
            messages.append(job->message + '|' + job->details.value(0).first);
            job->result = JobIssue::SkipAll;
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // The system's reason: a folder that went is no denied access.
        QCOMPARE(messages,
                 QStringList{"The folder cannot be read. No such file or directory.|" + Texts::get(Texts::Id::Folder)});
        // A single entry proves two things: one question for two folders, and no Retry offered.
        QCOMPARE(retryShown, QList<bool>{false});
        // Only d3 is planned item by item; the skipped folders go nowhere.
        QCOMPARE(describe(task->plan, tree.root()),
                 (QStringList{"s/d1 -> t/d1 [E] [S]", "s/d2 -> t/d2 [E] [S]", "s/d3 -> t/d3 [E]", "s/d3/c -> t/d3/c"}));
        // The skipped folders do not stop the task: the copy job is still set up for d3.
        QCOMPARE(task->jobs, QStringList{"copy"});
    }
};

// The .moc file has to be included here because the Q_OBJECT class is defined in a .cpp file; Qt
// Test finds the test functions through that meta-object.
OB_TEST_MAIN(TestTransferPlanning)
#include "tst_transferplanning.moc"
