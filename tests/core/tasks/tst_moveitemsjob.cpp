/*
 * Runs the move job on real files in a temporary tree and checks both what is left on disk and
 * what the job announces. Each test makes the files, describes the moves as TransferInfos (through
 * plan() or by hand), and lets JobRun run the job, with scripted answers where a question is
 * expected. Afterwards it compares the folder contents with the lists of renamed and removed
 * items. The cases go from plain renames and merges through conflicts and names handed on between
 * items to moves that fail.
 */
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/moveitemsjob.h"

#include "jobtesting.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

namespace {

// Gives JobRun a function that creates the job once there is a task for it. The infos are captured
// by copy, so a temporary list such as {rename} can be passed in.
JobRun::MakeJob moveJob(const TransferInfos& infos)
{
    return [=](AbstractTask* task) { return new MoveItemsJob(task, infos); };
}

// The false marks the path as a file, so this is not for folder targets.
Path filePath(const TempTree& tree, const QString& rel)
{
    return Path::fromString(tree.path(rel), false);
}

}

class TestMoveItemsJob : public QObject
{
    Q_OBJECT

private:
    // One set of core objects serves all tests of this class: made before the first and deleted
    // after the last.
    CoreObjects* m_core = nullptr;

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    void weightCountsMovableEntries()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"));
        tree.makeFile(QStringLiteral("s/b"));
        tree.makeFile(QStringLiteral("s/c"));
        TransferInfos infos = plan(tree.path(QStringLiteral("s")),
                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, tree.path(QStringLiteral("t")));
        // Marked to be skipped, so it must not add to the weight: two of three entries count.
        infos[1].skip = true;
        ScriptedTask task;
        // The job is built but not run; its weight is known from the list alone.
        MoveItemsJob job(&task, infos);
        QCOMPARE(job.weight(), 2 * AbstractJob::baseWeight());
    }

    // A rename inside one folder is announced as a pair; a move to another
    // folder announces the source as removed.
    void announcesRenameAndMove()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/old name"), "r");
        // A line break in a name is legal on disk and has to come through the move unchanged.
        tree.makeFile(QStringLiteral("s/line\nbreak"), "m");
        tree.makeDir(QStringLiteral("t"));
        // Filled in by hand because the name changes, while plan() is given the names to keep and
        // a target folder.
        TransferInfo rename;
        rename.source = infoOf(tree.path(QStringLiteral("s/old name")));
        rename.target = filePath(tree, QStringLiteral("s/new name"));
        const TransferInfos moves = plan(tree.path(QStringLiteral("s")), {QStringLiteral("line\nbreak")}, tree.path(QStringLiteral("t")));

        JobRun renaming(moveJob({rename}));
        QVERIFY(renaming.run());
        QCOMPARE(tree.read(QStringLiteral("s/new name")), QByteArray("r"));
        QCOMPARE(renaming.renamed.size(), 1);
        // The source path was read before the run, so it can still be compared once the file has
        // its new name.
        QCOMPARE(renaming.renamed.first().first, rename.source.path);
        QCOMPARE(renaming.renamed.first().second, rename.target);
        QVERIFY(renaming.removed.isEmpty());
        QCOMPARE(renaming.task()->successfullTarget(), rename.target);

        JobRun moving(moveJob(moves));
        QVERIFY(moving.run());
        QCOMPARE(tree.read(QStringLiteral("t/line\nbreak")), QByteArray("m"));
        QVERIFY(!tree.exists(QStringLiteral("s/line\nbreak")));
        // The same job class announces this one differently: the source folder and the target
        // folder are not the same.
        QCOMPARE(moving.removed, Paths{moves.first().source.path});
        QVERIFY(moving.renamed.isEmpty());
    }

    // A folder onto an existing folder merges item by item; the emptied
    // source folder goes.
    void mergesFolders()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "a");
        tree.makeFile(QStringLiteral("s/d/sub/b"), "b");
        // The target already has a folder d with a file in it. That file must survive, which a
        // replaced folder would not allow.
        tree.makeFile(QStringLiteral("t/d/z"), "z");
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d")}, tree.path(QStringLiteral("t")));
        JobRun run(moveJob(infos));
        QVERIFY(run.run());
        // Both sides together: a and sub have come over, and z is still there.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/d"))),
                 (QStringList{QStringLiteral("a"), QStringLiteral("sub"), QStringLiteral("z")}));
        QCOMPARE(tree.read(QStringLiteral("t/d/sub/b")), QByteArray("b"));
        QVERIFY(!tree.exists(QStringLiteral("s/d")));
    }

    // A merge with an item kept back keeps the source folder with that item.
    void mergeWithSkippedItemKeepsSourceFolder()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "a");
        tree.makeFile(QStringLiteral("s/d/b"), "b");
        tree.makeFile(QStringLiteral("t/d/b"), "old");
        TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("d")}, tree.path(QStringLiteral("t")));
        // The plan lists the folder itself and then its two files, so index 2 is the file b. The
        // check guards the index used next.
        QCOMPARE(infos.size(), 3);
        // The decision is already made in the plan, so the job has nothing to ask and no answer is
        // prepared.
        infos[2].skip = true;
        JobRun run(moveJob(infos));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/d/a")), QByteArray("a"));
        QCOMPARE(tree.read(QStringLiteral("t/d/b")), QByteArray("old"));
        // The file a has gone over, so b alone keeps the source folder from being removed.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("s/d"))), QStringList{QStringLiteral("b")});
    }

    // Overwriting by a move: the old item goes only once the source is in
    // its place.
    void overwrite_data()
    {
        QTest::addColumn<bool>("existingIsFolder");
        QTest::newRow("file onto file") << false;
        QTest::newRow("file onto folder") << true;
    }

    void overwrite()
    {
        QFETCH(bool, existingIsFolder);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "new");
        if (existingIsFolder)
            tree.makeFile(QStringLiteral("t/a/inner"), "old");
        else
            tree.makeFile(QStringLiteral("t/a"), "old");
        TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a")}, tree.path(QStringLiteral("t")));
        // Stands for a question already answered, so the job replaces the item without asking
        // again.
        infos[0].overwrite = true;
        // The answer to replace a folder covers its tree as it is now.
        infos[0].existingTree = FileSystem::treeStamp(tree.path(QStringLiteral("t/a")));
        JobRun run(moveJob(infos));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/a")), QByteArray("new"));
        // The new item has to be the only entry: nothing of the old one may stay beside it under
        // another name.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("a")});
        QVERIFY(!tree.exists(QStringLiteral("s/a")));
    }

    // A conflict met while moving is asked; "Auto-rename" keeps both.
    void conflictAutoRename()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a.txt"), "new");
        tree.makeDir(QStringLiteral("t"));
        // Planned while t is still empty. The file made on the next line is therefore unknown to
        // the plan, and the job meets the conflict only when it runs.
        const TransferInfos infos = plan(tree.path(QStringLiteral("s")), {QStringLiteral("a.txt")}, tree.path(QStringLiteral("t")));
        tree.makeFile(QStringLiteral("t/a.txt"), "old");
        JobRun run(moveJob(infos));
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Rename));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/a.txt")), QByteArray("old"));
        const QStringList names = TempTree::entryNames(tree.path(QStringLiteral("t")));
        QCOMPARE(names.size(), 2);
        QVERIFY(!tree.exists(QStringLiteral("s/a.txt")));
        // The new name is left open: it has to be in the same folder and differ from the one that
        // was taken.
        QCOMPARE(run.task()->successfullTarget().parent(), infos.first().target.parent());
        QVERIFY(run.task()->successfullTarget() != infos.first().target);
    }

    // Names handed on inside the job, taken in an order that needs a wait:
    // 1 wants the name of 2, which wants the name of 3, an item outside the
    // job. Only 3 is asked about; 2 is never offered for overwriting, and
    // when 2 stays, 1 keeps its own name.
    void namesHandedOnInsideTheJob_data()
    {
        QTest::addColumn<int>("answer");
        // For example, "2=one" means that the file named 2 now holds what was in 1.
        QTest::addColumn<QStringList>("expected");  // name=content afterwards
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("3 overwritten") << int(Solution::Overwrite) << QStringList{"2=one", "3=two"} << 0
                                       << QStringList{"2>3", "1>2"};
        QTest::newRow("3 kept") << int(Solution::Skip) << QStringList{"1=one", "2=two", "3=three"} << 2
                                << QStringList{};
    }

    void namesHandedOnInsideTheJob()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        QFETCH(QStringList, renamed);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/1"), "one");
        tree.makeFile(QStringLiteral("s/2"), "two");
        tree.makeFile(QStringLiteral("s/3"), "three");
        TransferInfos infos(2);
        for (int i = 0; i < 2; ++i) {
            // For i = 0 this is 1 to 2, for i = 1 it is 2 to 3. The list thus names 1 first,
            // although its target becomes free only after 2 has moved.
            infos[i].source = infoOf(tree.path(QStringLiteral("s/%1").arg(i + 1)));
            infos[i].target = filePath(tree, QStringLiteral("s/%1").arg(i + 2));
            infos[i].actualMove = true;
        }
        JobRun run(moveJob(infos));
        QStringList asked;
        run.answerer().expect(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
            // The cast holds because this handler is registered for single conflicts alone.
            auto* conflict = static_cast<SingleConflictIssue*>(issue);
            asked.append(conflict->info.target.name());
            conflict->solution = Solution::Flag(answer);
            return Reply::Answered;
        });
        QVERIFY(run.run());
        // One question, about 3. A second entry would mean that the job also asked about 2, which
        // is its own item.
        QCOMPARE(asked, QStringList{"3"});
        QStringList found;
        for (const QString& name : TempTree::entryNames(tree.path(QStringLiteral("s"))))
            found.append(name + '=' + QString::fromUtf8(tree.read(QStringLiteral("s/") + name)));
        QCOMPARE(found, expected);
        // Keeping 3 skips both items: 2 has nowhere to go, and so 1 does not get the name 2.
        QCOMPARE(run.runner().lastInfo().skippedCount, skipped);
        QStringList pairs;
        for (const PathMapping::Pair& pair : std::as_const(run.renamed))
            pairs.append(pair.first.name() + '>' + pair.second.name());
        // The order counts as well: 2 has to leave its name before 1 can take it.
        QCOMPARE(pairs, renamed);
    }

    // A move that fails is asked about, saying why as the system does: "in
    // use" only when it is busy. Skip leaves the item where it was.
    void failedMoveIsAsked_data()
    {
        QTest::addColumn<QString>("source");   // below the tree; "BIND": a mount point there
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("targetShown");
        // Longer than the 255 bytes that common Linux file systems allow for a name, so the system
        // refuses the rename.
        const QString longName = QString(300, QLatin1Char('n'));
        QTest::newRow("source gone") << "s/gone" << "t/gone"
                                     << "Item cannot be moved. No such file or directory." << true;
        QTest::newRow("name too long") << "s/a" << "s/" + longName
                                       << "Item cannot be renamed. File name too long." << true;
        QTest::newRow("target folder gone") << "s/a" << "gone/a"
                                            << "Item cannot be moved. No such file or directory." << true;
        QTest::newRow("a mount point") << "BIND" << "s/n" << "Item cannot be renamed. It may currently be in use."
                                       << false;
    }

    void failedMoveIsAsked()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(bool, targetShown);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "a");
        tree.makeFile(QStringLiteral("s/gone"), "g");
        tree.makeDir(QStringLiteral("t"));
        tree.makeFile(QStringLiteral("mounted/m"), "m");
        // Filled for the mount row alone. Declared after the tree, so it is destroyed before the
        // tree is.
        std::optional<BindMount> bind;
        if (source == QLatin1String("BIND")) {
            // Replaces the placeholder from the data row with a real path, which the lines below
            // use like any other source.
            source = QStringLiteral("s/m");
            tree.makeDir(source);
            // The system refuses to rename a mount point and reports it as busy, which is the one
            // case where the message may say "in use".
            bind.emplace(tree.path(QStringLiteral("mounted")), tree.path(source));
            if (!bind->isMounted())
                OB_SKIP_WITHOUT_MOUNT(bind->reason());
        }
        TransferInfo info;
        // Read while the file s/gone still exists. It is removed just below, so the job gets an
        // item that was there when planned and is gone when moved.
        info.source = infoOf(tree.path(source));
        // The target takes its kind from the source: a folder for the mount point, a file for the
        // other rows.
        info.target = Path::fromString(tree.path(target), info.source.path.isDir());
        info.actualMove = true;
        QVERIFY(QFile::remove(tree.path(QStringLiteral("s/gone"))));
        JobRun run(moveJob({info}));
        QString asked;
        QStringList details;
        run.answerer().expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
            auto* failure = static_cast<JobIssue*>(issue);
            asked = failure->message;
            for (const auto& detail : std::as_const(failure->details))
                details.append(detail.second);
            // Skipping counts as an answer, so run() still succeeds although nothing was moved.
            failure->result = JobIssue::Skip;
            return Reply::Answered;
        });
        QVERIFY(run.run());
        QCOMPARE(asked, message);
        // For the mount point the target must be absent from the details, in the other rows it
        // must be there.
        QCOMPARE(details.contains(info.target.toFormattedPath()), targetShown);
        QVERIFY(run.task()->successfullTarget().isNull());
        QVERIFY(run.removed.isEmpty());
        QVERIFY(run.renamed.isEmpty());
        // The one source that cannot still be there is the file the test itself removed.
        if (source != QLatin1String("s/gone"))
            QVERIFY(tree.exists(source));
    }
};

OB_TEST_MAIN(TestMoveItemsJob)
#include "tst_moveitemsjob.moc"
