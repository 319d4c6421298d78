/*
 * Tests the functions that turn a list of TransferInfo records into decisions before a transfer's
 * jobs run: which sources to delete, move or copy, how records are generated and grouped, and how
 * conflicts are put to the user. The selection tests work on invented paths below /s and /t and
 * need no disk. The conflict tests pass through runTask(), which runs the check as the preparation
 * of a ScriptedTask, since the check may raise an issue and wait for its answer. They then compare
 * the changed plan with a copy or with expected flags.
 */
#include "core/paths/filesystem.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferutils.h"

#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"

#include <QProcess>

#include <optional>

// Lets QTest hold whole plans in a data column, as movable_data() and movable() do.
Q_DECLARE_METATYPE(OB::TransferInfos)

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Script = std::function<void(IssueAnswerer&)>;

using OB::Test::dirPath;
using OB::Test::filePath;
using OB::Test::texts;

namespace {

// A transfer from /s/<rel> to /t/<rel>; a trailing '/' makes a folder.
TransferInfo transfer(const QString& rel, bool skip = false, bool existing = false)
{
    const bool isDir = rel.endsWith(QLatin1Char('/'));
    const QString name = isDir ? rel.chopped(1) : rel;
    TransferInfo info;
    // The folder flag is kept in the Path itself, so the name is passed without its trailing '/'
    // and the kind is given separately.
    const Path source = Path::fromString(QStringLiteral("/s/") + name, isDir);
    // Modes are octal: 040755 is a folder and 0100644 a regular file. Source files count 10 bytes
    // and folders 0.
    info.source = PathInfo(source, isDir ? 0 : 10, 100, isDir ? 040755 : 0100644);
    info.target = Path::fromString(QStringLiteral("/t/") + name, isDir);
    // The existing target is of the same kind as the source, so a folder here means a merge and
    // not a clash of kinds. Files get 7 bytes, unlike the 10 of the source, so a sum shows which
    // side was counted.
    if (existing)
        info.existingTarget = PathInfo(info.target, isDir ? 0 : 7, 100, isDir ? 040755 : 0100644);
    info.skip = skip;
    return info;
}

// Reduces a plan to its source paths in plan order, so that comparisons check the order as well.
// Folder paths print without a trailing '/', which is why expected lists say F and not F/.
QStringList sourceTexts(const TransferInfos& infos)
{
    QStringList result;
    for (const TransferInfo& info : infos)
        result << info.source.path.toString();
    return result;
}

QStringList prefixed(const QString& prefix, const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result << prefix + name;
    return result;
}

// The plan [F, F/a, F/b (skipped), G, G/c].
TransferInfos skippedInsidePlan()
{
    return {transfer(QStringLiteral("F/")), transfer(QStringLiteral("F/a")),
            transfer(QStringLiteral("F/b"), true), transfer(QStringLiteral("G/")), transfer(QStringLiteral("G/c"))};
}

// What is left of a task after runTask(): its outcome is copied here because the runner and the
// broadcast are gone when the caller looks at it.
struct TransferRun
{
    // Says that the task ended within the wait, not that it succeeded; a cancelled check also
    // leaves it true.
    bool finished = false;
    QList<qint32> issues;
    QStringList failures;
    bool pauseAllowed = true;
};

// Runs `prepare` as the preparation of a task; `afterwards` runs as its
// first job after the jobs that preparing added.
TransferRun runTask(const std::function<bool(AbstractTask&)>& prepare, const Script& script = {},
            const std::function<void()>& afterwards = {})
{
    // Declared before the runner, so it is destroyed after it and outlives the task's run.
    Broadcast broadcast;
    auto* task = new ScriptedTask(&broadcast);
    // The lambda refers to this function's arguments and locals. That works because runTask()
    // waits for the task before it returns.
    task->setPrepare([&](ScriptedTask& t) {
        const bool ok = prepare(t);
        // Added after prepare() has returned, which puts this step behind the jobs that prepare()
        // added.
        if (afterwards)
            t.addStep([&](ScriptedJob&) { afterwards(); });
        return ok;
    });
    TaskRunner runner(task);
    // The expected answers must be registered before start(), since the preparation may raise its
    // first issue at once.
    if (script)
        script(runner.answerer());
    runner.start();
    TransferRun run;
    // Waiting comes first: the issue list, the failures and the last info are complete only when
    // the task has ended.
    run.finished = runner.waitForFinished();
    run.issues = runner.answerer().raisedTypes();
    run.failures = runner.answerer().failures();
    run.pauseAllowed = runner.lastInfo().pauseAllowed;
    return run;
}

}

