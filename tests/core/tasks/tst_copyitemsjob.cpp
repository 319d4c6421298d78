/*
 * Runs CopyItemsJob on real files in temporary trees and on small mounted volumes, then checks
 * what is on disk, what was reported as removed and which target the task names as copied. A test
 * builds its source and target, turns them into TransferInfos with plan(), and hands them to
 * JobRun through copyJob(); the weight test creates the job directly and never runs it. Questions
 * the job is expected to raise get their answers scripted on run.answerer() before run() is
 * called. Small or read-only volumes provoke failures, and those tests are skipped where no volume
 * can be mounted. One CoreObjects instance serves the whole class.
 */
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/services/corepreferences.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/copyitemsjob.h"
#include "core/tasks/coreobjects.h"

#include "jobtesting.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

namespace {

// The lambda captures by value, so it holds its own copy of the list and stays usable after the
// caller's infos change or go away. The task is not known yet at this point; JobRun supplies it
// when it makes the job.
JobRun::MakeJob copyJob(const TransferInfos& infos, bool deleteSource = false)
{
    return [=](AbstractTask* task) { return new CopyItemsJob(task, infos, deleteSource); };
}

QByteArray bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

}

class TestCopyItemsJob : public QObject
{
    Q_OBJECT

private:
    // Created once before the first test and deleted after the last one, so state kept in the core
    // services carries over from one test to the next.
    CoreObjects* m_core = nullptr;

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // One unit per byte plus one item's handling, twice that when moving;
    // skipped entries weigh nothing.
    void weights_data()
    {
        QTest::addColumn<bool>("deleteSource");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // The three entries are a file of 1000 bytes, a skipped file of 3000 bytes and an empty
    // folder. Two entries count, so a copy weighs 2 * base + 1000 and a move 4 * base + 1000:
    // moving doubles the handling part but not the bytes.
    void weights()
    {
        QFETCH(bool, deleteSource);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), bytes(1000, 'a'));
        tree.makeFile(QStringLiteral("s/b"), bytes(3000, 'b'));
        tree.makeDir(QStringLiteral("s/d"));
        TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")},
                                   tree.path(QStringLiteral("t")));
        // Were the skipped entry still counted, the weight would be too high by 3000 plus one
        // perItem.
        infos[1].skip = true;
        ScriptedTask task;
        CopyItemsJob job(&task, infos, deleteSource);
        const qint64 perItem = AbstractJob::baseWeight() * (deleteSource ? 2 : 1);
        QCOMPARE(job.weight(), 2 * perItem + 1000);
    }

    // Progress moves with the bytes inside a big file and ends at the job's weight.
    void byteProgress()
    {
        TempTree tree;
        QVERIFY(tree.makeSparseFile(QStringLiteral("s/big"), 10 * 1024 * 1024));
        tree.makeFile(QStringLiteral("s/small"), "x");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("big"), QStringLiteral("small")},
                                         tree.path(QStringLiteral("t")));
        // The target folder has to be in place before the job runs; the other tests that run a job
        // see to this as well.
        QVERIFY(QDir().mkpath(tree.path(QStringLiteral("t"))));
        JobRun run(copyJob(infos));
        QVERIFY(run.run());
        const QList<double> percents = run.percents();
        // Equal neighbours pass this check, so a percentage may be reported twice, but it may not
        // go backwards.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // At least one report has to lie strictly between 5 and 95, so a job that jumps from the
        // start straight to the end fails. An empty list fails here too, which keeps the call to
        // last() below valid.
        QVERIFY(std::any_of(percents.begin(), percents.end(), [](double p) { return p > 5 && p < 95; }));
        QCOMPARE(percents.last(), 100.0);
        QCOMPARE(QFileInfo(tree.path(QStringLiteral("t/big"))).size(), 10 * 1024 * 1024);
        // Two items were copied, and the first in plan order is the one reported.
        QCOMPARE(run.task()->successfullTarget(), Path::fromString(tree.path(QStringLiteral("t/big"))));
    }

    // Folders, files, links and awkward names arrive as they were; links keep
    // their text and are never entered.
    void copiesTree()
    {
        TempTree from;
        TempTree to;
        const QStringList names = from.makeMixedTree();
        // Taken before the run and compared again at the end, because a plain copy must leave the
        // source tree untouched.
        const QByteArray before = TempTree::treeHash(from.root());
        const TransferInfos infos = plan(from.root(), names, to.root());
        JobRun run(copyJob(infos));
        QVERIFY(run.run());
        for (const QString& name : names) {
            QVERIFY2(to.exists(name), qPrintable(name));
            const PathInfo a = infoOf(from.path(name));
            const PathInfo b = infoOf(to.path(name));
            // Compared before the branch is chosen from the source entry, so a link that arrives
            // as a file or folder fails here and is not mistaken for a good copy.
            QCOMPARE(b.isSymLink(), a.isSymLink());
            // Links are compared by their text and files by their content. Folders are compared by
            // the names of their direct entries, one level deep.
            if (a.isSymLink())
                QCOMPARE(FileSystem::linkTarget(b), FileSystem::linkTarget(a));
            else if (a.isRealFile())
                QCOMPARE(to.read(name), from.read(name));
            else
                QCOMPARE(TempTree::entryNames(to.path(name)), TempTree::entryNames(from.path(name)));
        }
        QCOMPARE(TempTree::treeHash(from.root()), before);
        QVERIFY(run.removed.isEmpty());
    }

    // A file onto an existing file: planned overwrite, or the answer to the
    // question that the conflict raises when the job meets it.
    void conflicts_data()
    {
        QTest::addColumn<bool>("plannedOverwrite");
        QTest::addColumn<int>("answer");  // 0: none asked
        QTest::addColumn<QByteArray>("expectedTarget");
        QTest::addColumn<bool>("cloned");

        // With answer 0 no reply is scripted and the callback below is not installed, so
        // sawExisting has to stay false in this row.
        QTest::newRow("planned overwrite") << true << 0 << QByteArray("new") << false;
        QTest::newRow("overwrite") << false << int(Solution::Overwrite) << QByteArray("new") << false;
        QTest::newRow("skip") << false << int(Solution::Skip) << QByteArray("old") << false;
        // The old file keeps its name and content, and the new content lands beside it under the
        // cloned name.
        QTest::newRow("auto-rename") << false << int(Solution::Rename) << QByteArray("old") << true;
    }

    void conflicts()
    {
        QFETCH(bool, plannedOverwrite);
        QFETCH(int, answer);
        QFETCH(QByteArray, expectedTarget);
        QFETCH(bool, cloned);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a.txt"), "new");
        tree.makeFile(QStringLiteral("t/a.txt"), "old");
        TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a.txt")}, tree.path(QStringLiteral("t")));
        infos[0].overwrite = plannedOverwrite;
        // Worked out before the run, while t holds nothing but the old a.txt. The auto-rename row
        // expects the job to arrive at this same name, and the other rows expect no file there.
        const Path clone = ClonedPaths::getClonedPath(infos[0].target);
        JobRun run(copyJob(infos));
        // Set inside the answer callback, so it proves two things at once: the question was
        // raised, and it carried information about the file already at the target.
        bool sawExisting = false;
        if (answer != 0) {
            run.answerer().expect(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                auto* conflict = static_cast<SingleConflictIssue*>(issue);
                sawExisting = !conflict->info.existingTarget.isNull();
                // The data table carries the solution as an int so that 0 can stand for no
                // question; here it is turned back into the flag.
                conflict->solution = Solution::Flag(answer);
                return Reply::Answered;
            });
        }
        QVERIFY(run.run());
        QCOMPARE(sawExisting, answer != 0);
        QCOMPARE(tree.read(QStringLiteral("t/a.txt")), expectedTarget);
        QCOMPARE(QFile::exists(clone.toString()), cloned);
        if (cloned)
            QCOMPARE(tree.read(QStringLiteral("t/") + clone.name()), QByteArray("new"));
        // Skipping is the one row in which nothing was written, so there is no target to name. The
        // renamed copy does count as a target.
        QCOMPARE(run.task()->successfullTarget().isNull(), answer == int(Solution::Skip));
        // Two entries when renamed, the old file and its clone, and one otherwise. A temporary
        // file left behind by the job would raise the count.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))).size(), cloned ? 2 : 1);
    }

    // "Overwrite" never deletes the old file first: when the new one cannot
    // be completed (the volume is full), the old one is still there.
    void failedOverwriteKeepsTarget()
    {
        // The source is 1 MiB and the volume 256 KiB, so the copy is bound to run out of space
        // whatever the file system itself takes up.
        SmallVolume volume(256 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), bytes(1024 * 1024, 'n'));
        QFile old(volume.path(QStringLiteral("a")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Closed before the run so that the old content is written out; the same QFile object is
        // opened again afterwards to read what the job left.
        old.close();
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a")}, volume.root());
        // Run as a move, so the test also covers the source: a copy that failed must not lead to
        // the source being deleted.
        JobRun run(copyJob(infos, true));
        // Two questions are expected here: the conflict with the old file, answered with
        // Overwrite, and then the failed copy, answered with Skip.
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
        run.answerer().expect(AbstractIssue::Job, Answers::job(JobIssue::Skip));
        QVERIFY(run.run());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // The old file is the sole entry, so no partial copy under a temporary name has stayed on
        // the full volume.
        QCOMPARE(TempTree::entryNames(volume.root()), QStringList{QStringLiteral("a")});
        QCOMPARE(QFileInfo(tree.path(QStringLiteral("s/a"))).size(), 1024 * 1024);
        QVERIFY(run.removed.isEmpty());
    }

    // A file onto an existing folder: "Overwrite" puts the file in the
    // folder's place; the folder goes only once the file is there.
    void fileReplacesFolder()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/x"), "file");
        tree.makeFile(QStringLiteral("t/x/inner"), "kept until replaced");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("x")}, tree.path(QStringLiteral("t")));
        JobRun run(copyJob(infos));
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/x")), QByteArray("file"));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("x")});
        // This is a copy and not a move, so the path in run.removed stands for the replaced folder
        // at the target and not for a source.
        QVERIFY(run.removed.contains(Path::fromString(tree.path(QStringLiteral("t/x")))));
    }

    // A folder onto an existing file: "Overwrite" fills the folder under a
    // temporary name; the file goes only once the folder is complete, and a
    // cancelled copy leaves the file as it was. Were the run to end abruptly
    // while the folder is filled, the next start would remove it.
    void folderReplacesFile_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("complete") << false;
        QTest::newRow("cancelled on a failing item") << true;
    }

    void folderReplacesFile()
    {
        QFETCH(bool, cancelled);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/x/a"), "a");
        // The pipe is the item that fails: the job raises a question about it, which gives the
        // test a moment to look at the half-finished state and then cancel.
        if (cancelled)
            QVERIFY(tree.makeFifo(QStringLiteral("s/x/b-pipe")));
        tree.makeFile(QStringLiteral("t/x"), "old file");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("x")}, tree.path(QStringLiteral("t")));
        JobRun run(copyJob(infos));
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Overwrite));
        // Both are filled inside the callback, while the job waits for its answer, and are checked
        // after the run has ended.
        QStringList beside;
        LeftoverJournal::Outcome atTheQuestion;
        if (cancelled) {
            run.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                beside = TempTree::entryNames(tree.path(QStringLiteral("t")));
                // Stands in for the next start after an abrupt end: the journal is cleaned up
                // while the job is still in the middle of its work. The cancelled job must then
                // cope with its temporary folder being gone already.
                atTheQuestion = LeftoverJournal::cleanUp(CorePreferences::runDir());
                // The helper returns a callable, which is applied to the issue at hand so that the
                // callback can look around first and still answer in the usual way.
                return Answers::job(JobIssue::CancelTask)(issue);
            });
        }
        // The result is not checked because the two rows end differently, one complete and one
        // cancelled. The checks below tell them apart.
        run.run();
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("x")});
        if (cancelled) {
            QCOMPARE(tree.read(QStringLiteral("t/x")), QByteArray("old file"));
            QVERIFY(run.removed.isEmpty());
            // The two entries are the old file x and the folder being filled beside it.
            QCOMPARE(beside.size(), 2);
            // The temporary folder is expected to be the first of the two names, so this check
            // relies on its name being listed before "x". The clean-up must have removed that
            // folder and nothing else.
            QCOMPARE(atTheQuestion.removed, QStringList{tree.path(QStringLiteral("t/")) + beside.first()});
            QVERIFY(atTheQuestion.left.isEmpty());
        } else {
            QCOMPARE(tree.read(QStringLiteral("t/x/a")), QByteArray("a"));
            // The old file at t/x is reported as removed although the source is kept, because the
            // new folder took its place.
            QVERIFY(run.removed.contains(Path::fromString(tree.path(QStringLiteral("t/x")), true)));
        }
    }

    // Copying into an existing folder merges; the existing items stay.
    void mergesIntoExistingFolder()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "a");
        tree.makeFile(QStringLiteral("s/d/sub/b"), "b");
        tree.makeFile(QStringLiteral("t/d/z"), "z");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d")}, tree.path(QStringLiteral("t")));
        // No answers are scripted: a folder meeting a real folder is expected to merge without a
        // question, unlike the conflicts in the tests around it.
        JobRun run(copyJob(infos));
        QVERIFY(run.run());
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/d"))),
                 (QStringList{QStringLiteral("a"), QStringLiteral("sub"), QStringLiteral("z")}));
        QCOMPARE(tree.read(QStringLiteral("t/d/sub/b")), QByteArray("b"));
        QCOMPARE(tree.read(QStringLiteral("t/d/z")), QByteArray("z"));
    }

    // A link to a folder where a folder is to go is not merged into: the
    // folder it points to is never written.
    void folderOntoLinkIsNotFollowed()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "a");
        tree.makeFile(QStringLiteral("elsewhere/keep"), "keep");
        tree.makeDir(QStringLiteral("t"));
        tree.makeSymlink(QStringLiteral("t/d"), tree.path(QStringLiteral("elsewhere")));
        // A hash of the whole folder shows any write through the link, be it an added, changed or
        // deleted entry.
        const QByteArray before = TempTree::treeHash(tree.path(QStringLiteral("elsewhere")));
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d")}, tree.path(QStringLiteral("t")));
        JobRun run(copyJob(infos));
        // That this question is raised is part of the test: the link leads to a folder, yet it
        // must count as a conflict and not as a folder to merge into.
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Rename));
        QVERIFY(run.run());
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("elsewhere"))), before);
        QVERIFY(QFileInfo(tree.path(QStringLiteral("t/d"))).isSymLink());
        // The renamed folder holds the contents.
        const QStringList names = TempTree::entryNames(tree.path(QStringLiteral("t")));
        QCOMPARE(names.size(), 2);
        // The name given to the renamed folder is not fixed here. One of the two entries has to be
        // the link "d", so the other is the new folder.
        const QString clone = names.at(0) == QStringLiteral("d") ? names.at(1) : names.at(0);
        QCOMPARE(tree.read(QStringLiteral("t/") + clone + QStringLiteral("/a")), QByteArray("a"));
    }

    // A move across drives: each file is deleted once its copy is complete;
    // a file that does not fit stays at the source, whole, with its folder.
    void moveAcrossDrivesKeepsWhatDidNotFit()
    {
        // The volume is a file system of its own, so moving there takes a copy followed by a
        // deletion. Of the files below, huge with its 1 MiB exceeds the 256 KiB, while the others
        // together need about 11 KiB.
        SmallVolume volume(256 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/fits"), bytes(10 * 1024, 'f'));
        tree.makeFile(QStringLiteral("s/d/huge"), bytes(1024 * 1024, 'h'));
        // A line break is legal in a Unix file name, so such a file must be moved like any other.
        // Its content is two bytes long, which is the size checked at the target.
        tree.makeFile(QStringLiteral("s/d/line\nbreak"), "nl");
        tree.makeFile(QStringLiteral("s/d/z-last"), bytes(1024, 'z'));
        const QByteArray hugeBefore = tree.read(QStringLiteral("s/d/huge"));
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d")}, volume.root());
        JobRun run(copyJob(infos, true));
        QString message;
        run.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* job = static_cast<JobIssue*>(issue);
            message = job->message;
            job->result = JobIssue::Skip;
            return Reply::Answered;
        });
        QVERIFY(run.run());
        // Just the beginning is compared, since a reason may follow. The message is passed on so
        // that a failure shows its full text.
        QVERIFY2(message.startsWith(QStringLiteral("File cannot be copied.")), qPrintable(message));
        // Moved: gone from the source, complete at the target.
        QVERIFY(!tree.exists(QStringLiteral("s/d/fits")));
        QVERIFY(!tree.exists(QStringLiteral("s/d/line\nbreak")));
        // This file must arrive even though huge failed: skipping one item does not end the move
        // of its folder.
        QVERIFY(!tree.exists(QStringLiteral("s/d/z-last")));
        QCOMPARE(QFileInfo(volume.path(QStringLiteral("d/fits"))).size(), 10 * 1024);
        QCOMPARE(QFileInfo(volume.path(QStringLiteral("d/line\nbreak"))).size(), 2);
        // Not moved: the source is as it was, its folder stays, nothing partial remains.
        QCOMPARE(tree.read(QStringLiteral("s/d/huge")), hugeBefore);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("s/d"))), QStringList{QStringLiteral("huge")});
        QVERIFY(!QFile::exists(volume.path(QStringLiteral("d/huge"))));
        QCOMPARE(TempTree::entryNames(volume.path(QStringLiteral("d"))),
                 (QStringList{QStringLiteral("fits"), QStringLiteral("line\nbreak"), QStringLiteral("z-last")}));
        QVERIFY(run.removed.contains(Path::fromString(tree.path(QStringLiteral("s/d/fits")))));
        // The source folder still holds huge, so it may not be reported as removed. A listener
        // would otherwise drop a folder that still exists.
        QVERIFY(!run.removed.contains(Path::fromString(tree.path(QStringLiteral("s/d")), true)));
    }

    // Skip all silences later copy failures of the task.
    void skipAllSilencesLaterFailures()
    {
        SmallVolume volume(64 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        // At 200 KiB, either file alone is too big for the 64 KiB volume, so both copies fail on
        // their own account.
        tree.makeFile(QStringLiteral("s/a"), bytes(200 * 1024, 'a'));
        tree.makeFile(QStringLiteral("s/b"), bytes(200 * 1024, 'b'));
        const QByteArray before = TempTree::treeHash(tree.path(QStringLiteral("s")));
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b")}, volume.root());
        JobRun run(copyJob(infos, true));
        // A single answer is scripted for two failures, and the list of raised types below must
        // hold exactly one entry. A second question would make that comparison fail.
        run.answerer().expect(AbstractIssue::Job, Answers::job(JobIssue::SkipAll));
        QVERIFY(run.run());
        QCOMPARE(run.answerer().raisedTypes(), QList<qint32>{AbstractIssue::Job});
        // The job is a move, so this hash also shows that neither source was deleted after its
        // failed copy.
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("s"))), before);
        QVERIFY(TempTree::entryNames(volume.root()).isEmpty());
        QVERIFY(run.task()->successfullTarget().isNull());
    }

    // A source that cannot be deleted after its copy: the copy stays, the
    // source stays, and the entry is not the item to make current. The
    // question says the system's reason.
    void skippedSourceDeletionKeepsBoth_data()
    {
        QTest::addColumn<QString>("source");  // a file "a", or an empty folder "e/"
        QTest::addColumn<QString>("message");
        // The reason is built from EROFS with Qt's own error text, so the expected message follows
        // the system's wording; on Linux that is commonly "Read-only file system".
        QTest::newRow("file") << "a" << "The file cannot be deleted. " + qt_error_string(EROFS) + '.';
        QTest::newRow("empty folder") << "e/" << "Folder cannot be deleted. " + qt_error_string(EROFS) + '.';
    }

    void skippedSourceDeletionKeepsBoth()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // The trailing slash marks a folder in the table and is cut off before use: "e/" gives
        // folder = true and the name "e", while "a" loses nothing.
        const bool folder = source.endsWith(QLatin1Char('/'));
        source.chop(folder ? 1 : 0);
        SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        if (folder) {
            QVERIFY(QDir().mkdir(volume.path(source)));
        } else {
            QFile file(volume.path(source));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("data");
            file.close();
        }
        // Has to come after the source was created. From here on the source can still be read and
        // copied, but deleting it fails with EROFS.
        QVERIFY(volume.remountReadOnly());
        TempTree tree;
        tree.makeDir(QStringLiteral("t"));
        const TransferInfos infos = plan(volume.root(), {source}, tree.path(QStringLiteral("t")));
        JobRun run(copyJob(infos, true));
        QString asked;
        run.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            asked = static_cast<JobIssue*>(issue)->message;
            static_cast<JobIssue*>(issue)->result = JobIssue::Skip;
            return Reply::Answered;
        });
        QVERIFY(run.run());
        // Compared in full, so the wording for files and for folders as well as the system's
        // reason are pinned.
        QCOMPARE(asked, message);
        if (folder)
            QVERIFY(QFileInfo(tree.path(QStringLiteral("t/") + source)).isDir());
        else
            QCOMPARE(tree.read(QStringLiteral("t/") + source), QByteArray("data"));
        QVERIFY(QFileInfo::exists(volume.path(source)));
        // The copy exists at the target, yet none is named, because the move of this entry was not
        // completed.
        QVERIFY(run.task()->successfullTarget().isNull());
        QVERIFY(run.removed.isEmpty());
    }

    // A skipped folder takes everything below it along.
    void skippedFolderCopiesNothingBelow()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "a");
        tree.makeFile(QStringLiteral("s/e"), "e");
        tree.makeDir(QStringLiteral("t"));
        TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d"), QStringLiteral("e")}, tree.path(QStringLiteral("t")));
        // Entries follow the order of the names given to plan(), so index 0 is the folder d and e
        // stays active.
        infos[0].skip = true;
        JobRun run(copyJob(infos));
        QVERIFY(run.run());
        QVERIFY(!tree.exists(QStringLiteral("t/d")));
        QCOMPARE(tree.read(QStringLiteral("t/e")), QByteArray("e"));
        // The skipped first entry is passed over, and the next one that was copied becomes the
        // reported target.
        QCOMPARE(run.task()->successfullTarget(), Path::fromString(tree.path(QStringLiteral("t/e"))));
    }

    // A source that vanished is asked about with its reason.
    void missingSourceIsAsked()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "a");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a")}, tree.path(QStringLiteral("t")));
        // The order matters: the plan is made while the file still exists, so the job starts from
        // a valid entry and finds the source gone only when it runs.
        QVERIFY(QFile::remove(tree.path(QStringLiteral("s/a"))));
        tree.makeDir(QStringLiteral("t"));
        JobRun run(copyJob(infos));
        // Holds a copy of the text and details taken while the question is open, so the checks
        // after the run do not touch the job's own issue object.
        JobIssue seen;
        run.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* job = static_cast<JobIssue*>(issue);
            seen.message = job->message;
            seen.details = job->details;
            job->result = JobIssue::Skip;
            return Reply::Answered;
        });
        QVERIFY(run.run());
        QCOMPARE(seen.message, QStringLiteral("File cannot be copied. Source does not exist."));
        // One detail pair is expected, and its label names the side that is missing.
        QCOMPARE(seen.details.size(), 1);
        QCOMPARE(seen.details.first().first, QStringLiteral("Source"));
    }
};

OB_TEST_MAIN(TestCopyItemsJob)
#include "tst_copyitemsjob.moc"
