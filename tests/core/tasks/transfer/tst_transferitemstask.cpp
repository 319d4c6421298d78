/*
 * Runs the transfer task over folder trees built for each test and checks what is left on disk, in
 * archives and in the user's questions. Rows that look only at planning use PlanningTask and read
 * its prepared flag, jobs and plan; the others run the real jobs to their end. A test builds its
 * tree, hands a task to a TaskRunner, scripts the answers before start(), waits for the end and
 * only then compares. Behaviour that needs an ordinary user runs in two unprivileged pieces, which
 * report through a file that the calling test reads back. Broadcast signals, the unique-name
 * hooks, the umask and the default archiver are shared by the whole process, so tests that touch
 * them undo it on leaving.
 */
#include "core/paths/filesystem.h"
#include "core/paths/pathmapping.h"
#include "core/paths/texts.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfertesting.h"
#include "unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

using OB::Test::dirPath;

namespace {

// The order of the names is kept, and the rename tests rest on it: the counter numbers the items
// in the order they were selected, not by name.
QStringList absolute(const TempTree& tree, const QStringList& rels)
{
    QStringList paths;
    for (const QString& rel : rels)
        paths.append(tree.path(rel));
    return paths;
}

// The generator has a fixed seed, so it yields the same numbers in each run and a failing row can
// be repeated. Random data also hardly compresses, so a big file stays big work for the archiver
// in archiverCrash.
QByteArray randomBytes(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    // The bound i + 4 <= size keeps each four-byte copy inside the buffer. With size 30 * 1024 the
    // last round has i = 30716 and ends exactly at 30720.
    for (qint64 i = 0; i + 4 <= size; i += 4) {
        const quint32 v = generator.generate();
        memcpy(data.data() + i, &v, 4);
    }
    return data;
}

// Runs the task to its end without a question left unanswered: true when it
// finished in order.
bool runsToTheEnd(AbstractTask* task)
{
    // Only the question whether to run or enqueue gets an answer here. The helper therefore suits
    // transfers that meet no conflict and no failure; a test that expects other questions sets up
    // its own TaskRunner.
    TaskRunner runner(task);
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    runner.start();
    // The order of the conditions matters: constLast() needs a list that is not empty, so the
    // status is read only after the wait has succeeded.
    return runner.waitForFinished() && runner.answerer().failures().isEmpty()
        && runner.statusChanges().constLast() == TaskStatus::Finished;
}

// Every file below a folder, by path relative to it, with its content.
QHash<QString, QByteArray> contents(const QString& dir)
{
    QHash<QString, QByteArray> result;
    // Hidden and system entries are listed too, so a temporary file left behind shows up in the
    // comparisons. Folders are not listed, so an empty folder leaves no trace in the result and
    // has to be checked separately, as transfers() does with d/empty.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out and so looks to the callers like a missing one.
        // The key is cut right after the folder's path and one slash, so dir must come without a
        // trailing slash: for dir "/t/s" the file "/t/s/d/a" gets the key "d/a".
        if (file.open(QIODevice::ReadOnly))
            result.insert(path.mid(dir.size() + 1), file.readAll());
    }
    // The hash has no fixed order. Callers compare it as a whole, look up keys, or sort what they
    // build from it.
    return result;
}

// A move may leave each file at its source or at its target, but a file is
// never lost and never stands anywhere incomplete. A copy leaves every
// source as it was. Returns what is wrong, or empty.
QString checkNothingLost(const QHash<QString, QByteArray>& original, const QString& sourceDir,
                         const QString& targetDir, bool move)
{
    const QHash<QString, QByteArray> sources = contents(sourceDir);
    const QHash<QString, QByteArray> targets = contents(targetDir);
    QStringList problems;
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        // Both conditions are needed: value() gives an empty array for a key that is not there,
        // which equals the content of an empty file. Without contains() a lost empty file would
        // count as present.
        const bool atSource = sources.value(it.key()) == it.value() && sources.contains(it.key());
        const bool atTarget = targets.value(it.key()) == it.value() && targets.contains(it.key());
        // The four checks are independent, so one file can give several problems. For a copy whose
        // source and target are both gone the result names it twice, as changed at the source and
        // as lost; for a move with the file whole at the target and absent at the source nothing
        // is added.
        if (!move && !atSource)
            problems.append(it.key() + " changed at the source");
        if (!atSource && !atTarget)
            problems.append(it.key() + " lost");
        if (sources.contains(it.key()) && !atSource)
            problems.append(it.key() + " incomplete at the source");
        if (targets.contains(it.key()) && !atTarget)
            problems.append(it.key() + " incomplete at the target");
    }
    // The other direction: a file at the target that the original does not know, such as a
    // temporary one, is a problem too. Hidden names are covered because contents() lists them.
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        if (!original.contains(it.key()))
            problems.append(it.key() + " left at the target");
    }
    // Hash order differs between runs, so the problems are sorted to give the same message for the
    // same state.
    problems.sort();
    return problems.join(QLatin1String("; "));
}

// The word struct is needed because the function stat() hides the type of the same name. Links are
// not followed, so for a link the caller gets the data of the link itself.
struct stat statOf(const QString& path)
{
    struct stat st;
    // The result of lstat() is not checked. Because of the zeroes a missing item comes back with
    // mode 0 and time 0: in copiedFoldersKeepModeAndTimes it then counts as not too open while the
    // folder is filled, and fails the comparison of mode and time at the end.
    std::memset(&st, 0, sizeof st);
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// An archiver that, asked to add, starts the real one and stops it at once,
// then writes its process id to `held`; it crashes itself when the real one
// ends through a signal. Every other command goes to the real archiver.
QString holdingArchiver(const TempTree& tree, const QString& held)
{
    // The real program's path is written into the script, so the script keeps starting the real
    // archiver after archiverCrash has made the script itself the default program.
    const QByteArray real = OB::Test::archiverProgram().toUtf8();
    // The script writes the id to a ".new" file and renames it to this name. Renaming within one
    // folder happens in one step, so whoever sees the file finds the whole id in it and not an
    // empty or half-written file.
    const QByteArray note = held.toUtf8();
    // The shell reports a child ended by a signal as 128 plus the signal number. SIGSEGV is 11 on
    // Linux, so wait gives 139, the test for more than 128 holds and the script kills itself with
    // the same signal: its caller sees a crash instead of an ordinary exit code. A status up to
    // 128 is passed on as it is.
    return OB::Test::writeScript(tree.path("holding7z"),
                                 "if [ \"$1\" = a ]; then\n"
                                 "  '" + real + "' \"$@\" &\n"
                                 "  child=$!\n"
                                 "  kill -STOP $child\n"
                                 "  echo $child > '" + note + ".new' && mv '" + note + ".new' '" + note + "'\n"
                                 "  wait $child\n"
                                 "  status=$?\n"
                                 "  [ $status -gt 128 ] && kill -SEGV $$\n"
                                 "  exit $status\n"
                                 "fi\n"
                                 "exec '" + real + "' \"$@\"\n");
}

}

// Renames 1.txt -> 2.txt -> 3.txt -> 1.txt in the folder args[0], one member
// of which cannot be renamed, and answers its question with args[1] ("skip"
// or "cancel"). With args[2] "taken" another program takes the name 3.txt
// while the question is shown. What the user was asked and told, and the
// task's last counts, go to the file args[3], one per line.
OB_UNPRIVILEGED_PIECE(renameCycleWithAStuckMember, args)
{
    // The exit code tells the calling test how far the piece came: 0 when the report is written, 1
    // when the task did not finish, 2 when the report could not be written. What the task did is
    // judged from the report and from the folder, not here.
    const QString dir = args.at(0);
    const bool cancel = args.at(1) == QLatin1String("cancel");
    const bool nameTaken = args.at(2) == QLatin1String("taken");
    CoreObjects core(nullptr);
    // The order of the selection makes the cycle. The counter starts at 1 and goes up by 1, so
    // 3.txt, selected first, becomes 1.txt, 1.txt becomes 2.txt and 2.txt becomes 3.txt.
    auto* task = new TransferItemsTask(Type::Rename, Path(),
                                       selection({dir + "/3.txt", dir + "/1.txt", dir + "/2.txt"}),
                                       QStringLiteral("[C:1:1:1].txt"), Path(), false);
    TaskRunner runner(task);
    QStringList lines;
    runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
        auto* job = static_cast<JobIssue*>(issue);
        lines << "asked: " + job->message;
        // NewOnly fails when the file exists, so the outsider can take 3.txt only once the cycle
        // has moved the old 3.txt away. That holds when 2.txt is the stuck member, because it is
        // tried last. If it fails, the extra line breaks the comparison of the report. The word
        // "outsider" has 8 bytes, hence the 8.
        if (nameTaken) {
            QFile outsider(dir + "/3.txt");
            if (!outsider.open(QIODevice::NewOnly) || outsider.write("outsider") != 8)
                lines << "the outsider could not take 3.txt";
        }
        job->result = JobIssue::Skip;
        return cancel ? Reply::Abort : Reply::Answered;
    });
    runner.answerer().answerAlways(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
        const auto* failed = static_cast<TaskFailedIssue*>(issue);
        lines << "told: " + failed->message + " | " + failed->detailLabel + ": " + failed->detailPath.toString();
        return Reply::Answered;
    });
    runner.start();
    if (!runner.waitForFinished())
        return 1;
    // Failures the user was not shown stay with the task and are reported under "kept: ", those
    // shown in a dialog under "told: ". The calling test uses the prefix to check that after a
    // cancel the item left aside is still recorded, although no message came up.
    for (const TaskFailedIssue& failed : runner.task()->untoldFailures())
        lines << "kept: " + failed.message + " | " + failed.detailLabel + ": " + failed.detailPath.toString();
    const TaskInfo last = runner.lastInfo();
    lines << QStringLiteral("failed=%1 skipped=%2").arg(last.failedCount).arg(last.skippedCount);
    // Problems the answerer noted go into the report as lines of their own. The expected report
    // has no such lines, so they make the calling test fail without another channel between the
    // two processes.
    lines << runner.answerer().failures();
    QFile report(args.at(3));
    if (!report.open(QIODevice::WriteOnly) || report.write(lines.join('\n').toUtf8()) < 0)
        return 2;
    return 0;
}

