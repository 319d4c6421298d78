#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfertesting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Type = TransferItemsTask::Type;

using OB::Test::dirPath;

namespace {

// Set in the child that copies until it is killed: the source, the target
// folder and the user's state folder, which its next start shares, one per
// line.
const char killedCopyVariable[] = "OB_TEST_COPY_TO_BE_KILLED";
// What the child says once it stands inside the copy, before its instance folder.
const QByteArray insideTheCopy = "inside the copy: ";

// Set in the child that replaces a folder until it is killed: the source
// (the archive of an extraction), the target folder and the user's state
// folder, one per line.
const char killedReplaceVariable[] = "OB_TEST_REPLACE_TO_BE_KILLED";
// What the child says once it stands at the chosen step of the replacement.
const QByteArray atTheStep = "at the step\n";

// Waits for the child to say `line`; false when it ended or kept silent.
bool waitForLine(QProcess& child, const QByteArray& line)
{
    while (child.waitForReadyRead(waitTimeoutMs)) {
        while (child.canReadLine()) {
            if (child.readLine() == line)
                return true;
        }
    }
    return false;
}

constexpr qint64 MiB = 1024 * 1024;

QByteArray wholeContent(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 8191) & 0xff);
    return data;
}

struct stat statusOf(const QString& path)
{
    struct stat st;
    std::memset(&st, 0, sizeof st);
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What this process holds open of `folder` and the items below it.
QStringList openedWithin(const QString& folder)
{
    QStringList opened;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString shown = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (shown == folder || shown.startsWith(folder + QLatin1Char('/')))
            opened.append(shown);
    }
    return opened;
}

// Runs a copy or move of one item into a folder to its end; false with the
// reason when it did not finish in order.
bool transferToTheEnd(Type type, const QString& item, const QString& targetDir, TaskInfo* last, QString* why)
{
    TaskRunner runner(new TransferItemsTask(type, Path(), selection({item}), QString(), dirPath(targetDir), false));
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    // A target found there is answered as a user who keeps the newer file.
    runner.answerer().answerAlways(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::KeepNewer, true));
    // and a folder found there as one who merges into it.
    runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
    runner.start();
    if (!runner.waitForFinished() || !runner.answerer().failures().isEmpty()) {
        *why = runner.answerer().failures().join(QLatin1Char('\n'));
        return false;
    }
    *last = runner.lastInfo();
    // The task ended, though kept, holds nothing open there: a volume can go.
    const QStringList opened = openedWithin(targetDir);
    if (!opened.isEmpty()) {
        *why = QStringLiteral("still open: ") + opened.join(QStringLiteral(", "));
        return false;
    }
    return runner.statusChanges().constLast() == TaskStatus::Finished;
}

}