// QTest calls the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class TestTransferUtils : public QObject
{
    Q_OBJECT

private slots:
    void selectionsOfSkippedPlan()
    {
        // F/b is skipped, so F cannot be treated as a whole, while nothing in G is skipped. The
        // three selections below differ in how they deal with that.
        const TransferInfos plan = skippedInsidePlan();
        // F stays because F/b stays; G goes after its content.
        QCOMPARE(texts(TransferUtils::getSourcesToDelete(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("F/a"), QStringLiteral("G/c"), QStringLiteral("G")}));
        // G stands for itself and its content, so G/c is not listed. F cannot go as a whole
        // because F/b must stay, so F/a is listed alone.
        QCOMPARE(sourceTexts(TransferUtils::getActualMoveTransferInfos(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("F/a"), QStringLiteral("G")}));
        // F and G are left out because the plan has entries below them; handling F/a and G/c
        // covers them.
        QCOMPARE(sourceTexts(TransferUtils::getFilesAndEmptyDirs(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("F/a"), QStringLiteral("G/c")}));
    }

    void selectionsOfDeeperPlan()
    {
        // A skipped file two levels down keeps both folders above it; an empty
        // folder and a skipped folder with its content.
        const TransferInfos plan{transfer(QStringLiteral("A/")),       transfer(QStringLiteral("A/B/")),
                                 transfer(QStringLiteral("A/B/x"), true), transfer(QStringLiteral("A/B/y")),
                                 transfer(QStringLiteral("A/C/")),     transfer(QStringLiteral("A/C/z")),
                                 transfer(QStringLiteral("E/")),       transfer(QStringLiteral("S/"), true),
                                 transfer(QStringLiteral("S/q")),      transfer(QStringLiteral("f"))};
        // A/B/x keeps A/B and A, but not its neighbour A/B/y or the separate branch A/C. S/q stays
        // although its own skip flag is false, because the skipped S lies above it.
        QCOMPARE(texts(TransferUtils::getSourcesToDelete(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("A/B/y"), QStringLiteral("A/C/z"), QStringLiteral("A/C"),
                                                   QStringLiteral("E"), QStringLiteral("f")}));
        // A/C now stands for A/C/z. S is listed although it carries the skip flag, while S/q is
        // not, so membership in this list alone does not tell that an entry is unskipped.
        QCOMPARE(sourceTexts(TransferUtils::getActualMoveTransferInfos(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("A/B/y"), QStringLiteral("A/C"), QStringLiteral("E"),
                                                   QStringLiteral("S"), QStringLiteral("f")}));
        // E has nothing below it in the plan and therefore counts as an empty folder. S/q is left
        // out through its skipped parent.
        QCOMPARE(sourceTexts(TransferUtils::getFilesAndEmptyDirs(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("A/B/y"), QStringLiteral("A/C/z"), QStringLiteral("E"),
                                                   QStringLiteral("f")}));
    }

    void movable_data()
    {
        QTest::addColumn<TransferInfos>("plan");
        QTest::addColumn<QStringList>("movable");

        const QString m = QStringLiteral("M/");
        // An existing target makes M a merged folder. It cannot be moved in one go, so M and both
        // of its files are listed.
        QTest::newRow("merged folder, all movable")
            << TransferInfos{transfer(m, false, true), transfer(QStringLiteral("M/a")), transfer(QStringLiteral("M/b"))}
            << prefixed(QStringLiteral("/s/"), {QStringLiteral("M"), QStringLiteral("M/a"), QStringLiteral("M/b")});
        // The skipped M/b has to stay in M, so M itself drops out and only M/a can move.
        QTest::newRow("merged folder, one skipped")
            << TransferInfos{transfer(m, false, true), transfer(QStringLiteral("M/a")), transfer(QStringLiteral("M/b"), true)}
            << prefixed(QStringLiteral("/s/"), {QStringLiteral("M/a")});
        // The skip reaches upwards through two merged folders: M/N/x takes out both M/N and M, and
        // M/a is left.
        QTest::newRow("merged inside merged, skipped deep")
            << TransferInfos{transfer(m, false, true), transfer(QStringLiteral("M/N/"), false, true),
                             transfer(QStringLiteral("M/N/x"), true), transfer(QStringLiteral("M/a"))}
            << prefixed(QStringLiteral("/s/"), {QStringLiteral("M/a")});
        // D has no target in its way, so moving D takes D/a along and the file is not listed
        // again.
        QTest::newRow("folder onto a free target moves with its content")
            << TransferInfos{transfer(QStringLiteral("D/")), transfer(QStringLiteral("D/a")), transfer(QStringLiteral("f"))}
            << prefixed(QStringLiteral("/s/"), {QStringLiteral("D"), QStringLiteral("f")});
        QTest::newRow("skipped file") << TransferInfos{transfer(QStringLiteral("f"), true)} << QStringList();
    }

    void movable()
    {
        QFETCH(TransferInfos, plan);
        QFETCH(QStringList, movable);
        QCOMPARE(sourceTexts(TransferUtils::getMovableTransferInfos(plan)), movable);
    }

    // A group starts at the given index and runs on while entries share the source and target
    // folder of its first one. Entries below a folder of the group belong to it too.
    void groups()
    {
        TransferInfo x = transfer(QStringLiteral("x/"));
        TransferInfo x1 = transfer(QStringLiteral("x/1"));
        TransferInfo y = transfer(QStringLiteral("y"));
        const TransferInfos one{x, x1, y};
        // x/1 has /s/x as its parent, not /s, but does not break the group because x itself is in
        // it. So y is still reached and the size is 3.
        QCOMPARE(TransferUtils::getTransferInfoGroup(one, 0).size(), 3);

        TransferInfo r;
        r.source = PathInfo(filePath(QStringLiteral("/r/a")), 1, 1, 0100644);
        r.target = filePath(QStringLiteral("/t/a"));
        // r comes from /r and the others from /s, so the change of source folder splits the plan,
        // even though the targets are all below /t.
        const TransferInfos two{r, x, x1, y};
        QCOMPARE(sourceTexts(TransferUtils::getTransferInfoGroup(two, 0)), QStringList{QStringLiteral("/r/a")});
        QCOMPARE(sourceTexts(TransferUtils::getTransferInfoGroup(two, 1)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("x"), QStringLiteral("x/1"), QStringLiteral("y")}));

        // Same source folder, other target folder: a new group.
        TransferInfo elsewhere = transfer(QStringLiteral("z"));
        elsewhere.target = filePath(QStringLiteral("/u/z"));
        QCOMPARE(TransferUtils::getTransferInfoGroup(TransferInfos{y, elsewhere}, 0).size(), 1);
        QVERIFY(TransferUtils::getTransferInfoGroup(TransferInfos(), 0).isEmpty());
    }

    void plainSelections()
    {
        // b is both skipped and in conflict, so it must be missing from each selection below. c
        // has no existing target and is missing only from the conflicts.
        const TransferInfos plan{transfer(QStringLiteral("a"), false, true), transfer(QStringLiteral("b"), true, true),
                                 transfer(QStringLiteral("c")), transfer(QStringLiteral("d"), false, true)};
        QCOMPARE(texts(TransferUtils::getSources(plan)),
                 prefixed(QStringLiteral("/s/"), {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
        QCOMPARE(texts(TransferUtils::getTargets(plan)),
                 prefixed(QStringLiteral("/t/"), {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
        QCOMPARE(texts(TransferUtils::getConflicts(plan)),
                 prefixed(QStringLiteral("/t/"), {QStringLiteral("a"), QStringLiteral("d")}));
        // a and d count 7 bytes each, the size of the existing targets; the 10-byte sources would
        // give 20.
        QCOMPARE(TransferUtils::getConflictsSize(plan), 14);
        QVERIFY(TransferUtils::getSources(TransferInfos()).isEmpty());
    }

    void generate()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/D/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("src/D/E/b"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("src/f"), "x"));
        // Only D and D/a exist on the target side, so the results for D/E and D/E/b must have a
        // null existingTarget.
        QVERIFY(tree.makeFile(QStringLiteral("dst/D/a"), "old"));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        const Path dst = dirPath(tree.path(QStringLiteral("dst")));
        // A folder stands directly before its content. The generator relies on this order to find
        // where the content of the first item ends.
        const PathInfos items{FileSystem::getPathInfo(dirPath(tree.path(QStringLiteral("src/D")))),
                              FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("src/D/a")))),
                              FileSystem::getPathInfo(dirPath(tree.path(QStringLiteral("src/D/E")))),
                              FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("src/D/E/b")))),
                              FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("src/f"))))};
        TransferInfos out;
        // Passed by reference: a call starts at this item and leaves the index at the first one it
        // did not use.
        int index = 0;
        TransferUtils::generateTransferInfos(src, dst, items, true, index, out);
        // One call takes the first item and everything below it.
        QCOMPARE(index, 4);
        QCOMPARE(out.size(), 4);
        QCOMPARE(out.at(0).target, dirPath(tree.path(QStringLiteral("dst/D"))));
        QCOMPARE(out.at(3).target, filePath(tree.path(QStringLiteral("dst/D/E/b"))));
        QVERIFY(!out.at(0).existingTarget.isNull());
        // The 3 bytes of "old" in the target, not the 1 byte of the source.
        QCOMPARE(out.at(1).existingTarget.size, 3);
        QVERIFY(out.at(2).existingTarget.isNull());
        QVERIFY(out.at(3).existingTarget.isNull());
        // Continues with the same index and the same list: item 4 is src/f, its record is appended
        // behind the first four, and index 5 equals the number of items, where a loop over them
        // would stop.
        TransferUtils::generateTransferInfos(src, dst, items, false, index, out);
        QCOMPARE(index, 5);
        QCOMPARE(out.last().target, filePath(tree.path(QStringLiteral("dst/f"))));
    }

    void dirConflictsMergedAutomatically()
    {
        CoreObjects core(nullptr);
        CorePreferences::autoMergeDirs.setValue(true);
        TransferInfos plan{transfer(QStringLiteral("D/"), false, true)};
        const TransferInfos before = plan;
        bool result = false;
        const TransferRun run = runTask([&](AbstractTask& task) { return result = TransferUtils::checkDirConflicts(&task, plan); });
        // Reset before the first check, because a failing QVERIFY returns at once and would leave
        // the preference switched on.
        CorePreferences::autoMergeDirs.setValue(false);
        QVERIFY(run.finished);
        QVERIFY(result);
        QVERIFY(run.issues.isEmpty());
        // Merging is expressed by leaving the record alone: the existing target stays set and no
        // flag is needed.
        QCOMPARE(plan.at(0).existingTarget, before.at(0).existingTarget);
    }

    // One question for all folder conflicts; files and skipped ones do not count.
    void dirConflictAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("merge") << int(DirConflictIssue::Merge);
        QTest::newRow("rename") << int(DirConflictIssue::Rename);
        QTest::newRow("skip") << int(DirConflictIssue::Skip);
        // 7 gets no case of its own in the switch of the test, so it is held to the same result as
        // Merge: the plan stays as it was.
        QTest::newRow("unknown") << 7;
    }

    void dirConflictAnswers()
    {
        QFETCH(int, answer);
        TempTree tree;
        // Only the target folders are made on disk. The sources exist just as records, since the
        // check is about what is in the way.
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            QVERIFY(tree.makeDir(QStringLiteral("dst/") + name));
        TransferInfos plan;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            TransferInfo info;
            info.source = PathInfo(dirPath(tree.path(QStringLiteral("src/") + name)), 0, 1, 040755);
            info.target = dirPath(tree.path(QStringLiteral("dst/") + name));
            info.existingTarget = FileSystem::getPathInfo(info.target);
            plan << info;
        }
        // These two have existing targets as well, but one is a file and the other is skipped.
        // That is why dirCount must be 3 and not 5.
        plan << transfer(QStringLiteral("file"), false, true) << transfer(QStringLiteral("S/"), true, true);
        const TransferInfos before = plan;

        int dirCount = 0;
        const TransferRun run = runTask([&](AbstractTask& task) { return TransferUtils::checkDirConflicts(&task, plan); },
                                [&](IssueAnswerer& answerer) {
                                    answerer.expect(AbstractIssue::DirConflict, [&](AbstractIssue* issue) {
                                        auto* question = static_cast<DirConflictIssue*>(issue);
                                        dirCount = question->dirCount;
                                        question->solution = answer;
                                        return Reply::Answered;
                                    });
                                });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(dirCount, 3);
        for (int i = 0; i < 3; ++i) {
            const TransferInfo& info = plan.at(i);
            switch (answer) {
            // A renamed folder gets a new name beside the old one during the check, and its
            // existingTarget is cleared because nothing is in the way any more.
            case DirConflictIssue::Rename:
                QVERIFY(info.existingTarget.isNull());
                QCOMPARE(info.target.parent(), before.at(i).target.parent());
                QVERIFY(info.target != before.at(i).target);
                QVERIFY(!info.skip);
                break;
            // Skipping sets the flag and nothing else; the target path is kept.
            case DirConflictIssue::Skip:
                QVERIFY(info.skip);
                QCOMPARE(info.target, before.at(i).target);
                break;
            default:
                QVERIFY(!info.skip);
                QCOMPARE(info.target, before.at(i).target);
                QCOMPARE(info.existingTarget, before.at(i).existingTarget);
            }
        }
        // The file conflict at index 3 must come through unchanged, whatever was answered for the
        // folders.
        QCOMPARE(plan.at(3).target, before.at(3).target);
        QVERIFY(!plan.at(3).skip);
        // Nothing was deleted.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("dst"))),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }

    // Replacing only marks the folders: the jobs put each new folder in place
    // complete before the old one goes. Nothing is deleted while planning and
    // no job is added, also for folders inside an archive.
    void dirConflictReplace_data()
    {
        QTest::addColumn<bool>("inArchive");
        QTest::newRow("local folders") << false;
        QTest::newRow("folders inside an archive") << true;
    }

    void dirConflictReplace()
    {
        QFETCH(bool, inArchive);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("dst/A/old"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/B/sub/old"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/keep"), "x"));
        Path targetDir = dirPath(tree.path(QStringLiteral("dst")));
        // Packs the same three entries into dst.zip with the external 7z program, which must be
        // found on the PATH. The target folder then becomes the root inside that archive.
        if (inArchive) {
            QProcess sevenZip;
            sevenZip.setWorkingDirectory(tree.path(QStringLiteral("dst")));
            sevenZip.start(QStringLiteral("7z"), {QStringLiteral("a"), tree.path(QStringLiteral("dst.zip")),
                                                  QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("keep")});
            QVERIFY(sevenZip.waitForFinished(60000));
            QCOMPARE(sevenZip.exitCode(), 0);
            targetDir = Path::archiveRoot(filePath(tree.path(QStringLiteral("dst.zip"))));
        }
        // Taken after the archive has been made, because the archive lies in the tree and would
        // otherwise show up as a change.
        const QByteArray before = TempTree::treeHash(tree.root());
        TransferInfos plan;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
            TransferInfo info;
            info.source = PathInfo(dirPath(tree.path(QStringLiteral("src/") + name)), 0, 1, 040755);
            info.target = targetDir.childDir(name);
            // Written by hand and not read from disk, so the local and the archive row use the
            // same kind of record.
            info.existingTarget = PathInfo(info.target, 0, 0, 040755);
            plan << info;
        }
        // Starts at -1, so that 0 proves the lambda has run and counted no jobs.
        int jobs = -1;
        const TransferRun run = runTask(
            [&](AbstractTask& task) {
                const bool ok = TransferUtils::checkDirConflicts(&task, plan);
                // Counted inside the preparation, directly after the check, so that jobs the check
                // had added would still be there.
                jobs = task.jobCount();
                return ok;
            },
            [](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
            });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(jobs, 0);
        for (const TransferInfo& info : std::as_const(plan)) {
            // Replace differs from Merge by this flag: the existing target stays recorded, but
            // with overwrite set isMergedDir() no longer treats the folder as merged.
            QVERIFY(info.overwrite);
            QVERIFY(!info.skip);
            QCOMPARE(info.existingTarget.path, info.target);
            QVERIFY(!TransferUtils::isMergedDir(info));
        }
        QVERIFY(run.pauseAllowed);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    void dirConflictCancelled()
    {
        TransferInfos plan{transfer(QStringLiteral("D/"), false, true)};
        // Starts as true, so only a check that returns false can pass.
        bool result = true;
        const TransferRun run = runTask([&](AbstractTask& task) { return result = TransferUtils::checkDirConflicts(&task, plan); },
                                [](IssueAnswerer& answerer) { answerer.expect(AbstractIssue::DirConflict, Answers::abort()); });
        QVERIFY(run.finished);
        QVERIFY(!result);
    }

    void noConflictsAskNothing()
    {
        // A file onto a folder and a folder onto a file are left to the jobs.
        TransferInfo fileOntoDir = transfer(QStringLiteral("f"));
        // The source is a file but the existing target a folder. This mixed kind is neither a
        // folder conflict nor a file conflict, so no question may be raised for it.
        fileOntoDir.existingTarget = PathInfo(dirPath(QStringLiteral("/t/f")), 0, 1, 040755);
        TransferInfo dirOntoFile = transfer(QStringLiteral("D/"));
        dirOntoFile.existingTarget = PathInfo(filePath(QStringLiteral("/t/D")), 1, 1, 0100644);
        TransferInfos plan{fileOntoDir, dirOntoFile, transfer(QStringLiteral("free"))};
        TransferInfos empty;
        const TransferRun run = runTask([&](AbstractTask& task) {
            // Each check runs only if the ones before it returned true. The empty plan goes
            // through all three checks, which must cope with having nothing to look at.
            return TransferUtils::checkDirConflicts(&task, plan) && TransferUtils::checkFileConflicts(&task, plan)
                && TransferUtils::checkDirConflicts(&task, empty) && TransferUtils::checkFileConflicts(&task, empty)
                && TransferUtils::checkCompressSymlinks(&task, empty);
        });
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
    }

    void singleFileConflict()
    {
        // Only a counts: b has a free target and c is skipped. One conflict leads to a
        // SingleConflict issue, and with nothing else to apply the answer to, allowApplyToAll must
        // be false.
        TransferInfos plan{transfer(QStringLiteral("a"), false, true), transfer(QStringLiteral("b")),
                           transfer(QStringLiteral("c"), true, true)};
        bool allowApplyToAll = true;
        const TransferRun run = runTask([&](AbstractTask& task) { return TransferUtils::checkFileConflicts(&task, plan); },
                                [&](IssueAnswerer& answerer) {
                                    answerer.expect(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                                        allowApplyToAll = static_cast<SingleConflictIssue*>(issue)->allowApplyToAll;
                                        // The ready-made answer is called from here so that the
                                        // field can be read from the issue first.
                                        return Answers::singleConflict(Solution::Rename)(issue);
                                    });
                                });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QVERIFY(!allowApplyToAll);
        // A file conflict answered with Rename sets this flag in the record, whereas a folder gets
        // its new target path during the check.
        QVERIFY(plan.at(0).rename);
        QVERIFY(!plan.at(1).rename && !plan.at(2).rename);
    }

    void multipleFileConflicts()
    {
        TransferInfos plan{transfer(QStringLiteral("a"), false, true), transfer(QStringLiteral("b")),
                           transfer(QStringLiteral("c"), false, true)};
        int seenSize = 0;
        const TransferRun run = runTask([&](AbstractTask& task) { return TransferUtils::checkFileConflicts(&task, plan); },
                                [&](IssueAnswerer& answerer) {
                                    answerer.expect(AbstractIssue::MultiConflict, [&](AbstractIssue* issue) {
                                        auto* question = static_cast<MultiConflictIssue*>(issue);
                                        // The issue carries the whole plan, including b, which has
                                        // no conflict. The indices 0 and 2 used below are
                                        // therefore the same as in the plan.
                                        seenSize = int(question->infos.size());
                                        question->infos[0].overwrite = true;
                                        question->infos[2].skip = true;
                                        return Reply::Answered;
                                    });
                                });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(seenSize, 3);
        QVERIFY(plan.at(0).overwrite);
        QVERIFY(plan.at(2).skip);
    }

    void multipleFileConflictsCancelled()
    {
        TransferInfos plan{transfer(QStringLiteral("a"), false, true), transfer(QStringLiteral("c"), false, true)};
        bool result = true;
        const TransferRun run = runTask(
            [&](AbstractTask& task) { return result = TransferUtils::checkFileConflicts(&task, plan); },
            [](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::MultiConflict, [](AbstractIssue* issue) {
                    // Changes the issue's records and then aborts. The change must not reach the
                    // plan, so answers are taken over only when the issue was really answered.
                    static_cast<MultiConflictIssue*>(issue)->infos[0].skip = true;
                    return Reply::Abort;
                });
            });
        QVERIFY(run.finished);
        QVERIFY(!result);
        QVERIFY(!plan.at(0).skip);
    }

    // Only links with an absolute target are refused for an archive.
    void compressSymlinks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void compressSymlinks()
    {
        QFETCH(bool, yes);
        TempTree tree;
        QVERIFY(tree.makeSymlink(QStringLiteral("D/abs"), QStringLiteral("/usr/lib")));
        // A relative link is accepted even though it leads out of D and its target does not exist
        // here; only the form of the target path decides.
        QVERIFY(tree.makeSymlink(QStringLiteral("D/rel"), QStringLiteral("../x")));
        QVERIFY(tree.makeFile(QStringLiteral("D/f"), "x"));
        TransferInfos plan;
        for (const QString& name : {QStringLiteral("D/abs"), QStringLiteral("D/f"), QStringLiteral("D/rel")}) {
            TransferInfo info;
            info.source = FileSystem::getPathInfo(filePath(tree.path(name)));
            // The archive path is only a name: nothing creates it, and the check looks at the
            // sources.
            info.target = Path::archiveRoot(filePath(QStringLiteral("/x/a.7z"))).childFile(name);
            plan << info;
        }
        // Makes sure that the record describes the link and not the folder it points to; otherwise
        // the check would have nothing to find.
        QVERIFY(plan.at(0).source.isSymLink());
        QString question;
        // Starts as the opposite of the expected value, so the comparison fails if the check never
        // assigns it.
        bool result = !yes;
        const TransferRun run = runTask(
            [&](AbstractTask& task) {
                result = TransferUtils::checkCompressSymlinks(&task, plan);
                // The answer is kept in result and the preparation succeeds in both rows, so a no
                // does not affect how the task ends.
                return true;
            },
            [&](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::YesNoQuestion, [&](AbstractIssue* issue) {
                    question = static_cast<YesNoQuestionIssue*>(issue)->question;
                    return yes ? Answers::yes()(issue) : Answers::no()(issue);
                });
            });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(result, yes);
        // The text must list the absolute link alone, by its native source path; D/rel and D/f are
        // not mentioned.
        QCOMPARE(question, QStringLiteral("Ombrix currently does not support compression of symlinks with absolute "
                                          "target path. The following symlink(s) will be skipped:\n\n")
                               + plan.at(0).source.path.toNativePath() + QStringLiteral("\n\nDo you want to continue?"));
        // Holds in both rows: the link is marked as skipped even when the user answers no, so a
        // caller has to stop on the returned false and not on the flags.
        QVERIFY(plan.at(0).skip);
        QVERIFY(!plan.at(1).skip);
        QVERIFY(!plan.at(2).skip);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
OB_TEST_MAIN(TestTransferUtils)
#include "tst_transferutils.moc"