// Copies or moves (args[0]) the item args[1] into the folder args[2], going
// on at the free-space question and skipping every failure; what the user
// was asked and told goes to the file args[3], one per line.
OB_UNPRIVILEGED_PIECE(transferTellingWhy, args)
{
    // The exit codes are the same as in renameCycleWithAStuckMember: 0 for a written report, 1 for
    // a task that did not finish, 2 for a report that could not be written. An answered question
    // means going on, so a copy to a full drive really starts and meets its error in the job.
    CoreObjects core(nullptr);
    const Type type = args.at(0) == QLatin1String("move") ? Type::Move : Type::Copy;
    auto* task = new TransferItemsTask(type, Path(), selection({args.at(1)}), QString(), dirPath(args.at(2)), false);
    TaskRunner runner(task);
    QStringList lines;
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    // Only the first line of the question is kept. The lines after it give the required and
    // available space, which depend on the volume and cannot be written down in the expected
    // report.
    runner.answerer().answerAlways(AbstractIssue::YesNoQuestion, [&](AbstractIssue* issue) {
        lines << "question: " + static_cast<YesNoQuestionIssue*>(issue)->question.section('\n', 0, 0);
        return Reply::Answered;
    });
    runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
        auto* job = static_cast<JobIssue*>(issue);
        QStringList details;
        for (const auto& [label, value] : std::as_const(job->details))
            details << label + '=' + value;
        // The buttons on offer become part of the line, so a missing Retry or Skip all shows in
        // the comparison. With both shown and one detail the line reads "asked: message [Retry
        // Skip all] Source=path"; with neither the brackets are empty. The texts are put in by one
        // call of arg(), so a percent sign inside a message or a path is not taken for a further
        // place.
        lines << QStringLiteral("asked: %1 [%2%3] %4")
                     .arg(job->message, job->retryShown ? "Retry " : "", job->skipAllShown ? "Skip all" : "",
                          details.join(QStringLiteral(", ")));
        job->result = JobIssue::Skip;
        return Reply::Answered;
    });
    runner.answerer().answerAlways(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
        lines << "told: " + static_cast<TaskFailedIssue*>(issue)->message;
        return Reply::Answered;
    });
    runner.start();
    if (!runner.waitForFinished())
        return 1;
    lines << runner.answerer().failures();
    QFile report(args.at(3));
    if (!report.open(QIODevice::WriteOnly) || report.write(lines.join('\n').toUtf8()) < 0)
        return 2;
    return 0;
}

// Qt Test runs the private slots in the order they are declared and pairs each test with the slot
// of the same name ending in _data, whose rows it runs one by one. Each row builds a new TempTree,
// so rows do not see each other's files. QVERIFY and QCOMPARE return from the test on failure,
// which is why clean-up sits in scope guards and owning objects and not at the end of the
// functions.
class TestTransferItemsTask : public QObject
{
    Q_OBJECT

private:
    // One set of core objects serves all tests of the class. Tests reach its parts through static
    // calls such as CoreObjects::broadcast(), so a receiver connected there must not outlive its
    // test.
    std::unique_ptr<CoreObjects> m_core;

private slots:
    // Called once before the first test, not before each row; cleanupTestCase() is its counterpart
    // after the last one. The objects are made here and not with the test object, which the main
    // function creates earlier.
    void initTestCase()
    {
        m_core = std::make_unique<CoreObjects>(nullptr);
    }

    void cleanupTestCase()
    {
        m_core.reset();
    }