// A copy's target name holds only a whole copy, and a whole copy holds every
// byte the source does: to its end whatever its status tells, holes kept.
class TestWholeCopies : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

    // In the child: starts the transfer and stops it inside the copy of the
    // file, its partial file made and written to; tells the parent where its
    // instance's temporary folder is and waits to be killed.
    void transferUntilKilled(Type type, const QString& source, const QString& targetDir, bool unnamedFiles)
    {
        auto* task = new TransferItemsTask(type, Path(), selection({source}), QString(), dirPath(targetDir), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        // Asked as the partial file is made, the pause comes at the copy's
        // first report of progress.
        FileSystem::setPartialFileHooks(!unnamedFiles, [task](const Path&) { task->pauseTask(); });
        runner.start();
        QVERIFY(runner.waitForPaused());
        const QByteArray said = insideTheCopy + QFile::encodeName(CorePreferences::temporaryDir().toString()) + '\n';
        QCOMPARE(std::fwrite(said.constData(), 1, size_t(said.size()), stdout), size_t(said.size()));
        std::fflush(stdout);
        for (;;)
            ::pause();
    }

    // In the child: replaces the target's folder "report" by the source's
    // and stops at `step`, the old folder half deleted at the deletion; says
    // so and waits to be killed.
    void replaceUntilKilled(Type type, const QString& source, const QString& targetDir,
                            FileSystem::ReplaceStep step, bool swap)
    {
        TransferItemsTask* task = type == Type::Extract
            ? new TransferItemsTask(type, Path::archiveRoot(Path(source)), {}, QString(), dirPath(targetDir), false)
            : new TransferItemsTask(type, Path(), selection({source}), QString(), dirPath(targetDir), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        FileSystem::setReplaceHooks(swap, [step](FileSystem::ReplaceStep now, const Path& old) {
            if (now != step)
                return;
            if (step == FileSystem::ReplaceStep::Deleting)
                QDir(old.toString() + QStringLiteral("/2026")).removeRecursively();
            std::fwrite(atTheStep.constData(), 1, size_t(atTheStep.size()), stdout);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
        runner.start();
        // Killed at the step; a run that never gets there ends the wait.
        runner.waitForFinished();
        QFAIL("the replacement ended without reaching its step");
    }

private slots:
    void initTestCase()
    {
        m_core = std::make_unique<CoreObjects>(nullptr);
    }

    void cleanupTestCase()
    {
        m_core.reset();
    }

    // A copy killed midway (a crash, a power cut) leaves nothing under the
    // target's name, so copying again with "keep newer" copies. A new file
    // is written without a name, so nothing of it is left; where the file
    // system has no unnamed files, the next start removes the partial file,
    // of any size, also after a reboot emptied the temporary folders. A
    // folder made for the copy is filled under its own name, its files each
    // whole: the next start names it as one that may be incomplete and keeps
    // it. A move keeps the source of what it had not finished.
    void copyKilledMidway_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        for (bool unnamed : {true, false}) {
            const char* course = unnamed ? "" : ", no unnamed files";
            QTest::addRow("copy%s", course) << Type::Copy << "big" << 12 * MiB << unnamed;
            QTest::addRow("move to another volume%s", course) << Type::Move << "big" << 12 * MiB << unnamed;
            QTest::addRow("copy of a small file%s", course) << Type::Copy << "small" << 300 * qint64(1024) << unnamed;
            QTest::addRow("folder%s", course) << Type::Copy << "dir" << 12 * MiB << unnamed;
            QTest::addRow("folder moved to another volume%s", course) << Type::Move << "dir" << 300 * qint64(1024)
                                                                      << unnamed;
        }
    }

    void copyKilledMidway()
    {
        QFETCH(Type, type);
        QFETCH(QString, item);
        QFETCH(qint64, size);
        QFETCH(bool, unnamedFiles);
        const QByteArray childTask = qgetenv(killedCopyVariable);
        if (!childTask.isEmpty()) {
            const QStringList paths = QFile::decodeName(childTask).split(QLatin1Char('\n'));
            qputenv("XDG_STATE_HOME", QFile::encodeName(paths.at(2)));
            transferUntilKilled(type, paths.at(0), paths.at(1), unnamedFiles);
            return;
        }

        TempTree tree;
        const bool folder = item == QLatin1String("dir");
        const QString file = folder ? QStringLiteral("s/dir/f") : QStringLiteral("s/") + item;
        const QByteArray data = wholeContent(size);
        QVERIFY(tree.makeFile(file, data));
        // Older than any copy made now.
        QVERIFY(tree.setTime(file, 1300000000));
        const QString source = tree.path(QStringLiteral("s/") + item);
        std::unique_ptr<SmallVolume> volume;
        QString targetDir = tree.path(QStringLiteral("t"));
        if (type == Type::Move) {
            volume = std::make_unique<SmallVolume>(64 * MiB);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetDir = volume->root();
        } else {
            QVERIFY(tree.makeDir(QStringLiteral("t")));
        }
        const QString target = targetDir + QLatin1Char('/') + item;
        // Where the partial file lies, and the copy of the file once whole.
        const QString partialDir = folder ? target : targetDir;
        const QString copied = folder ? target + QStringLiteral("/f") : target;

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(killedCopyVariable),
                           source + QLatin1Char('\n') + targetDir + QLatin1Char('\n') + qEnvironmentVariable("XDG_STATE_HOME"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    testClassArguments({QStringLiteral("copyKilledMidway:") + QString::fromUtf8(QTest::currentDataTag())}));
        const auto killed = qScopeGuard([&child] {
            child.kill();
            child.waitForFinished();
        });
        QString instance;
        while (instance.isEmpty() && child.waitForReadyRead(waitTimeoutMs)) {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith(insideTheCopy))
                    instance = QFile::decodeName(line.mid(insideTheCopy.size()));
            }
        }
        QVERIFY2(!instance.isEmpty(), child.readAllStandardError().constData());
        // The data so far is in a file of the folder that has no name.
        const QList<qint64> unnamed = TempTree::unnamedFileSizes(partialDir, child.processId());
        QCOMPARE(unnamed.size(), unnamedFiles ? 1 : 0);
        if (unnamedFiles)
            QVERIFY(unnamed.first() > 0 && unnamed.first() <= data.size());
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY2(!FileSystem::exists(copied), "a partial copy stands under the target's name");
        QCOMPARE(FileSystem::exists(target), folder);
        const QStringList left = TempTree::entryNames(partialDir);
        QString partial;
        if (unnamedFiles) {
            QCOMPARE(left, QStringList());
        } else {
            QCOMPARE(left.size(), 1);
            QVERIFY2(left.first().startsWith(QLatin1String(".ombrix-copy-")), qPrintable(left.first()));
            partial = partialDir + QLatin1Char('/') + left.first();
            const qint64 partialSize = QFileInfo(partial).size();
            QVERIFY(partialSize > 0 && partialSize <= data.size());
        }
        QCOMPARE(tree.read(file), data);

        // The start after a reboot, which emptied the temporary folders.
        QVERIFY(FileSystem::forceDeleteDir(instance));
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUpEndedRuns(CorePreferences::commonRunDir());
        QCOMPARE(outcome.removed, partial.isEmpty() ? QStringList() : QStringList{partial});
        QCOMPARE(outcome.left, folder ? QStringList{target} : QStringList());
        QCOMPARE(TempTree::entryNames(partialDir), QStringList());

        TaskInfo last;
        QString why;
        QVERIFY2(transferToTheEnd(type, source, targetDir, &last, &why), qPrintable(why));
        QCOMPARE(last.skippedCount, qint64(0));
        QCOMPARE(last.failedCount, qint64(0));
        QFile copy(copied);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), data);
        QCOMPARE(qint64(statusOf(copied).st_mtim.tv_sec), qint64(1300000000));
        QCOMPARE(tree.exists(file), type == Type::Copy);
        QCOMPARE(TempTree::entryNames(targetDir), QStringList{item});
    }

    // A folder's replacement killed (a crash, a power cut) between the two
    // renames, or while the old folder is deleted. Before the old folder was
    // looked at, the next start gives it its name back, whole, with a notice
    // that says so, and the new one goes back where it came from (a copy's
    // temporary folder, which goes, or the source of a move). Once it was to
    // go, the next start removes the rest of it, the new folder in place.
    void replaceKilled_data()
    {
        QTest::addColumn<Type>("type");  // a move on one volume
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("swap");  // else a file system that cannot swap two names

        const QList<QPair<const char*, Type>> kinds{
            {"copy", Type::Copy}, {"move", Type::Move}, {"extraction", Type::Extract}};
        for (const auto& [name, type] : kinds) {
            QTest::addRow("%s, between the renames, swapped", name)
                << type << int(FileSystem::ReplaceStep::BetweenRenames) << true;
            QTest::addRow("%s, between the renames, set aside", name)
                << type << int(FileSystem::ReplaceStep::BetweenRenames) << false;
            QTest::addRow("%s, while the old folder is deleted, swapped", name)
                << type << int(FileSystem::ReplaceStep::Deleting) << true;
            QTest::addRow("%s, while the old folder is deleted, set aside", name)
                << type << int(FileSystem::ReplaceStep::Deleting) << false;
        }
    }

    void replaceKilled()
    {
        QFETCH(Type, type);
        QFETCH(int, step);
        QFETCH(bool, swap);
        const QByteArray childTask = qgetenv(killedReplaceVariable);
        if (!childTask.isEmpty()) {
            const QStringList paths = QFile::decodeName(childTask).split(QLatin1Char('\n'));
            qputenv("XDG_STATE_HOME", QFile::encodeName(paths.at(2)));
            replaceUntilKilled(type, paths.at(0), paths.at(1), FileSystem::ReplaceStep(step), swap);
            return;
        }

        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("s/report/a.txt"), "new a"));
        QVERIFY(tree.makeFile(QStringLiteral("s/report/2026/ch1.txt"), "new chapter"));
        QVERIFY(tree.makeFile(QStringLiteral("t/report/a.txt"), "old a"));
        QVERIFY(tree.makeFile(QStringLiteral("t/report/notes.txt"), "old notes"));
        QVERIFY(tree.makeFile(QStringLiteral("t/report/2026/ch1.txt"), "old chapter"));
        const QString archive = tree.path(QStringLiteral("report.7z"));
        if (type == Type::Extract)
            QVERIFY(makeArchive(archive, tree.path(QStringLiteral("s")), {QStringLiteral("report")}));
        const QString source = type == Type::Extract ? archive : tree.path(QStringLiteral("s/report"));
        const QString targetDir = tree.path(QStringLiteral("t"));
        const QString target = tree.path(QStringLiteral("t/report"));
        const QByteArray newTree = TempTree::treeHash(tree.path(QStringLiteral("s/report")));
        const QByteArray oldTree = TempTree::treeHash(target);
        const QByteArray archiveBefore = tree.read(QStringLiteral("report.7z"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(killedReplaceVariable), source + QLatin1Char('\n') + targetDir
                               + QLatin1Char('\n') + qEnvironmentVariable("XDG_STATE_HOME"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    testClassArguments({QStringLiteral("replaceKilled:") + QString::fromUtf8(QTest::currentDataTag())}));
        const auto killed = qScopeGuard([&child] {
            child.kill();
            child.waitForFinished();
        });
        QVERIFY2(waitForLine(child, atTheStep), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const bool inPlace = swap || step == int(FileSystem::ReplaceStep::Deleting);
        const QStringList aside = TempTree::entryNames(targetDir).filter(QStringLiteral(".ombrix-replaced-"));
        QCOMPARE(aside.size(), inPlace && swap && step != int(FileSystem::ReplaceStep::Deleting) ? 0 : 1);
        QCOMPARE(FileSystem::exists(target), inPlace);

        // The start after it.
        const bool finished = step == int(FileSystem::ReplaceStep::Deleting);
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUpEndedRuns(CorePreferences::commonRunDir());
        QCOMPARE(outcome.left, QStringList());
        QCOMPARE(outcome.keptAside, QStringList());
        QCOMPARE(outcome.restored, finished ? QStringList() : QStringList{target});
        QCOMPARE(TempTree::entryNames(targetDir), QStringList{QStringLiteral("report")});
        QCOMPARE(TempTree::treeHash(target), finished ? newTree : oldTree);
        // The source of what did not arrive is there still.
        if (type == Type::Move && finished)
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("s"))), QStringList());
        else
            QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("s/report"))), newTree);
        QCOMPARE(tree.read(QStringLiteral("report.7z")), archiveBefore);
    }

    // A folder's copy lands in the folders it made, whatever their paths name
    // meanwhile. One moved away while files are copied into it, or whose
    // name a link to elsewhere took, gets the files copied into it, and
    // nothing goes through the link; the copy stops before the next folder
    // in it, and says where what was copied is. Left alone, a tree with a
    // folder of one name in two places has each filled with its own.
    void copyLandsWhereItWasSent_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        for (bool unnamed : {true, false}) {
            const char* course = unnamed ? "" : ", no unnamed files";
            QTest::addRow("left alone%s", course) << "left alone" << unnamed;
            QTest::addRow("moved away%s", course) << "moved away" << unnamed;
            QTest::addRow("a link in its place%s", course) << "a link in its place" << unnamed;
        }
    }

    void copyLandsWhereItWasSent()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, unnamedFiles);
        TempTree tree;
        const QStringList files{QStringLiteral("2026/photos/d"), QStringLiteral("2026/photos/e"), QStringLiteral("a"),
                                QStringLiteral("b"), QStringLiteral("photos/c")};
        for (const QString& file : files)
            QVERIFY(tree.makeFile(QStringLiteral("s/dir/") + file, file.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("t")));
        QVERIFY(tree.makeDir(QStringLiteral("elsewhere")));
        const QString made = tree.path(QStringLiteral("t/dir"));
        const QString moved = tree.path(QStringLiteral("t/dir-moved"));
        const QByteArray sourceBefore = TempTree::treeHash(tree.path(QStringLiteral("s")));

        // At the first file copied into the folder made, or one below it.
        bool changed = meanwhile == QLatin1String("left alone");
        FileSystem::setPartialFileHooks(!unnamedFiles, [&](const Path& target) {
            if (changed || !target.toString().startsWith(made + QLatin1Char('/')))
                return;
            changed = std::rename(QFile::encodeName(made).constData(), QFile::encodeName(moved).constData()) == 0
                && (meanwhile == QLatin1String("moved away")
                    || QFile::link(tree.path(QStringLiteral("elsewhere")), made));
        });
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        TaskRunner runner(new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("s/dir"))}),
                                                QString(), dirPath(tree.path(QStringLiteral("t"))), false));
        QStringList told;
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&told));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));
        QVERIFY(changed);
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("s"))), sourceBefore);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("elsewhere"))), QStringList());

        if (meanwhile == QLatin1String("left alone")) {
            QCOMPARE(told, QStringList());
            QCOMPARE(runner.lastInfo().failedCount, qint64(0));
            QCOMPARE(treeListing(made), treeListing(tree.path(QStringLiteral("s/dir"))));
            return;
        }
        QCOMPARE(told, QStringList{QStringLiteral("Folder cannot be copied. It was moved, or another item took its "
                                                  "name, while items were copied into it; the copy stopped there. "
                                                  "What was copied is in \"%1\".")
                                       .arg(moved)});
        QCOMPARE(runner.lastInfo().failedCount, qint64(1));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))),
                 meanwhile == QLatin1String("moved away") ? QStringList{"dir-moved"} : (QStringList{"dir", "dir-moved"}));
        // Whatever was copied went whole into the folder made, each at its place.
        const QStringList copied = treeListing(moved).filter(QStringLiteral(": "));
        QVERIFY(!copied.isEmpty());
        for (const QString& file : copied)
            QVERIFY2(file.section(QStringLiteral(": "), 0, 0) == file.section(QStringLiteral(": "), 1), qPrintable(file));
        QVERIFY(copied.size() < files.size());
    }

    // A folder whose source can no longer be read is made all the same, and
    // made in the folder above it as it was opened: where a question about
    // its name was open meanwhile, and that folder was moved away and a link
    // to elsewhere took its name, nothing is made through the link.
    void folderWithoutItsSourceLandsWhereItWasSent()
    {
        TempTree tree;
        // Folders are copied before files: one inside comes first.
        QVERIFY(tree.makeFile(QStringLiteral("s/dir/2026/a"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("s/dir/photos/c"), "c"));
        QVERIFY(tree.makeFile(QStringLiteral("t/dir/photos"), "in the way"));
        QVERIFY(tree.makeDir(QStringLiteral("elsewhere")));
        const QString made = tree.path(QStringLiteral("t/dir"));
        const QString moved = tree.path(QStringLiteral("t/dir-moved"));
        TaskRunner runner(new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("s/dir"))}),
                                                QString(), dirPath(tree.path(QStringLiteral("t"))), false));
        QStringList told;
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        // Gone once the file before it is copied.
        bool gone = false;
        FileSystem::setPartialFileHooks(false, [&](const Path& target) {
            if (target.name() == QLatin1String("a"))
                gone = QDir().rename(tree.path(QStringLiteral("s/dir/photos")), tree.path(QStringLiteral("gone")));
        });
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Merge));
        // While the file in the folder's way is asked about.
        bool changed = false;
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
            changed = changed
                || (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(moved).constData()) == 0
                    && QFile::remove(moved + QStringLiteral("/photos"))
                    && QFile::link(tree.path(QStringLiteral("elsewhere")), made));
            return Answers::singleConflict(Solution::Overwrite)(issue);
        });
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&told));
        runner.answerer().answerAlways(AbstractIssue::Job, recordTo(&told));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));
        QVERIFY(gone);
        QVERIFY(changed);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("elsewhere"))), QStringList());
        QCOMPARE(treeListing(moved), (QStringList{"2026/", "2026/a: a", "photos/"}));
        QCOMPARE(told, (QStringList{QStringLiteral("File cannot be copied. Source does not exist."),
                                    QStringLiteral("Folder cannot be copied. It was moved, or another item took its "
                                                   "name, while items were copied into it; the copy stopped there. "
                                                   "What was copied is in \"%1\".")
                                        .arg(moved)}));
    }

    // Items picked in several folders of a tree (as a flat view shows them)
    // each go into the folder of their own place in the target, also where
    // two of those folders have one name.
    void itemsOfFoldersOfOneNameLandInEach()
    {
        TempTree tree;
        const QStringList files{QStringLiteral("2026/photos/d"), QStringLiteral("photos/c"),
                                QStringLiteral("2026/photos/e"), QStringLiteral("photos/f")};
        for (const QString& file : files)
            QVERIFY(tree.makeFile(QStringLiteral("s/") + file, file.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("t/2026/photos")));
        QVERIFY(tree.makeDir(QStringLiteral("t/photos")));
        QStringList items;
        for (const QString& file : files)
            items.append(tree.path(QStringLiteral("s/") + file));
        TaskRunner runner(new TransferItemsTask(Type::Copy, dirPath(tree.path(QStringLiteral("s"))), selection(items),
                                                QString(), dirPath(tree.path(QStringLiteral("t"))), false));
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(treeListing(tree.path(QStringLiteral("t"))), treeListing(tree.path(QStringLiteral("s"))));
    }

    // What the copy task makes of a file whose status tells less than it
    // holds, and of a disk image that is mostly holes.
    void wholeContentThroughTheTask_data()
    {
        QTest::addColumn<QString>("source");  // empty: a sparse image of 2 GiB
        QTest::newRow("/proc/cpuinfo") << "/proc/cpuinfo";
        QTest::newRow("sparse image") << "";
    }

    void wholeContentThroughTheTask()
    {
        QFETCH(QString, source);
        TempTree tree;
        if (source.isEmpty()) {
            source = tree.path(QStringLiteral("s/image"));
            QVERIFY(tree.makeSparseFile(QStringLiteral("s/image"), qint64(2) << 30, {0, 700 * MiB, (qint64(2) << 30) - 4096}));
        }
        if (!QFileInfo::exists(source))
            QSKIP("This system has no such file.");
        QVERIFY(tree.makeDir(QStringLiteral("t")));
        TaskInfo last;
        QString why;
        QVERIFY2(transferToTheEnd(Type::Copy, source, tree.path(QStringLiteral("t")), &last, &why), qPrintable(why));
        QCOMPARE(last.failedCount, qint64(0));
        const QString copy = tree.path(QStringLiteral("t/")) + QFileInfo(source).fileName();
        QVERIFY(QFileInfo(copy).size() > 0);
        if (source.startsWith(QLatin1String("/proc/"))) {
            // The clock of a processor may change between two reads.
            const auto steady = [](const QString& path) {
                QFile file(path);
                QByteArrayList lines = file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QByteArrayList();
                lines.removeIf([](const QByteArray& line) { return line.startsWith("cpu MHz"); });
                return lines;
            };
            QCOMPARE(steady(copy), steady(source));
            return;
        }
        QVERIFY(qint64(statusOf(copy).st_blocks) <= qint64(statusOf(source).st_blocks) + 2048);
        QVERIFY(TempTree::sameContent(source, copy));
    }
};

OB_TEST_MAIN(TestWholeCopies)
#include "tst_wholecopies.moc"