    void titles_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("blocksRefreshing");
        QTest::newRow("copy") << Type::Copy << "Copy items" << false;
        QTest::newRow("move") << Type::Move << "Move items" << false;
        QTest::newRow("rename") << Type::Rename << "Rename items" << true;
        QTest::newRow("compress") << Type::Compress << "Compress to archive" << false;
        QTest::newRow("extract") << Type::Extract << "Extract from archive" << false;
    }

    void titles()
    {
        QFETCH(Type, type);
        QFETCH(QString, title);
        QFETCH(bool, blocksRefreshing);
        // The task is built but not started. Title and blocking must be right from the constructor
        // on, without paths, a plan or a runner.
        TransferItemsTask task(type, Path(), PathInfos(), QString(), Path(), false);
        QCOMPARE(task.title(), title);
        QCOMPARE(task.blocksRefreshing(), blocksRefreshing);
    }

    // Trivial and queueable are separate answers. The rows show a move within one drive and a
    // rename as not queueable whatever their size, while a transfer that has to write data is
    // queueable and not trivial even for a single item.
    void trivialAndQueueable_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("target");  // "here", "volume", "archive" or empty
        QTest::addColumn<bool>("trivial");
        QTest::addColumn<bool>("queueable");
        // The limit lies between 10 and 11 items: ten is the last count that is trivial and eleven
        // the first that is not. The rename rows further down check the same limit.
        QTest::newRow("move 10 on one drive") << Type::Move << 10 << "here" << true << false;
        QTest::newRow("move 11 on one drive") << Type::Move << 11 << "here" << false << false;
        QTest::newRow("move to another drive") << Type::Move << 1 << "volume" << false << true;
        QTest::newRow("move into an archive") << Type::Move << 1 << "archive" << false << true;
        QTest::newRow("rename 10") << Type::Rename << 10 << "" << true << false;
        QTest::newRow("rename 11") << Type::Rename << 11 << "" << false << false;
        QTest::newRow("copy") << Type::Copy << 1 << "here" << false << true;
        QTest::newRow("compress") << Type::Compress << 1 << "archive" << false << true;
    }

    void trivialAndQueueable()
    {
        QFETCH(Type, type);
        QFETCH(int, count);
        QFETCH(QString, target);
        QFETCH(bool, trivial);
        QFETCH(bool, queueable);
        TempTree tree;
        QStringList names;
        // The files are really made, as s/f0, s/f1 and so on, because selection() is given their
        // paths on disk. For count 10 the last one is s/f9.
        for (int i = 0; i < count; ++i) {
            names.append(QStringLiteral("s/f%1").arg(i));
            QVERIFY(tree.makeFile(names.constLast()));
        }
        QVERIFY(tree.makeDir("t"));
        // Declared outside the branches so that the volume lives until the end of the test. Locals
        // go in reverse order, so the task, declared later, is gone before the volume is.
        std::unique_ptr<SmallVolume> volume;
        Path targetPath;
        if (target == "here") {
            targetPath = dirPath(tree.path("t"));
        } else if (target == "archive") {
            // The file t/x.zip is not created. Both answers for an archive target must therefore
            // come without an archive that can be opened.
            targetPath = Path::archiveRoot(Path(tree.path("t/x.zip")));
        } else if (target == "volume") {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetPath = dirPath(volume->root());
        }
        TransferItemsTask task(type, Path(), selection(absolute(tree, names)), QString(), targetPath, false);
        QCOMPARE(task.isTrivial(), trivial);
        QCOMPARE(task.isQueueable(), queueable);
    }

    void moveIntoItself_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("target");  // "@" names the folder d inside the archive a.zip
        QTest::newRow("a folder into its own subfolder") << "a" << "a/b";
        QTest::newRow("a folder onto itself") << "a" << "a";
        QTest::newRow("an archive into a folder inside it") << "a.zip" << "@";
        // "alias" is a link to a, "#" a bind mount of a, "%" one of a/b.
        QTest::newRow("a folder into its subfolder through a link") << "a" << "alias/b";
        QTest::newRow("a folder into its subfolder through a bind mount") << "a" << "#/b";
        QTest::newRow("a folder into a bind mount of its subfolder") << "a" << "%";
    }

    void moveIntoItself()
    {
        QFETCH(QString, item);
        QFETCH(QString, target);
        TempTree tree;
        QVERIFY(makeTree(tree, {"a/b/x", "a/y", "src/d/z"}));
        // The archive holds the folder d with the file z, so the target "@" is a folder that
        // really exists inside the archive that is to be moved.
        QVERIFY(makeArchive(tree.path("a.zip"), tree.path("src"), {"d"}));
        QVERIFY(tree.makeSymlink("alias", "a"));
        std::unique_ptr<OB::Test::BindMount> mount;
        if (target.startsWith('#') || target.startsWith('%')) {
            mount = std::make_unique<OB::Test::BindMount>(tree.path(target.startsWith('#') ? "a" : "a/b"));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
            // Only the first character is replaced, so "#/b" with a mount at /m becomes /m/b and
            // "%" becomes /m. The result starts with a slash, by which the choice of the target
            // path below tells a finished path from one relative to the tree.
            target.replace(0, 1, mount->root());
        }
        // The hash covers the whole tree and is taken after the archive, the link and the mount
        // are set up. Taken earlier, the set-up itself would count as a change.
        const QByteArray before = TempTree::treeHash(tree.root());
        const Path targetPath = target == "@"           ? Path::archiveRoot(Path(tree.path("a.zip"))).child("d", true)
                                : target.startsWith('/') ? dirPath(target)
                                                         : dirPath(tree.path(target));
        auto* task = new PlanningTask(Type::Move, Path(), selection({tree.path(item)}), QString(), targetPath, false,
                                      PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        QString message;
        QString detailLabel;
        Path detailPath;
        // The fields are copied out while the question is open and compared after the run, since a
        // failed QCOMPARE inside the handler would only leave the handler and not the test.
        runner.answerer().expect(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
            auto* failed = static_cast<TaskFailedIssue*>(issue);
            message = failed->message;
            detailLabel = failed->detailLabel;
            detailPath = failed->detailPath;
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(message, "Operation failed. Item cannot be moved into itself.");
        QCOMPARE(detailLabel, Texts::get(Texts::Id::Source));
        // The item is named by the path the user selected, not by the one the link or mount leads
        // to, even where the clash is only found through another name.
        QCOMPARE(detailPath.toString(), tree.path(item));
        // The refusal has to come while planning. The plan is not completed and no job is set up,
        // so nothing has been touched that would need undoing.
        QVERIFY(!task->prepared);
        QCOMPARE(task->jobs, QStringList());
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // One job per group of items from one folder to one folder, of the kind
    // that the sides and the drive decide.
    void jobKinds_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("target");  // "volume": another drive
        QTest::addColumn<QStringList>("jobs");
        // The three items lie in two folders: s/a and s/b share one job and r/c gets its own, so
        // two jobs are expected and not three.
        QTest::newRow("copy from two folders") << Type::Copy << QStringList{"s/a", "s/b", "r/c"} << "t"
                                               << QStringList{"copy", "copy"};
        QTest::newRow("move on one drive") << Type::Move << QStringList{"s/a", "s/d"} << "t" << QStringList{"move"};
        QTest::newRow("move onto an existing folder on one drive")
            << Type::Move << QStringList{"s/d"} << "u" << QStringList{"move"};
        // A rename cannot cross file systems, so a move to another drive is done by a copy job
        // that removes the sources afterwards. On one drive the same selection gives a single move
        // job.
        QTest::newRow("move to another drive") << Type::Move << QStringList{"s/a", "s/d"} << "volume"
                                               << QStringList{"copy"};
        // A rename has no target folder of its own, and its work is done by a move job, the same
        // kind as for a move on one drive.
        QTest::newRow("rename") << Type::Rename << QStringList{"s/a"} << "" << QStringList{"move"};
    }

    void jobKinds()
    {
        QFETCH(Type, type);
        QFETCH(QStringList, selected);
        QFETCH(QString, target);
        QFETCH(QStringList, jobs);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/a", "s/b", "s/d/x", "r/c", "t/", "u/d/y"}));
        std::unique_ptr<SmallVolume> volume;
        Path targetPath;
        if (target == "volume") {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetPath = dirPath(volume->root());
        } else if (!target.isEmpty()) {
            targetPath = dirPath(tree.path(target));
        }
        // For a rename the new name comes from the expression "n" and the target stays empty; for
        // the other types it is the other way round.
        auto* task = new PlanningTask(type, Path(), selection(absolute(tree, selected)),
                                      type == Type::Rename ? "n" : "", targetPath, false, PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        // Needed for the row that moves s/d onto u, which already has a folder d. In the other
        // rows the target holds no such folder and the answer stays unused.
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QVERIFY(task->prepared);
        QCOMPARE(task->jobs, jobs);
        QVERIFY(task->info().pauseAllowed);
    }

    // The free space on the target drive is checked against what the plan
    // adds there; overwriting files of the same size adds nothing.
    void freeSpace_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");  // -1: no question expected, 0: No, 1: Yes
        QTest::newRow("too large, go on") << qint64(2 * 1024 * 1024) << false << 1;
        QTest::newRow("too large, stop") << qint64(2 * 1024 * 1024) << false << 0;
        QTest::newRow("fits") << qint64(100 * 1024) << false << -1;
        // The file of 700 KiB already lies on the volume of 1024 KiB, so at most 324 KiB are free.
        // Comparing the file's size with the free space would raise a question; what the plan adds
        // is 700 - 700 = 0, so none may come.
        QTest::newRow("overwrite of equal size on a full drive") << qint64(700 * 1024) << true << -1;
    }

    void freeSpace()
    {
        QFETCH(qint64, size);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        SmallVolume volume(1024 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        QVERIFY(tree.makeFile("s/big", randomBytes(size)));
        // The precondition of the row is checked after writing: less must be free than the file
        // needs. If the volume turned out larger, the row would pass without showing anything.
        if (existing) {
            QFile file(volume.path("big"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(randomBytes(size)), size);
            file.close();
            QVERIFY(FileSystem::bytesAvailable(dirPath(volume.root())) < size);
        }
        auto* task = new PlanningTask(Type::Copy, Path(), selection({tree.path("s/big")}), QString(),
                                      dirPath(volume.root()), false, PlanningTask::AfterPrepare);
        // With overwriting switched on the file that already exists raises no conflict question.
        // The only question left to come in this test is the one about space.
        task->setAlwaysOverwrite(existing);
        TaskRunner runner(task);
        QString question;
        if (answer >= 0) {
            // The handler is only scripted for rows that expect the question. In the other rows a
            // question would meet no answer and show among the failures. Going on is the reply
            // Answered and saying No is Abort.
            runner.answerer().expect(AbstractIssue::YesNoQuestion, [&](AbstractIssue* issue) {
                question = static_cast<YesNoQuestionIssue*>(issue)->question;
                return answer == 1 ? Reply::Answered : Reply::Abort;
            });
        }
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // Nothing scripted may be left over, which shows that the expected question was really
        // asked and not just passed by.
        QCOMPARE(runner.answerer().pendingScript(), 0);
        // For the answers -1 and 1 planning completes and one copy job is set up; for 0 it stops
        // at the question, with no job.
        QCOMPARE(task->prepared, answer != 0);
        QCOMPARE(task->jobs, answer != 0 ? QStringList{"copy"} : QStringList{});
        if (answer >= 0) {
            // The small volume is no drive of the drive list: it is named by where it is mounted.
            QVERIFY2(question.startsWith(QStringLiteral("There is insufficient space on drive \"%1\" for this operation.")
                                             .arg(volume.root())),
                     qPrintable(question));
            // indexOf() gives -1 for a text that is not there. Asking for required above 0 and
            // available above required thus checks in one line that both are present, after the
            // first sentence and in this order. The amounts themselves are not compared.
            const qsizetype required = question.indexOf("\n\nRequired space: ");
            const qsizetype available = question.indexOf("\nAvailable space: ");
            QVERIFY2(required > 0 && available > required, qPrintable(question));
            QVERIFY(question.endsWith("\n\nDo you want to continue?"));
        }
        if (existing) {
            for (const TransferInfo& info : std::as_const(task->plan))
                QVERIFY(info.overwrite);
        }
    }

    // Conflicts are asked during planning: folders together, files once or
    // as one question over the whole plan.
    void conflictQuestions_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QList<qint32>>("questions");
        // The three folders are empty in the source, so only the folders clash. One question
        // covers all three, and its dirCount of 3 is checked below.
        QTest::newRow("three folders") << QStringList{"s/d2", "s/d3", "s/d4"}
                                       << QList<qint32>{AbstractIssue::DirConflict};
        QTest::newRow("one file") << QStringList{"s/f1"} << QList<qint32>{AbstractIssue::SingleConflict};
        QTest::newRow("two files") << QStringList{"s/f1", "s/f2"} << QList<qint32>{AbstractIssue::MultiConflict};
        // The folder is asked about first and the file x in it second. The list is compared in
        // order, so a file question raised before the folder's would fail.
        QTest::newRow("a folder and its file")
            << QStringList{"s/d1"} << QList<qint32>{AbstractIssue::DirConflict, AbstractIssue::SingleConflict};
    }

    void conflictQuestions()
    {
        QFETCH(QStringList, selected);
        QFETCH(QList<qint32>, questions);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d1/x", "s/d2/", "s/d3/", "s/d4/", "s/f1", "s/f2", "t/d1/x", "t/d2/", "t/d3/", "t/d4/",
                             "t/f1", "t/f2"}));
        auto* task = new PlanningTask(Type::Copy, Path(), selection(absolute(tree, selected)), QString(),
                                      dirPath(tree.path("t")), false, PlanningTask::AfterPrepare);
        TaskRunner runner(task);
        // Both start with a value the checks reject: a count of 0 and an offer of true. If a
        // handler did not run, the comparison after the run would fail instead of passing by
        // chance.
        int dirCount = 0;
        bool applyToAllOffered = true;
        runner.answerer().answerAlways(AbstractIssue::DirConflict, [&](AbstractIssue* issue) {
            dirCount = static_cast<DirConflictIssue*>(issue)->dirCount;
            return Reply::Answered;
        });
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
            applyToAllOffered = static_cast<SingleConflictIssue*>(issue)->allowApplyToAll;
            return Reply::Answered;
        });
        runner.answerer().answerAlways(AbstractIssue::MultiConflict, Answers::goOn());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(runner.answerer().raisedTypes(), questions);
        // Three items are selected only in the row with three folders; in the other row with a
        // folder question s/d1 is the only folder that clashes, so the count is 1.
        if (questions.contains(AbstractIssue::DirConflict))
            QCOMPARE(dirCount, selected.size() == 3 ? 3 : 1);
        if (questions.contains(AbstractIssue::SingleConflict))
            QVERIFY(!applyToAllOffered);
    }

    // Names given among the items of one rename: a name that another item
    // gives up is no conflict; each item ends under its new name with its own
    // bytes, and only an item that keeps its name is a conflict, never offered
    // for overwriting when it is one of the rename's own. The counter gives
    // the i-th selected item the number start + i * step.
    void renamesAmongThemselves_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("conflictAnswer");  // 0: no conflict is asked
        QTest::addColumn<bool>("abortWhileWaiting");
        // Each file made by makeTree holds its own relative path as content, so "1.txt=s/2.txt"
        // says that the name 1.txt now belongs to what was s/2.txt. Names alone would not show
        // whether a swap took place, since the folder lists the same names before and after it.
        QTest::addColumn<QStringList>("expected");  // name=content after the rename
        QTest::addColumn<QStringList>("renamed");   // the pairs announced
        QTest::addColumn<bool>("inArchive");        // the items are put into an archive first
        // The counter starts at 2 and goes down by 1: 1.txt, selected first, gets 2 and 2.txt gets
        // 2 - 1 = 1. Neither name is free at the start, so one item has to step aside under a
        // temporary name.
        QTest::newRow("swap") << QStringList{"s/1.txt", "s/2.txt"} << QStringList{"s/1.txt", "s/2.txt"}
                              << "[C:1:2:-1].txt" << 0 << false << QStringList{"1.txt=s/2.txt", "2.txt=s/1.txt"}
                              << QStringList{"1.txt>2.txt", "2.txt>1.txt"} << false;
        QTest::newRow("three names in a cycle")
            << QStringList{"s/1.txt", "s/2.txt", "s/3.txt"} << QStringList{"s/3.txt", "s/1.txt", "s/2.txt"}
            << "[C:1:1:1].txt" << 0 << false << QStringList{"1.txt=s/3.txt", "2.txt=s/1.txt", "3.txt=s/2.txt"}
            << QStringList{"1.txt>2.txt", "2.txt>3.txt", "3.txt>1.txt"} << false;
        // 1.txt becomes 2.txt and 2.txt becomes 3.txt. The name 3.txt is free, so no temporary
        // name is needed if the second item goes first; in the order of selection the first would
        // find its name taken.
        QTest::newRow("chain") << QStringList{"s/1.txt", "s/2.txt"} << QStringList{"s/1.txt", "s/2.txt"}
                               << "[C:1:2:1].txt" << 0 << false << QStringList{"2.txt=s/1.txt", "3.txt=s/2.txt"}
                               << QStringList{"1.txt>2.txt", "2.txt>3.txt"} << false;
        QTest::newRow("two folders swap")
            << QStringList{"s/1/x", "s/2/y"} << QStringList{"s/1", "s/2"} << "[C:1:2:-1]" << 0 << false
            << QStringList{"1/y=s/2/y", "2/x=s/1/x"} << QStringList{"1>2", "2>1"} << false;
        // The numbers go to 2.txt, 1.txt and 5.txt in this order, so the first two swap and 5.txt
        // becomes 3.txt. The old 3.txt is not selected and gives up nothing: that is the one real
        // conflict, and overwriting it leaves the content of 5.txt there.
        QTest::newRow("a cycle and a real conflict, overwritten")
            << QStringList{"s/1.txt", "s/2.txt", "s/3.txt", "s/5.txt"} << QStringList{"s/2.txt", "s/1.txt", "s/5.txt"}
            << "[C:1:1:1].txt" << int(Solution::Overwrite) << false
            << QStringList{"1.txt=s/2.txt", "2.txt=s/1.txt", "3.txt=s/5.txt"}
            << QStringList{"1.txt>2.txt", "2.txt>1.txt", "5.txt>3.txt"} << false;
        // 2.txt should become 3.txt, which is taken by an item outside the selection. Skipped,
        // 2.txt keeps its name, and so 1.txt cannot have it either. Both stay, but the user is
        // asked only about 3.txt, and nothing is announced.
        QTest::newRow("a chain onto a real conflict that is kept")
            << QStringList{"s/1.txt", "s/2.txt", "s/3.txt"} << QStringList{"s/1.txt", "s/2.txt"} << "[C:1:2:1].txt"
            << int(Solution::Skip) << false << QStringList{"1.txt=s/1.txt", "2.txt=s/2.txt", "3.txt=s/3.txt"}
            << QStringList{} << false;
        // The thread is interrupted while one item has its temporary name. The expected result is
        // the state before the rename, with no item left under a temporary name and no
        // announcement.
        QTest::newRow("swap aborted while one item waits")
            << QStringList{"s/1.txt", "s/2.txt"} << QStringList{"s/1.txt", "s/2.txt"} << "[C:1:2:-1].txt" << 0 << true
            << QStringList{"1.txt=s/1.txt", "2.txt=s/2.txt"} << QStringList{} << false;
        QTest::newRow("swap inside an archive")
            << QStringList{"s/1.txt", "s/2.txt"} << QStringList{"s/1.txt", "s/2.txt"} << "[C:1:2:-1].txt" << 0 << false
            << QStringList{"1.txt=s/2.txt", "2.txt=s/1.txt"} << QStringList{"1.txt>2.txt", "2.txt>1.txt"} << true;
        // The same chain as above, in an archive. It must end in the same state, although there
        // the names are changed by the archiver and not by the file system.
        QTest::newRow("a chain onto a real conflict that is kept, inside an archive")
            << QStringList{"s/1.txt", "s/2.txt", "s/3.txt"} << QStringList{"s/1.txt", "s/2.txt"} << "[C:1:2:1].txt"
            << int(Solution::Skip) << false << QStringList{"1.txt=s/1.txt", "2.txt=s/2.txt", "3.txt=s/3.txt"}
            << QStringList{} << true;
    }

    void renamesAmongThemselves()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, selected);
        QFETCH(QString, expression);
        QFETCH(int, conflictAnswer);
        QFETCH(bool, abortWhileWaiting);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, renamed);
        QFETCH(bool, inArchive);
        TempTree tree;
        QVERIFY(makeTree(tree, items));
        PathInfos chosen = selection(absolute(tree, selected));
        const Path archiveRoot = Path::archiveRoot(Path(tree.path("a.zip")));
        if (inArchive) {
            QVERIFY(makeArchive(tree.path("a.zip"), tree.path("s"), TempTree::entryNames(tree.path("s"))));
            // The items were selected on disk and are now given the same names inside the archive:
            // s/1.txt becomes 1.txt below the archive's root, because the archive was made from
            // the entries of s and not from s itself.
            for (PathInfo& info : chosen)
                info.path = info.path.rebased(Path(tree.path("s") + '/'), archiveRoot);
        }
        QStringList announced;
        // The connection ends with this object. It is declared after the list it writes to and so
        // goes first, and no late signal can reach a list that is gone.
        QObject receiver;
        connect(CoreObjects::broadcast(), &Broadcast::itemsRenamed, &receiver, [&](const PathMapping& mapping) {
            for (const PathMapping::Pair& pair : mapping.pairs())
                announced.append(pair.first.name() + '>' + pair.second.name());
        });
        if (abortWhileWaiting) {
            // An interruption request only sets a flag that the running code has to look at, so
            // the task stops at its next check and not at this point. The hook runs in the thread
            // that picks the unique name, which is the one to be stopped.
            FileSystem::setUniqueNameHooks({}, [](const Path&) { QThread::currentThread()->requestInterruption(); });
        }
        // The hooks are shared by the whole process. The guard clears them also when a check fails
        // and returns early; otherwise the rows that follow would be interrupted as well.
        const auto resetHooks = qScopeGuard([] { FileSystem::setUniqueNameHooks({}, {}); });

        auto* task = new TransferItemsTask(Type::Rename, Path(), chosen, expression, Path(), false);
        TaskRunner runner(task);
        QStringList conflicts;
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
            auto* conflict = static_cast<SingleConflictIssue*>(issue);
            // The name of the existing target is noted, not that of the item to be renamed. In the
            // chain rows this is what shows that 3.txt was asked about and 2.txt was not.
            conflicts.append(conflict->info.existingTarget.path.name());
            conflict->solution = Solution::Flag(conflictAnswer);
            return Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // Only the name that stays taken is asked about, once.
        QCOMPARE(conflicts, conflictAnswer == 0 ? QStringList() : QStringList{"3.txt"});
        // An interrupted task does not reach Finished, so the last status it announced is still
        // Running.
        QCOMPARE(runner.statusChanges().constLast(), abortWhileWaiting ? TaskStatus::Running : TaskStatus::Finished);

        // Items renamed in an archive are judged by unpacking it with the real archiver. The
        // comparison below then works the same way for both kinds of row.
        QString dir = tree.path("s");
        if (inArchive) {
            dir = tree.path("out");
            QVERIFY(QDir().mkpath(dir));
            QCOMPARE(runArchiver({"x", "-bd", tree.path("a.zip")}, dir), 0);
        }
        QStringList found;
        const QHash<QString, QByteArray> after = contents(dir);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            found.append(it.key() + '=' + QString::fromUtf8(it.value()));
        found.sort();
        QCOMPARE(found, expected);
        // The views learn the renames as the user gave them, no name in between.
        QTRY_COMPARE(announced.size(), renamed.size());
        // The order in which the pairs are announced is left open, so both lists are compared
        // sorted. The wait above is for the number of pairs, and in rows without a rename it is
        // over at once.
        announced.sort();
        QCOMPARE(announced, renamed);
    }

    // A cycle of renames in which one member cannot be renamed (an ordinary
    // user in a sticky folder, the member being root's) and is skipped or the
    // task cancelled: the steps already done are undone, so that every item
    // keeps a name it had or was given and none is hidden under a temporary
    // name. Where another program took a name meanwhile, the item that cannot
    // go back is named with its temporary path and counts as failed, also
    // when the task was cancelled.
    void renameCycleCutShort_data()
    {
        QTest::addColumn<QString>("stuck");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<QStringList>("expected");  // name=content; "*" stands for the temporary number
        QTest::addColumn<QStringList>("report");
        const QStringList all{"1.txt=one", "2.txt=two", "3.txt=three"};
        const QString asked = "asked: Item cannot be renamed. Access denied.";
        // The order is 1.txt, 3.txt, 2.txt: 1.txt waits aside for 2.txt's name.
        // After a cancel the items not yet tried count nowhere; an item that
        // went back for another counts as skipped.
        for (const char* stuck : {"1.txt", "2.txt", "3.txt"}) {
            // 2.txt is tried last. By then 1.txt waits aside and 3.txt has become 1.txt, so after
            // a cancel both go back and count as skipped=2. A cancel at 1.txt or 3.txt leaves both
            // counts at 0. With Skip the stuck item counts as failed and the other two as skipped,
            // whichever member is stuck.
            const bool last = QByteArray(stuck) == "2.txt";
            QTest::addRow("%s stuck, skip", stuck) << stuck << "skip" << false << all
                                                  << QStringList{asked, "failed=1 skipped=2"};
            QTest::addRow("%s stuck, cancel", stuck)
                << stuck << "cancel" << false << all
                << QStringList{asked, last ? "failed=0 skipped=2" : "failed=0 skipped=0"};
        }
        // 3.txt has become 1.txt and cannot go back, since the outsider holds its old name; it
        // keeps the new one. 1.txt therefore finds its old name taken, and its new name 2.txt
        // still belongs to the stuck item, so it stays under the temporary name.
        const QStringList left{".ombrix-renaming-*=one", "1.txt=three", "2.txt=two", "3.txt=outsider"};
        // The place %1 is filled with the folder's path at the end of the test, because the tree
        // does not exist yet when the rows are made. The star stands for the number, which differs
        // from run to run.
        const QString told = "Item cannot be renamed. Both its names are taken, so it is left as %1/.ombrix-renaming-*. "
                             "| Item: %1/1.txt";
        QTest::newRow("2.txt stuck, skip, a name taken meanwhile")
            << "2.txt" << "skip" << true << left << QStringList{asked, "told: " + told, "failed=2 skipped=1"};
        // Compared with the skipped row one failure less is counted: the stuck item itself does
        // not count after a cancel, while the item left aside does.
        QTest::newRow("2.txt stuck, cancel, a name taken meanwhile")
            << "2.txt" << "cancel" << true << left << QStringList{asked, "kept: " + told, "failed=1 skipped=1"};
    }

    void renameCycleCutShort()
    {
        QFETCH(QString, stuck);
        QFETCH(QString, answer);
        QFETCH(bool, nameTaken);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, report);
        TempTree tree;
        // In a folder with the sticky bit an entry can be renamed only by its owner, the folder's
        // owner or root. The folder is open to all, so the mode stops the unprivileged user only
        // at the one file that is not theirs.
        QVERIFY(tree.makeDir("s", 01777));
        QVERIFY(tree.makeDir("out", 0777));
        const QString dir = tree.path("s");
        // In this function the name hides the helper contents(), so the files are read back one at
        // a time through tree.read(). The map is sorted by name.
        const QMap<QString, QByteArray> contents{{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}};
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            QVERIFY(tree.makeFile("s/" + it.key(), it.value()));
            // The stuck file keeps the owner it was made with. Giving files to another user needs
            // root's rights, so the test itself has to run with them.
            if (it.key() != stuck)
                QCOMPARE(::chown(QFile::encodeName(tree.path("s/" + it.key())).constData(), unprivilegedUid,
                                 unprivilegedGid), 0);
        }

        const QString reportFile = tree.path("out/report");
        QCOMPARE(runUnprivileged("renameCycleWithAStuckMember", {dir, answer, nameTaken ? "taken" : "", reportFile}),
                 0);

        // The list is compared without sorting it here, so it depends on the order in which
        // entryNames() gives the names. The temporary name starts with a dot and is expected
        // first.
        QStringList found;
        for (const QString& name : TempTree::entryNames(dir))
            found.append(name + '=' + QString::fromUtf8(tree.read("s/" + name)));
        QString number;
        for (QString& entry : found) {
            // The name must end in exactly six digits before the equals sign, otherwise the entry
            // stays as it is and the comparison fails. For example ".ombrix-renaming-123456=one"
            // becomes ".ombrix-renaming-*=one".
            static const QRegularExpression temporary("^\\.ombrix-renaming-(\\d{6})=");
            const QRegularExpressionMatch match = temporary.match(entry);
            if (match.hasMatch()) {
                number = match.captured(1);
                entry.replace(number, "*");
            }
        }
        QCOMPARE(found, expected);
        QFile written(reportFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(written.readAll());
        // Only the number found in the folder is replaced in the report. If the user was told a
        // different temporary name, its digits would remain and the comparison would fail, so this
        // also checks that the message names the item's real place.
        if (!number.isEmpty())
            text.replace(".ombrix-renaming-" + number, ".ombrix-renaming-*");
        // replaceInStrings() changes the list it is called on, so it works on a copy of the
        // fetched constant.
        QCOMPARE(text.split('\n'), QStringList(report).replaceInStrings("%1", dir));
    }

    // A failure tells its reason, as an ordinary user meets it, and offers
    // Retry, Skip and Skip all; the item stays where it was.
    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("type");
        // The text also steers the test, which compares it whole and looks at its beginning and
        // its end. Changing the wording here means changing those conditions too.
        QTest::addColumn<QString>("situation");
        // %s source, %t target, %d source folder, %f target folder, %v the volume's mount point,
        // %i the source as a folder
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("copy of a file that may not be read")
            << "copy" << "unreadable"
            << QStringList{"asked: File cannot be copied. Permission denied. [Retry Skip all] Source=%s, Target=%t"};
        // Two lines are expected: the warning from planning, which the piece answers by going on,
        // and then the error from the copy itself once the drive is full.
        QTest::newRow("copy onto a full drive")
            << "copy" << "full"
            << QStringList{"question: There is insufficient space on drive \"%v\" for this operation.",
                           "asked: File cannot be copied. No space left on device. [Retry Skip all] Source=%s, Target=%t"};
        QTest::newRow("copy into a folder that may not be written")
            << "copy" << "target folder read-only"
            << QStringList{"asked: File cannot be copied. Target location is not writable. [Retry Skip all] "
                           "Target location=%f"};
        QTest::newRow("move out of a folder that may not be written")
            << "move" << "source folder read-only"
            << QStringList{"asked: Item cannot be moved. Source location is not writable. [Retry Skip all] "
                           "Source location=%d"};
        // The content can be copied and removed, since s/a may be written to. Removing s/a itself
        // needs write access to s, which is missing, so only this last step fails and the message
        // speaks of deleting and not of moving.
        QTest::newRow("move of a folder to another drive out of a folder that may not be written")
            << "move" << "source folder read-only, folder to another drive"
            << QStringList{"asked: Folder cannot be deleted. Access denied. [Retry Skip all] Folder=%i"};
        QTest::newRow("move into a folder that may not be written")
            << "move" << "target folder read-only"
            << QStringList{"asked: Item cannot be moved. Target location is not writable. [Retry Skip all] "
                           "Target location=%f"};
    }

    void failuresSayWhy()
    {
        QFETCH(QString, type);
        QFETCH(QString, situation);
        QFETCH(QStringList, expected);
        TempTree tree;
        const bool folder = situation.endsWith("folder to another drive");
        // The unprivileged user writes the report here, so the folder has to be open to all
        // whatever the row does to s and t.
        QVERIFY(tree.makeDir("out", 0777));
        // Mode 0755 lets the unprivileged user list the folder and read from it but not add or
        // remove entries, while 0777 allows both. The item inside can thus be read, and only the
        // step that changes the folder fails.
        QVERIFY(tree.makeDir("s", situation.startsWith("source folder read-only") ? 0755 : 0777));
        QVERIFY(tree.makeDir("t", situation == "target folder read-only" ? 0755 : 0777));
        // In the row with the full drive 2 MiB go onto a volume of 1 MiB, so the copy must break
        // off part way. The other rows need only a few bytes.
        const QByteArray content = situation == "full" ? randomBytes(2 * 1024 * 1024) : QByteArray("content");
        if (folder) {
            QVERIFY(tree.makeDir("s/a", 0777));
            QVERIFY(tree.makeFile("s/a/f", content, 0666));
        } else {
            // With mode 0600 only the owner may read, and the file belongs to the user of the
            // test, not to the one who copies.
            QVERIFY(tree.makeFile("s/a", content, situation == "unreadable" ? 0600 : 0666));
        }
        QString targetDir = tree.path("t");
        std::unique_ptr<SmallVolume> volume;
        if (situation == "full" || folder) {
            volume = std::make_unique<SmallVolume>(1024 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetDir = volume->root();
        }

        const QString reportFile = tree.path("out/report");
        QCOMPARE(runUnprivileged("transferTellingWhy", {type, tree.path("s/a"), targetDir, reportFile}), 0);

        QFile written(reportFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QStringList lines = expected;
        // The places are filled with formatted paths, as the messages show them, except %v, which
        // is the bare mount point. The source appears twice, as a file for %s and as a folder for
        // %i, because the path's kind is part of what is formatted.
        lines.replaceInStrings("%s", filePath(tree.path("s/a")).toFormattedPath());
        lines.replaceInStrings("%t", filePath(targetDir + "/a").toFormattedPath());
        lines.replaceInStrings("%d", dirPath(tree.path("s")).toFormattedPath());
        lines.replaceInStrings("%f", dirPath(targetDir).toFormattedPath());
        lines.replaceInStrings("%v", targetDir);
        lines.replaceInStrings("%i", dirPath(tree.path("s/a")).toFormattedPath());
        QCOMPARE(QString::fromUtf8(written.readAll()).split('\n'), lines);
        if (folder) {
            // Everything in it moved; the folder itself stays where it was.
            QVERIFY(QFileInfo(tree.path("s/a")).isDir());
            QCOMPARE(TempTree::entryNames(tree.path("s/a")), QStringList());
            QFile moved(targetDir + "/a/f");
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), content);
            return;
        }
        // After the skipped failure the source has its old bytes and the target folder is empty.
        // For the full drive this means that the part already written has been removed again.
        QVERIFY(tree.read("s/a") == content);
        QCOMPARE(TempTree::entryNames(targetDir), QStringList());
    }

    // Every kind of transfer names the folders it made items in, so that
    // views of them list them at once.
    void newItemsNameTheirFolders_data()
    {
        QTest::addColumn<Type>("type");
        QTest::newRow("copy") << Type::Copy;
        QTest::newRow("move") << Type::Move;
        QTest::newRow("compress") << Type::Compress;
        QTest::newRow("extract") << Type::Extract;
    }

    void newItemsNameTheirFolders()
    {
        QFETCH(Type, type);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d/a", "t/"}));
        const Path archiveRoot = Path::archiveRoot(Path(tree.path("x.zip")));
        if (type == Type::Extract)
            QVERIFY(makeArchive(tree.path("x.zip"), tree.path("s"), {"d"}));
        // The folders may arrive in several signals, so they are added up, and the checks ask
        // whether a folder is contained and not for an exact list.
        Paths named;
        QObject receiver;
        connect(CoreObjects::broadcast(), &Broadcast::itemsCreatedIn, &receiver,
                [&named](const Paths& dirs) { named += dirs; });
        const bool compress = type == Type::Compress;
        // An extraction names the archive as its source folder and passes no items, which takes
        // everything in it. The check for t/d/a below rests on that.
        auto* task = new TransferItemsTask(type, type == Type::Extract ? archiveRoot : Path(),
                                           type == Type::Extract ? PathInfos() : selection({tree.path("s/d")}),
                                           QString(), compress ? archiveRoot : dirPath(tree.path("t")), false);
        QVERIFY(runsToTheEnd(task));
        // Compressing makes items in two places: a inside the folder d of the archive, and the new
        // file x.zip in the root of the tree. Views of either must be told.
        if (compress) {
            QVERIFY2(named.contains(archiveRoot.childDir("d")), qPrintable(archiveRoot.toString()));
            QVERIFY(named.contains(dirPath(tree.root())));
        } else {
            QVERIFY(QFile::exists(tree.path("t/d/a")));
            QVERIFY(named.contains(dirPath(tree.path("t"))));
        }
    }

    // A copied folder is made no more open than its source, also while it is
    // filled, and takes the source's mode and times once its last item is in,
    // as cp -a does; so does a folder moved to another drive. An item inside
    // that cannot be copied (a pipe) is skipped, or the task cancelled there:
    // the folder still has its mode and times, and the views of its parent
    // are told of it.
    void copiedFoldersKeepModeAndTimes_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cancel");
        for (Type type : {Type::Copy, Type::Move}) {
            const char* name = type == Type::Copy ? "copy" : "move to another drive";
            // 02755 adds the set-group-ID bit, which must be kept as well. 0555 lacks write
            // permission even for the owner, so the copy needs wider owner rights while it is
            // filled than it has in the end.
            for (int mode : {0700, 0750, 02755, 0555}) {
                QTest::addRow("%s, %04o", name, mode) << type << mode << false;
                QTest::addRow("%s, %04o, cancelled", name, mode) << type << mode << true;
            }
        }
    }

    void copiedFoldersKeepModeAndTimes()
    {
        QFETCH(Type, type);
        QFETCH(int, mode);
        QFETCH(bool, cancel);
        // With an empty umask the system removes no permission bits from what the task creates. A
        // copy that is too open at first would otherwise be hidden by the usual mask. The mask
        // belongs to the whole process, hence the guard.
        const mode_t oldMask = ::umask(0);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d/a", "s/d/sub/b", "t/"}));
        // What is read back: the pipe is no file to read.
        const QHash<QString, QByteArray> original = contents(tree.path("s"));
        // Made after the contents were read, because opening a pipe for reading waits until
        // someone writes to it.
        QVERIFY(tree.makeFifo("s/d/sub/pipe"));
        // Distinct times to the nanosecond, set last.
        const QStringList dirs{"d", "d/sub"};
        QHash<QString, timespec> modified;
        for (qsizetype i = 0; i < dirs.size(); ++i) {
            const QByteArray path = QFile::encodeName(tree.path("s/" + dirs.at(i)));
            // The access time is left alone. Folder d gets 1500000000 s and 123456789 ns and d/sub
            // one more of each, so a copy that mixed up the two folders or dropped the nanoseconds
            // would be noticed.
            const timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {time_t(1500000000 + i), 123456789 + long(i)}};
            QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
            modified.insert(dirs.at(i), times[1]);
        }
        // The modes come after the content, since a folder without write permission would refuse
        // new entries to an ordinary user. Changing a mode does not touch the modification time,
        // so the times set above stay.
        for (const QString& dir : dirs)
            QCOMPARE(::chmod(QFile::encodeName(tree.path("s/" + dir)).constData(), mode_t(mode)), 0);
        QString targetDir = tree.path("t");
        std::unique_ptr<SmallVolume> volume;
        // On one drive a move only renames the folder and copies nothing, so the rows for a move
        // need another volume.
        if (type == Type::Move) {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetDir = volume->root();
        }
        Paths named;
        QObject receiver;
        connect(CoreObjects::broadcast(), &Broadcast::itemsCreatedIn, &receiver,
                [&named](const Paths& folders) { named += folders; });

        auto* task = new TransferItemsTask(type, Path(), selection({tree.path("s/d")}), QString(), dirPath(targetDir),
                                           false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList widerWhileFilled;
        int asked = 0;
        runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
            ++asked;
            for (const QString& dir : dirs) {
                // The look is taken while the question about the pipe is open, when the folders
                // are only partly filled. The owner may have full rights for that time, but
                // nothing beyond the source's mode is allowed to anyone else. For mode 0555 the
                // limit is 0755: a folder at 0777 leaves 0022 and is noted.
                const mode_t now = statOf(targetDir + '/' + dir).st_mode & 07777;
                if ((now & ~mode_t(mode | 0700)) != 0)
                    widerWhileFilled.append(dir + QString::asprintf(" %04o", unsigned(now)));
            }
            static_cast<JobIssue*>(issue)->result = JobIssue::Skip;
            return cancel ? Reply::Abort : Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        // The pipe is the only item that cannot be copied, so exactly one question is right. None
        // would mean that the check of the modes above did not run at all.
        QCOMPARE(asked, 1);
        QCOMPARE(widerWhileFilled, QStringList());

        for (const QString& dir : dirs) {
            const struct stat copy = statOf(targetDir + '/' + dir);
            // Mode and name are compared as text, so that a failure shows the folder and the mode
            // in octal.
            QCOMPARE(QString::asprintf("%s %04o", qPrintable(dir), unsigned(copy.st_mode & 07777)),
                     QString::asprintf("%s %04o", qPrintable(dir), unsigned(mode)));
            QCOMPARE(qint64(copy.st_mtim.tv_sec), qint64(modified.value(dir).tv_sec));
            QCOMPARE(qint64(copy.st_mtim.tv_nsec), qint64(modified.value(dir).tv_nsec));
        }
        QVERIFY(!QFileInfo::exists(targetDir + "/d/sub/pipe"));
        // Folders come first: a cancel at the pipe leaves d/a out.
        QHash<QString, QByteArray> arrived = original;
        if (cancel)
            arrived.remove("d/a");
        QCOMPARE(contents(targetDir), arrived);
        QVERIFY(named.contains(dirPath(targetDir)));
    }

    // Whole tasks run to their end with the real jobs.
    void transfers_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("otherDrive");
        QTest::newRow("copy") << Type::Copy << false;
        QTest::newRow("move on one drive") << Type::Move << false;
        QTest::newRow("copy to another drive") << Type::Copy << true;
        QTest::newRow("move to another drive") << Type::Move << true;
    }

    void transfers()
    {
        QFETCH(Type, type);
        QFETCH(bool, otherDrive);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d/a", "s/d/sub/b", "s/d/empty/", "s/e", "t/"}));
        std::unique_ptr<SmallVolume> volume;
        QString targetDir = tree.path("t");
        if (otherDrive) {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetDir = volume->root();
        }
        const QHash<QString, QByteArray> original = contents(tree.path("s"));
        // Nothing in the target clashes, so the helper's single answer is enough and another
        // question would make the run fail.
        QVERIFY(runsToTheEnd(new TransferItemsTask(type, Path(), selection(absolute(tree, {"s/d", "s/e"})), QString(),
                                                   dirPath(targetDir), false)));
        QCOMPARE(contents(targetDir), original);
        // An empty folder does not appear in contents(), so its arrival needs this check of its
        // own.
        QVERIFY(QFileInfo(targetDir + "/d/empty").isDir());
        if (type == Type::Move)
            QCOMPARE(TempTree::entryNames(tree.path("s")), QStringList());
        else
            QCOMPARE(contents(tree.path("s")), original);
    }

    // Faults in the middle of whole tasks: nothing reported as done that was
    // not, no source lost, no partial file left looking complete.
    void faults_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("fault");
        for (Type type : {Type::Copy, Type::Move}) {
            const char* name = type == Type::Copy ? "copy" : "move";
            QTest::addRow("%s: disk full", name) << type << "full";
            QTest::addRow("%s: source deleted meanwhile", name) << type << "deleted";
            QTest::addRow("%s: abort in the middle", name) << type << "abort";
            QTest::addRow("%s: target read-only", name) << type << "readonly";
        }
    }

    void faults()
    {
        QFETCH(Type, type);
        QFETCH(QString, fault);
        TempTree tree;
        // Sorted as the jobs see them: a, b, c, then the big file.
        QVERIFY(tree.makeFile("s/a", randomBytes(30 * 1024)));
        QVERIFY(tree.makeFile("s/b", randomBytes(40 * 1024)));
        QVERIFY(tree.makeFile("s/c", randomBytes(50 * 1024)));
        // The first three files take 120 KiB and fit on the volume of 1024 KiB. In the "full" rows
        // the last has 3 MiB and cannot fit, so the fault comes after three good files; in the
        // other rows it is small and no lack of space gets in the way.
        QVERIFY(tree.makeFile("s/z", randomBytes(fault == "full" ? 3 * 1024 * 1024 : 10)));

        // Always another drive, so that a move copies before it deletes.
        SmallVolume volume(1024 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QString targetDir = volume.root();
        // The folder has to be made before the volume becomes read-only; afterwards it could not
        // be.
        if (fault == "readonly") {
            targetDir = volume.path(QStringLiteral("t"));
            QVERIFY(QDir().mkpath(targetDir));
            QVERIFY(volume.remountReadOnly());
        }
        const QHash<QString, QByteArray> original = contents(tree.path("s"));
        auto* task = new TransferItemsTask(type, Path(), selection(absolute(tree, {"s/a", "s/b", "s/c", "s/z"})),
                                           QString(), dirPath(targetDir), false);
        TaskRunner runner(task);
        QStringList reported;
        // The "full" rows are warned about the space while planning. The answer lets the task go
        // on, so that the shortage is met in the middle of the copy.
        runner.answerer().answerAlways(AbstractIssue::YesNoQuestion, Answers::yes());
        if (fault == "deleted") {
            // Between planning and running, b goes away.
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, [&](AbstractIssue*) {
                QFile::remove(tree.path("s/b"));
                return Reply::Answered;
            });
        } else if (fault == "abort") {
            // The missing b makes the job ask, and the handler below answers that question with an
            // abort. By the order of the files a is done then and c has not been started.
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, [&](AbstractIssue*) {
                QFile::remove(tree.path("s/b"));
                return Reply::Answered;
            });
        } else {
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        }
        if (fault == "abort") {
            runner.answerer().answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
                reported.append(static_cast<JobIssue*>(issue)->message);
                return Reply::Abort;
            });
        } else {
            runner.answerer().answerAlways(AbstractIssue::Job, recordTo(&reported));
        }
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&reported));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());

        // The failure was told to the user.
        QVERIFY2(!reported.isEmpty(), qPrintable(fault));
        // The test itself deleted b, so it must not count as lost by the task. For the other
        // faults all four files have to be accounted for.
        QHash<QString, QByteArray> expected = original;
        if (fault == "deleted" || fault == "abort")
            expected.remove("b");
        QCOMPARE(checkNothingLost(expected, tree.path("s"), targetDir, type == Type::Move), QString());
        if (fault == "abort") {
            // Nothing after the abort was transferred.
            QVERIFY(!QFile::exists(targetDir + "/c"));
            QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Running);
        }
        // The big file must not be there even in part: a cut-off file under its final name would
        // look complete.
        if (fault == "full")
            QVERIFY(!QFile::exists(targetDir + "/z"));
        if (fault == "readonly")
            QCOMPARE(TempTree::entryNames(targetDir), QStringList());
        // No stray temporary items.
        for (const QString& name : TempTree::entryNames(targetDir))
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
    }

    // Archive round trips with the real archiver: compress, extract, and a
    // move into an archive that deletes its sources only once they are in.
    void archiveTransfers_data()
    {
        QTest::addColumn<Type>("type");
        QTest::newRow("compress") << Type::Compress;
        QTest::newRow("move into an archive") << Type::Move;
    }

    void archiveTransfers()
    {
        QFETCH(Type, type);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/d/a", "s/d/sub/b", "s/e", "out/"}));
        const QHash<QString, QByteArray> original = contents(tree.path("s"));
        const Path archiveRoot = Path::archiveRoot(Path(tree.path("x.7z")));
        {
            // The block ends the first runner before the extraction sets up its own, so the two
            // tasks do not overlap.
            auto* task = new TransferItemsTask(type, Path(), selection(absolute(tree, {"s/d", "s/e"})), QString(),
                                               archiveRoot, false);
            TaskRunner runner(task);
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
            runner.start();
            QVERIFY(runner.waitForFinished());
            QCOMPARE(runner.answerer().failures(), QStringList());
            QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Finished);
        }
        // Folders that hold files need no entries of their own.
        QStringList files = archiveEntries(tree.path("x.7z"));
        files.removeIf([](const QString& entry) { return entry.endsWith('/'); });
        QCOMPARE(files, (QStringList{"d/a", "d/sub/b", "e"}));
        if (type == Type::Move)
            QCOMPARE(TempTree::entryNames(tree.path("s")), QStringList());
        else
            QCOMPARE(contents(tree.path("s")), original);
        {
            // No items are passed, so the whole archive is unpacked. Comparing with the content
            // read before the first task checks the way in and the way out together, also when the
            // move has removed the sources.
            auto* task = new TransferItemsTask(Type::Extract, archiveRoot, PathInfos(), QString(),
                                               dirPath(tree.path("out")), false);
            TaskRunner runner(task);
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
            runner.start();
            QVERIFY(runner.waitForFinished());
            QCOMPARE(runner.answerer().failures(), QStringList());
        }
        QCOMPARE(contents(tree.path("out")), original);
    }

    // Copies keep the modification time as finely as the file system and the
    // archive hold it, as "cp -p" does.
    void timesToTheNanosecond_data()
    {
        QTest::addColumn<QString>("how");
        // The value depends on the way taken. The archive counts in steps of 100 ns, so 123456789
        // becomes 1234567 whole steps, which is 123456700; the other ways keep all digits.
        QTest::addColumn<long>("expectedNanoseconds");
        QTest::newRow("copy") << "copy" << 123456789L;
        QTest::newRow("copy of a link") << "link" << 123456789L;
        QTest::newRow("move to another drive") << "other drive" << 123456789L;
        // The archive holds tenths of a microsecond.
        QTest::newRow("extraction") << "extract" << 123456700L;
    }

    void timesToTheNanosecond()
    {
        QFETCH(QString, how);
        QFETCH(long, expectedNanoseconds);
        TempTree tree;
        QVERIFY(makeTree(tree, {"s/f", "t/"}));
        const timespec fine{1600000000, 123456789};
        const timespec times[2] = {fine, fine};
        QString item = tree.path("s/f");
        if (how == QLatin1String("link")) {
            QVERIFY(tree.makeSymlink("s/link", QStringLiteral("f")));
            item = tree.path("s/link");
        }
        // AT_SYMLINK_NOFOLLOW sets the time of the link and not that of the file it points to. The
        // reading below uses lstat() for the same reason; for an ordinary file it makes no
        // difference.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        std::unique_ptr<SmallVolume> volume;
        QString targetDir = tree.path("t");
        Type type = Type::Copy;
        PathInfos items = selection({item});
        Path sourceDir;
        if (how == QLatin1String("other drive")) {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetDir = volume->root();
            type = Type::Move;
        } else if (how == QLatin1String("extract")) {
            QVERIFY(makeArchive(tree.path("x.7z"), tree.path("s"), {QStringLiteral("f")}));
            type = Type::Extract;
            sourceDir = Path::archiveRoot(Path(tree.path("x.7z")));
            // The items on disk are dropped for the extraction, whose source is the archive named
            // just above; an empty list stands for all of it.
            items = PathInfos();
        }
        QVERIFY(runsToTheEnd(new TransferItemsTask(type, sourceDir, items, QString(), dirPath(targetDir), false)));
        struct stat copied;
        const QString copy = targetDir + QLatin1Char('/') + QFileInfo(item).fileName();
        QCOMPARE(::lstat(QFile::encodeName(copy).constData(), &copied), 0);
        // The copy of a link must be a link again. A copy of the file behind it would have the
        // right name but be the wrong kind of item.
        QCOMPARE(S_ISLNK(copied.st_mode), how == QLatin1String("link"));
        QCOMPARE(qint64(copied.st_mtim.tv_sec), qint64(fine.tv_sec));
        QCOMPARE(long(copied.st_mtim.tv_nsec), expectedNanoseconds);
    }

    // Merged folders keep what only the target held.
    void mergedFoldersKeepTheirOwnItems_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("fromArchive");
        QTest::newRow("copy into an archive") << Type::Copy << false;
        QTest::newRow("move into an archive") << Type::Move << false;
        QTest::newRow("copy inside an archive") << Type::Copy << true;
        QTest::newRow("move inside an archive") << Type::Move << true;
    }

    void mergedFoldersKeepTheirOwnItems()
    {
        QFETCH(Type, type);
        QFETCH(bool, fromArchive);
        TempTree tree;
        // Both folders d have a sub and an empty, so the merge goes down more than one level. The
        // target alone holds keep, sub/old and empty/kept, the source alone a and sub/b. The empty
        // source folder must not push out the filled one in the target.
        QVERIFY(makeTree(tree, {"pack/dst/d/keep", "pack/dst/d/sub/old", "pack/dst/d/empty/kept", "pack/src/d/a",
                             "pack/src/d/sub/b", "pack/src/d/empty/"}));
        const QString archive = tree.path("x.7z");
        // When the source lies on disk only dst is packed, otherwise both folders are. Then source
        // and target are in the same archive.
        QVERIFY(makeArchive(archive, tree.path("pack"), fromArchive ? QStringList{"dst", "src"} : QStringList{"dst"}));
        const Path root = Path::archiveRoot(Path(archive));
        const Path target = root.childDir("dst");
        PathInfos selected;
        Path sourceDir;
        if (fromArchive) {
            sourceDir = root.childDir("src");
            // The item exists in the archive, so its description is written by hand. The mode is
            // octal: 040000 marks a folder and 0755 gives its permissions.
            selected.append(PathInfo(sourceDir.childDir("d"), 0, 1, 040755));
        } else {
            selected = selection({tree.path("pack/src/d")});
        }
        auto* task = new TransferItemsTask(type, sourceDir, selected, QString(), target, false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        const QStringList entries = archiveEntries(archive);
        QStringList files = entries;
        files.removeIf([](const QString& entry) { return entry.endsWith('/'); });
        // Written in the order in which the archive's entries are compared, which is by name.
        // Copying inside the archive leaves the source's two files in place, and they are added
        // behind these.
        QStringList expected{"dst/d/a", "dst/d/empty/kept", "dst/d/keep", "dst/d/sub/b", "dst/d/sub/old"};
        if (fromArchive && type == Type::Copy)
            expected << "src/d/a" << "src/d/sub/b";
        QCOMPARE(files, expected);
        // A move leaves no emptied source folder behind.
        if (type == Type::Move && fromArchive)
            QVERIFY2(!entries.contains("src/d/"), qPrintable(entries.join(' ')));
        if (type == Type::Move && !fromArchive)
            QVERIFY(!tree.exists("pack/src/d"));
    }

    // Replacing the folder that holds the moved item would delete the item
    // before it moves, whichever name the item is reached under.
    void replacingTheSourcesFolderIsRefused_data()
    {
        QTest::addColumn<Type>("type");
        // The way by which the source is reached. The target is b in each row and already has a
        // folder x, so putting the item x there clashes with that folder.
        QTest::addColumn<QString>("via");
        for (const QString& via : {QString(), QStringLiteral("link"), QStringLiteral("bind mount"),
                                   QStringLiteral("bind mount of a folder inside")}) {
            const QString suffix = via.isEmpty() ? QString() : QStringLiteral(", through a ") + via;
            QTest::newRow(qPrintable(QStringLiteral("copy") + suffix)) << Type::Copy << via;
            QTest::newRow(qPrintable(QStringLiteral("move") + suffix)) << Type::Move << via;
        }
    }

    void replacingTheSourcesFolderIsRefused()
    {
        QFETCH(Type, type);
        QFETCH(QString, via);
        TempTree tree;
        // The item is b/x/x and goes into b, where its name belongs to b/x, the folder it lies in.
        // Replacing that folder would first delete b/x with the item in it, and then there would
        // be nothing left to transfer.
        QVERIFY(makeTree(tree, {"b/x/x/f", "b/x/other"}));
        // The folder that holds the source, under the name it is reached by.
        QString holder = tree.path("b/x");
        std::unique_ptr<OB::Test::BindMount> mount;
        if (via == QLatin1String("link")) {
            QVERIFY(tree.makeSymlink("alias", tree.path("b/x")));
            holder = tree.path("alias");
        } else if (via == QLatin1String("bind mount")) {
            mount = std::make_unique<OB::Test::BindMount>(tree.path("b/x"));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
            holder = mount->root();
        } else if (via == QLatin1String("bind mount of a folder inside")) {
            // The item lies in b/x/s, which a walk up from the mount never passes.
            QVERIFY(makeTree(tree, {"b/x/s/x/g"}));
            mount = std::make_unique<OB::Test::BindMount>(tree.path("b/x/s"));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
            holder = mount->root();
        }
        // Only b is hashed, after the set-up is complete. The link lies beside b and does not
        // count.
        const QByteArray before = TempTree::treeHash(tree.path("b"));
        auto* task = new TransferItemsTask(type, dirPath(holder), selection({holder + QStringLiteral("/x")}),
                                           QString(), dirPath(tree.path("b")), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
        runner.start();
        QVERIFY(runner.waitForFinished());
        // The unchanged tree alone would not be enough, since a task that silently did nothing
        // would pass too. The user has to be told as well.
        QVERIFY(runner.answerer().raisedTypes().contains(AbstractIssue::TaskFailed));
        QCOMPARE(TempTree::treeHash(tree.path("b")), before);
    }

    // The archiver dies while it compresses: the failure is told, the archive
    // keeps what it had and a move keeps its sources.
    void archiverCrash_data()
    {
        QTest::addColumn<Type>("type");
        QTest::newRow("compress") << Type::Compress;
        QTest::newRow("move into an archive") << Type::Move;
    }

    void archiverCrash()
    {
        QFETCH(Type, type);
        TempTree tree;
        QVERIFY(makeTree(tree, {"old/keep", "s/a"}));
        QVERIFY(tree.makeFile("s/big", randomBytes(4 * 1024 * 1024)));
        QVERIFY(makeArchive(tree.path("x.7z"), tree.path("old"), {"keep"}));
        const QByteArray archiveBefore = tree.read("x.7z");
        // Both states are taken before the start: the archive byte by byte, the sources as a hash
        // over their tree.
        const QByteArray sourcesBefore = TempTree::treeHash(tree.path("s"));

        auto* task = new TransferItemsTask(type, Path(), selection(absolute(tree, {"s/a", "s/big"})), QString(),
                                           Path::archiveRoot(Path(tree.path("x.7z"))), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList reported;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&reported));
        runner.answerer().answerAlways(AbstractIssue::Job, recordTo(&reported));
        // The archiver is held before it can finish, then crashes.
        const QString held = tree.path("held-archiver");
        // The archive above is made first, and the script is in place before the task starts and
        // looks for its archiver. The setting is shared by the whole process, so the guard on the
        // following line resets it for later tests also when a check fails.
        SevenZipArchiver::setDefaultProgram(holdingArchiver(tree, held));
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        runner.start();
        // The wait ends in both cases, when the archiver is held and when the task is over without
        // having started it. The check that follows tells the two apart, so an early end gives its
        // own message and not just a timeout.
        QTRY_VERIFY(QFile::exists(held) || runner.isFinished());
        QVERIFY2(QFile::exists(held), "the task ended without adding to the archive");
        // The script writes the id with a line break, which is trimmed. Text that is no number
        // gives 0 and is stopped by the next check.
        const pid_t pid = pid_t(tree.read("held-archiver").trimmed().toLongLong());
        // The check must come before kill(): an id of 0 would signal the test's own process group,
        // and -1 all processes the user may signal.
        QVERIFY(pid > 0);
        // Only the archiver this test started, by its id.
        QCOMPARE(::kill(pid, SIGSEGV), 0);
        // The process is stopped and takes the signal sent before only when it runs again, so
        // SIGCONT has to follow. It then dies at once, the waiting script sees its end and crashes
        // in turn, and the task meets a crashed archiver.
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QVERIFY(!reported.isEmpty());
        // The archive must be the same to the last byte, and not merely still hold the file keep.
        // Together with the next check this shows that a move does not delete its sources before
        // the archive is written.
        QCOMPARE(tree.read("x.7z"), archiveBefore);
        QCOMPARE(TempTree::treeHash(tree.path("s")), sourcesBefore);
    }
};

// A class with Q_OBJECT that is declared in a .cpp file needs moc's output included in the same
// file, after the class. Without the include that follows, the class's meta-object would be
// missing and the program would not link.
OB_TEST_MAIN(TestTransferItemsTask)
#include "tst_transferitemstask.moc"
