#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "otherinstance.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "transfertesting.h"
#include "unprivileged.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Type = TransferItemsTask::Type;

namespace {

// Extracts one member to standard output and returns what came. The result of the run itself is
// dropped, so a caller notices a failed extraction only by comparing the bytes with what it
// expects.
QByteArray storedBytes(const QString& archive, const QString& name)
{
    QByteArray output;
    runArchiver({QStringLiteral("e"), QStringLiteral("-so"), archive, name}, QString(), &output);
    return output;
}

Path rootOf(const QString& archive)
{
    // The flag is false for the archive, which is a file; the places below that build the path of
    // a folder pass true.
    return Path::archiveRoot(Path::fromString(archive, false));
}

// A task's failures, with the path each names.
IssueAnswerer::Answer noteFailure(QStringList* notes)
{
    // A note reads "message | path", so a test can look for the reason with contains() and for the
    // path at the end of the text. Other issues that reach this answer are answered without a
    // note. The list is held by pointer and must outlive the runner it is given to.
    return [notes](AbstractIssue* issue) {
        if (issue->type == AbstractIssue::TaskFailed) {
            const auto* failed = static_cast<TaskFailedIssue*>(issue);
            notes->append(failed->message + QStringLiteral(" | ") + failed->detailPath.toString());
        }
        return IssueAnswerer::Reply::Answered;
    };
}

// One change of x.zip as a whole task: a copy of a new file into it, the
// delete of a member, or the write-back of an edited member.
struct Change
{
    // Labels the data row and also tells the changes apart: twoChangesAtOnce compares names to
    // work out the expected content, so two changes must not share one.
    QString name;
    // Builds the task only when called, so the source files and any stamp of the archive date from
    // that moment and not from when the data rows were made.
    std::function<AbstractTask*(const TempTree&, const QString& archive)> task;
};

Change copyIn()
{
    // The source file is written before selection() reads its info, and the archive gets a new
    // entry n.txt, which collides with neither a.txt nor b.txt.
    return {QStringLiteral("a copy into the archive"), [](const TempTree& tree, const QString& archive) {
                tree.makeFile(QStringLiteral("src/n.txt"), "n");
                return new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("src/n.txt"))}),
                                             QString(), rootOf(archive), false);
            }};
}

Change deleteMember()
{
    return {QStringLiteral("a delete of a member"), [](const TempTree&, const QString& archive) {
                return new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("b.txt"))}, false);
            }};
}

Change writeBack()
{
    // Puts "edited" over the member a.txt. The overwrite is decided beforehand, so the existing
    // a.txt raises no conflict question.
    return {QStringLiteral("the write-back of an edited member"), [](const TempTree& tree, const QString& archive) {
                tree.makeFile(QStringLiteral("edit/a.txt"), "edited");
                auto* task = new TransferItemsTask(Type::Copy, Path(),
                                                   selection({tree.path(QStringLiteral("edit/a.txt"))}), QString(),
                                                   rootOf(archive), false);
                task->setAlwaysOverwrite(true);
                // The stamp is taken when the task is built. As the second change in
                // twoChangesAtOnce that is while the first is still held, so by the time this task
                // has its turn the archive differs from its stamp through this program's own work,
                // and the write-back must still be accepted.
                task->setArchiveOrigin(ArchiveChange::originOf(Path::fromString(archive, false)));
                return task;
            }};
}

// Runs a task to its end, every question of running now answered so.
bool runToEnd(TaskRunner& runner)
{
    // Set before the start, so the question finds its answer whenever it comes. The returned value
    // only says that the task ended; whether it ended well is for the caller to check through
    // lastInfo() or the noted failures.
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    runner.start();
    return runner.waitForFinished();
}

// Every archiver run of this process from now on goes through a stand-in that
// holds the first run that writes (add, delete, rename) until `root`/go
// exists, having made `root`/held.
void holdFirstWrite(const QString& root)
{
    // The file held serves two ends: it tells the test that the writing run has begun, and it lets
    // later writing runs pass, since the script waits only when held is not there yet. Commands
    // other than a, d and rn go straight on. With exec the real archiver takes the place of the
    // shell, so its exit code is the one the program sees.
    const QByteArray held = (root + QStringLiteral("/held")).toUtf8();
    const QByteArray go = (root + QStringLiteral("/go")).toUtf8();
    SevenZipArchiver::setDefaultProgram(writeScript(
        root + QStringLiteral("/holding7z"),
        "case \"$1\" in a|d|rn) if [ ! -e '" + held + "' ]; then : > '" + held + "'; until [ -e '" + go
            + "' ]; do sleep 0.05; done; fi;; esac\n"
              "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n"));
}

// Environment variables through which endedWhileWriting hands its paths to the child process. The
// first one also marks a process as the child; the replace variable counts by being set, whatever
// its value.
const char* const childArchiveVariable = "OB_TEST_ABRUPT_ARCHIVE";
const char* const childSourceVariable = "OB_TEST_ABRUPT_SOURCE";
const char* const childReplaceVariable = "OB_TEST_ABRUPT_REPLACE";
const char* const childInstanceVariable = "OB_TEST_ABRUPT_INSTANCE";
const char* const childArchiverVariable = "OB_TEST_ABRUPT_ARCHIVER";

}

// Lets a Change be a column of test data for addColumn and QFETCH. It has to stand outside any
// namespace, hence after the unnamed one.
Q_DECLARE_METATYPE(Change)

class TestArchiveChanges : public QObject
{
    Q_OBJECT

private:
    // Held from before the first test function until after the last. A child process runs
    // initTestCase too, so it has core objects of its own.
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    // Two tasks change one archive at once: the second waits for the first,
    // which is held inside its archiver run, and both changes are in the
    // archive afterwards, in either order.
    void twoChangesAtOnce_data()
    {
        QTest::addColumn<Change>("first");
        QTest::addColumn<Change>("second");
        // Each pair has copyIn on one side, which is why n.txt is expected in the archive in all
        // four rows.
        const QList<std::pair<Change, Change>> pairs{{copyIn(), deleteMember()}, {deleteMember(), copyIn()},
                                                     {copyIn(), writeBack()}, {writeBack(), copyIn()}};
        for (const auto& [first, second] : pairs)
            QTest::addRow("%s, then %s", qPrintable(first.name), qPrintable(second.name)) << first << second;
    }

    void twoChangesAtOnce()
    {
        QFETCH(Change, first);
        QFETCH(Change, second);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QString held = tree.path(QStringLiteral("held"));
        const QString go = tree.path(QStringLiteral("go"));
        // The first run that changes an archive is held until the test lets it go on.
        SevenZipArchiver::setDefaultProgram(writeScript(
            tree.path(QStringLiteral("holding7z")),
            "case \"$1\" in a|d|rn) if [ ! -e '" + held.toUtf8() + "' ]; then : > '" + held.toUtf8() + "'; until [ -e '"
                + go.toUtf8() + "' ]; do sleep 0.05; done; fi;; esac\n"
                                "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n"));
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        QSemaphore waiting;
        // Called when a change has to wait for another one. The semaphore carries that news to the
        // test, which would otherwise have to guess with a delay. It is declared before the guard
        // below, so the hook is gone before the semaphore is.
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });

        QStringList failures;
        TaskRunner one(first.task(tree, archive));
        one.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        one.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        one.start();
        // Ends also when the task finishes without a writing run, so that case fails at the next
        // line with its reason instead of by a timeout.
        QTRY_VERIFY(QFile::exists(held) || one.isFinished());
        QVERIFY2(QFile::exists(held), "the first task changed nothing");
        // Built only now, while the first change is held inside its archiver run. Both changes
        // therefore start from the same old archive, which is the case where one could lose the
        // other's work.
        TaskRunner two(second.task(tree, archive));
        two.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        two.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        two.start();
        // The tasks' questions are answered on this thread meanwhile.
        QVERIFY(QTest::qWaitFor([&waiting] { return waiting.tryAcquire(); }, waitTimeoutMs));
        // The first task is let go only after the second was seen to wait. Made earlier, the file
        // would let the two run one after the other without ever meeting.
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        QVERIFY(one.waitForFinished());
        QVERIFY(two.waitForFinished());

        QCOMPARE(failures, QStringList());
        QVERIFY(one.lastInfo().finishedCleanly());
        QVERIFY(two.lastInfo().finishedCleanly());
        // Listed in the sorted order that archiveEntries returns. A copy and a delete leave a.txt
        // and n.txt; a copy and a write-back leave a.txt, b.txt and n.txt.
        QStringList expected{QStringLiteral("a.txt")};
        if (first.name != deleteMember().name && second.name != deleteMember().name)
            expected.append(QStringLiteral("b.txt"));
        expected.append(QStringLiteral("n.txt"));
        QCOMPARE(archiveEntries(archive), expected);
        const bool edited = first.name == writeBack().name || second.name == writeBack().name;
        // The packed a.txt holds its own name as content, so "a.txt" means untouched and "edited"
        // means that the write-back survived the other change.
        QCOMPARE(storedBytes(archive, QStringLiteral("a.txt")), edited ? QByteArray("edited") : QByteArray("a.txt"));
    }

    // The write-back of an edited member goes into the archive it was taken
    // from, also after this program changed it; never into another file that
    // took its name, nor into a new one where it is gone.
    void writeBackFindsItsArchive_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");  // empty: written back
        QTest::newRow("unchanged") << "" << "";
        QTest::newRow("changed by this program") << "delete" << "";
        QTest::newRow("its mode changed") << "chmod" << "";
        QTest::newRow("an extended attribute set") << "xattr" << "";
        QTest::newRow("a hard link made and removed") << "link" << "";
        QTest::newRow("renamed away and back") << "away and back" << "";
        QTest::newRow("renamed") << "rename" << "not there any more: it was moved, renamed or deleted";
        QTest::newRow("deleted") << "remove" << "not there any more: it was moved, renamed or deleted";
        QTest::newRow("replaced by another archive") << "replace" << "another file took its name";
        QTest::newRow("changed by another program") << "other" << "another file took its name";
        QTest::newRow("written over in place, its size and time kept")
            << "in place" << "was changed by another program since: what it holds is not what it held";
    }

    void writeBackFindsItsArchive()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        // Stamp and digest are both taken before anything happens to the archive, as they would be
        // when a member is taken out for editing. The task gets these values further down, after
        // the row's event.
        const FileSystem::Stamp origin = ArchiveChange::originOf(Path::fromString(archive, false));
        const QByteArray digest = ArchiveChange::originDigest(Path::fromString(archive, false), origin);
        QVERIFY(!digest.isEmpty());
        const QByteArray archiveName = QFile::encodeName(archive);

        if (meanwhile == u"chmod") {
            QCOMPARE(::chmod(archiveName.constData(), 0600), 0);
        } else if (meanwhile == u"xattr") {
            // The fourth argument is the size of the value, one byte. A file system without user
            // attributes makes the call fail, and the row is skipped, as it could show nothing
            // there.
            if (::setxattr(archiveName.constData(), "user.note", "x", 1, 0) != 0)
                QSKIP("the temporary folder's file system keeps no extended attributes");
        } else if (meanwhile == u"link") {
            // The second name is gone again at once, so the file has one name as before. What
            // remains is a changed inode time, which must not be taken for a change of the
            // content.
            const QByteArray other = QFile::encodeName(tree.path(QStringLiteral("same.zip")));
            QCOMPARE(::link(archiveName.constData(), other.constData()), 0);
            QCOMPARE(::unlink(other.constData()), 0);
        } else if (meanwhile == u"away and back") {
            // The same file is back under its name, so the write-back has to find it although the
            // name was empty for a while.
            QVERIFY(QFile::rename(archive, tree.path(QStringLiteral("moved.zip"))));
            QVERIFY(QFile::rename(tree.path(QStringLiteral("moved.zip")), archive));
        } else if (meanwhile == u"delete") {
            // Runs as a task of this program, unlike the "other" row, where the archiver is called
            // directly. Both take b.txt out, yet only this one may be followed by a write-back.
            TaskRunner removal(new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("b.txt"))}, false));
            QVERIFY(runToEnd(removal));
            QVERIFY(removal.lastInfo().finishedCleanly());
        } else if (meanwhile == u"rename") {
            QVERIFY(QFile::rename(archive, tree.path(QStringLiteral("y.zip"))));
        } else if (meanwhile == u"remove") {
            QVERIFY(QFile::remove(archive));
        } else if (meanwhile == u"replace") {
            // The new archive is built under another name first and then moved over the old one,
            // so that x.zip names a different file.
            QCOMPARE(runArchiver({QStringLiteral("a"), tree.path(QStringLiteral("other.zip")), QStringLiteral("b.txt")},
                                 tree.path(QStringLiteral("pack"))),
                     0);
            // The system call replaces an existing target; QFile::rename would refuse because
            // x.zip is still there.
            QVERIFY(::rename(QFile::encodeName(tree.path(QStringLiteral("other.zip"))).constData(),
                             QFile::encodeName(archive).constData())
                    == 0);
        } else if (meanwhile == u"other") {
            // The archiver is started without a task, so the program has no part in this change.
            // The row expects the same refusal as for a replaced file.
            QCOMPARE(runArchiver({QStringLiteral("d"), archive, QStringLiteral("b.txt")}, QString()), 0);
        } else if (meanwhile == u"in place") {
            // Another archive of the same size, written into the file with
            // the file's own time, to the nanosecond.
            const QString other = tree.path(QStringLiteral("other.zip"));
            // Contents of the same length as in the first archive, five bytes each under the same
            // names, so that the two archives come out equally large; the size check below makes
            // sure of it.
            QVERIFY(tree.makeFile(QStringLiteral("pack2/a.txt"), "A.TXT"));
            QVERIFY(tree.makeFile(QStringLiteral("pack2/b.txt"), "B.TXT"));
            QCOMPARE(runArchiver({QStringLiteral("a"), other, QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                                 tree.path(QStringLiteral("pack2"))),
                     0);
            QCOMPARE(FileSystem::fileSize(other), FileSystem::fileSize(archive));
            // First the other archive takes over the time of x.zip, then cp writes its bytes into
            // the existing file and carries that time along. The file under the name stays the
            // same one, with the same size and time but different content.
            QCOMPARE(runTool(QStringLiteral("touch"), {QStringLiteral("-r"), archive, other}, QString()), 0);
            QCOMPARE(runTool(QStringLiteral("cp"), {QStringLiteral("--preserve=timestamps"), other, archive}, QString()),
                     0);
            const FileSystem::Stamp now = ArchiveChange::originOf(Path::fromString(archive, false));
            // Shows that the stamp cannot tell the two contents apart. Only the digest is left to
            // reveal the change, so without this check the row might be refused for another reason
            // than the one it is about.
            QVERIFY(now.isSameContent(origin));
            QCOMPARE(storedBytes(archive, QStringLiteral("a.txt")), QByteArray("A.TXT"));
        }
        // Taken after the row's event, since the question is what the refused write-back does to
        // the file as it then stands. In the "deleted" row there is no file, and the later
        // comparison expects the same result for a missing one, so no new archive may appear.
        const QByteArray before = sha256OfFile(archive);
        const QByteArray renamedBefore = sha256OfFile(tree.path(QStringLiteral("y.zip")));

        QVERIFY(tree.makeFile(QStringLiteral("edit/a.txt"), "edited"));
        auto* task = new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("edit/a.txt"))}),
                                           QString(), rootOf(archive), false);
        task->setAlwaysOverwrite(true);
        // The digest is handed over as a function. This one ignores the callback it is given and
        // returns the value computed at the start, since computing it now would describe the
        // changed file.
        task->setArchiveOrigin(origin, [digest](const std::function<bool()>&) { return digest; });
        TaskRunner runner(task);
        QStringList failures;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        QVERIFY(runToEnd(runner));

        if (refusal.isEmpty()) {
            QCOMPARE(failures, QStringList());
            QVERIFY(runner.lastInfo().finishedCleanly());
            QCOMPARE(storedBytes(archive, QStringLiteral("a.txt")), QByteArray("edited"));
            return;
        }
        // One failure with the row's reason, and no file touched: neither the one now under the
        // name nor, in the "renamed" row, y.zip, where the original archive went.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().contains(refusal), qPrintable(failures.constFirst()));
        QVERIFY(!runner.lastInfo().finishedCleanly());
        QCOMPARE(sha256OfFile(archive), before);
        QCOMPARE(sha256OfFile(tree.path(QStringLiteral("y.zip"))), renamedBefore);
    }

    // Compress "Replace" and compress into a new archive, ended by a signal
    // while the archiver writes: the old archive stands whole under its name
    // (the new one has none), and the next start removes the work folder.
    void endedWhileWriting_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replacing an archive") << true;
        QTest::newRow("a new archive") << false;
    }

    void endedWhileWriting()
    {
        QFETCH(bool, replace);
        // The same test function runs in two processes. The variable is set only in the
        // environment built for the child, which enters here and leaves through _Exit, so it
        // cannot reach the parent's part below.
        if (qEnvironmentVariableIsSet(childArchiveVariable)) {
            // The child run: writes the folder of its run's records, then compresses
            // until the signal ends it, as the program's own handler of it
            // ends the program: at once.
            std::signal(SIGTERM, [](int) { std::_Exit(1); });
            QFile instance(qEnvironmentVariable(childInstanceVariable));
            if (!instance.open(QIODevice::WriteOnly))
                std::_Exit(4);
            // Written and closed before the task starts, so once the parent sees the archiver's
            // marker this file is complete. The parent needs the folder to clean up after a
            // process that can no longer tell it.
            instance.write(CorePreferences::runDir().toString().toUtf8());
            instance.close();
            SevenZipArchiver::setDefaultProgram(qEnvironmentVariable(childArchiverVariable));
            auto* task = new TransferItemsTask(Type::Compress, Path(),
                                               selection({qEnvironmentVariable(childSourceVariable)}), QString(),
                                               rootOf(qEnvironmentVariable(childArchiveVariable)), false);
            task->setReplacesArchive(qEnvironmentVariableIsSet(childReplaceVariable));
            TaskRunner runner(task);
            runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
            runner.start();
            runner.waitForFinished(120000);
            // Reached only when no signal came in time. The code differs from the signal handler's
            // 1 and from the 4 for a file that could not be opened, so the parent's check of the
            // exit code tells these ends apart.
            std::_Exit(5);
        }

        TempTree tree;
        const QString archive = tree.path(QStringLiteral("big.zip"));
        if (replace)
            QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        // In the row without an old archive this is taken of a missing file. The comparisons after
        // the signal then expect that same result, which means that no half-made archive stands
        // under the name.
        const QByteArray before = sha256OfFile(archive);
        QVERIFY(tree.makeFile(QStringLiteral("src/new.txt"), QByteArray(200000, 'n')));
        const QString marker = tree.path(QStringLiteral("writing"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childArchiveVariable), archive);
        environment.insert(QString::fromLatin1(childSourceVariable), tree.path(QStringLiteral("src/new.txt")));
        if (replace)
            environment.insert(QString::fromLatin1(childReplaceVariable), QStringLiteral("1"));
        environment.insert(QString::fromLatin1(childInstanceVariable), tree.path(QStringLiteral("instance")));
        environment.insert(QString::fromLatin1(childArchiverVariable),
                           writeSteppingArchiver(tree.path(QStringLiteral("stand-in")), 1, marker));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Function name and row tag joined by a colon select one row in Qt Test, for instance
        // "endedWhileWriting:a new archive". The child thus runs only the case the parent is in.
        const QString row = QStringLiteral("endedWhileWriting:") + QString::fromLatin1(QTest::currentDataTag());
        child.start(QCoreApplication::applicationFilePath(), testClassArguments({row}));
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; },
                                120000));
        QVERIFY2(QFile::exists(marker), "the child ended before it wrote the archive");
        // The archiver stand-in writes its id before it stops.
        QTRY_VERIFY(!tree.read(QStringLiteral("writing")).trimmed().isEmpty());
        // Read while the child is still alive. The child dies at once and does not stop its
        // archiver, so the parent needs the id to end that process itself.
        const pid_t archiver = pid_t(tree.read(QStringLiteral("writing")).trimmed().toLongLong());
        // Sends SIGTERM, which the child's handler turns into an immediate exit with code 1. No
        // destructor runs there, so the work folder stays behind for the cleanup to find.
        child.terminate();
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 1);
        // Only the stand-in this test started, by its id.
        QVERIFY(archiver > 0);
        ::kill(archiver, SIGKILL);

        // Whole under its name, or nothing there; the half-written archive is in the work folder.
        QCOMPARE(sha256OfFile(archive), before);
        // Just one work folder must be there. Its name is used below to check that the cleanup
        // removed this very folder and reported it.
        QStringList names = TempTree::entryNames(tree.root());
        const QStringList work = names.filter(QStringLiteral(".ombrix-archive-"));
        QCOMPARE(work.size(), 1);

        // The next start.
        const Path instance = Path::fromString(QString::fromUtf8(tree.read(QStringLiteral("instance"))), true);
        // Given the folder of the dead child's records, this does what a later start of the
        // program would. The list of things left over must be empty, and the archive is compared
        // once more because the cleanup must not touch it.
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(instance);
        QCOMPARE(outcome.removed, QStringList{tree.path(work.constFirst())});
        QCOMPARE(outcome.left, QStringList());
        names = TempTree::entryNames(tree.root());
        QVERIFY(names.filter(QStringLiteral(".ombrix-archive-")).isEmpty());
        QCOMPARE(sha256OfFile(archive), before);
    }

    // An archive of several names (hard links) is changed only when the user
    // lets the other names keep the old content.
    void archiveWithOtherNames_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void archiveWithOtherNames()
    {
        QFETCH(bool, yes);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QString other = tree.path(QStringLiteral("same.zip"));
        // After this the file has two names, hence the "1 other name" that the question has to
        // mention.
        QCOMPARE(::link(QFile::encodeName(archive).constData(), QFile::encodeName(other).constData()), 0);
        const QByteArray before = sha256OfFile(archive);
        TaskRunner runner(new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("b.txt"))}, false));
        QString question;
        // Starts with the value that the test rejects, so a question that was never asked cannot
        // pass for one with No as its default.
        bool yesIsDefault = true;
        // Abort stands for the user's No. The runner is still expected to come to its end in both
        // rows.
        runner.answerer().expect(AbstractIssue::YesNoQuestion, [&question, &yesIsDefault, yes](AbstractIssue* issue) {
            question = static_cast<YesNoQuestionIssue*>(issue)->question;
            yesIsDefault = static_cast<YesNoQuestionIssue*>(issue)->yesIsDefault;
            return yes ? IssueAnswerer::Reply::Answered : IssueAnswerer::Reply::Abort;
        });
        QVERIFY(runToEnd(runner));
        QVERIFY2(question.contains(QStringLiteral("1 other name")), qPrintable(question));
        QVERIFY2(!yesIsDefault, "the question about the other names offers Yes as the default");
        // Holds in both rows. With Yes the two names part: x.zip gets the changed archive while
        // same.zip keeps the old bytes, so a change written into the shared file would fail here.
        QCOMPARE(sha256OfFile(other), before);
        if (yes)
            QCOMPARE(archiveEntries(archive), QStringList{"a.txt"});
        else
            QCOMPARE(sha256OfFile(archive), before);
    }

    // Compress "Replace" over an archive: the new archive has what the old
    // one had, its mode, owner, group and extended attributes.
    void replaceKeepsWhatTheArchiveWas()
    {
        if (!isRoot())
            QSKIP("only root gives a file to another user");
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const QByteArray name = QFile::encodeName(archive);
        // Gives the archive an owner, a group and a mode that a file newly made by this process
        // would not be expected to have. If they are there afterwards, they were carried over.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        if (::setxattr(name.constData(), "user.origin", "kept", 4, 0) != 0)
            QSKIP("the temporary folder's file system keeps no extended attributes");
        // Compared at the end to prove that the name leads to a new file. Had the old file been
        // written over in place, its mode, owner and attributes would have stayed by themselves
        // and the checks would show nothing.
        const quint64 inodeBefore = FileSystem::identity(archive).inode;
        QVERIFY(tree.makeFile(QStringLiteral("src/n.txt"), "n"));
        auto* task = new TransferItemsTask(Type::Compress, Path(), selection({tree.path(QStringLiteral("src/n.txt"))}),
                                           QString(), rootOf(archive), false);
        task->setReplacesArchive(true);
        TaskRunner runner(task);
        QStringList failures;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        QVERIFY(runToEnd(runner));
        QCOMPARE(failures, QStringList());
        QVERIFY(runner.lastInfo().finishedCleanly());

        QCOMPARE(archiveEntries(archive), QStringList{"n.txt"});
        QVERIFY(FileSystem::identity(archive).inode != inodeBefore);
        struct stat status {};
        QCOMPARE(::stat(name.constData(), &status), 0);
        // st_mode also holds the file type; the mask leaves the permission bits, so 0100600
        // becomes 0600.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QCOMPARE(status.st_uid, uid_t(65534));
        QCOMPARE(status.st_gid, gid_t(65534));
        // Filled with zeros because the attribute was stored as four bytes without a terminating
        // zero. The call must return 4, and the zero after "kept" ends the text for QByteArray.
        char value[16] = {};
        QCOMPARE(::getxattr(name.constData(), "user.origin", value, sizeof value), 4);
        QCOMPARE(QByteArray(value), QByteArray("kept"));
        QCOMPARE(TempTree::entryNames(tree.root()).filter(QStringLiteral(".ombrix-")), QStringList());
    }

    // Two instances of the program on one account change one archive. The
    // other one is held up in its change, in its archiver run or between its
    // last look at the archive and its rename, as a stalled process is. This
    // one's change waits for it and says so, asks nothing about the other's
    // work file, and both changes are in the archive. The other instance may
    // have been started with another runtime folder or none (after su, from
    // a service), or reach the archive through a bind mount of its folder:
    // the lock is the account's and the archive's.
    void twoInstancesChangeOneArchive_data()
    {
        // The column held says where the other instance is stopped, and other how its surroundings
        // differ; an empty value means no difference.
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("other");
        QTest::newRow("held in its archiver run") << "run" << "";
        QTest::newRow("held between its last look and its rename") << "rename" << "";
        QTest::newRow("held before its rename, started with another runtime folder") << "rename" << "runtime";
        QTest::newRow("held before its rename, started without a runtime folder") << "rename" << "no runtime";
        QTest::newRow("held before its rename, through a bind mount of the folder") << "rename" << "bind mount";
    }

    void twoInstancesChangeOneArchive()
    {
        QFETCH(QString, held);
        QFETCH(QString, other);
        // A non-empty step marks the process that plays the other instance. It has fetched the
        // same row, so both processes agree on where to hold and which path to use, and it returns
        // before the part of the test that starts a process.
        if (!OtherInstance::step().isEmpty()) {
            // The other instance: deletes a.txt, held up where the row says
            // until the test lets it go on.
            OtherInstance::join();
            const QString root = OtherInstance::step();
            if (other == u"runtime") {
                const QString runtime = root + QStringLiteral("/other-runtime");
                QVERIFY(QDir().mkpath(runtime));
                // Only the owner may read, write and enter, which is what a runtime folder is
                // required to be.
                QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            } else if (other == u"no runtime") {
                qunsetenv("XDG_RUNTIME_DIR");
            }
            // In the bind mount row the two instances use different paths for one file, so a lock
            // that went by the text of the path would not make them meet.
            const QString archive =
                root + (other == u"bind mount" ? QStringLiteral("/mounted/x.zip") : QStringLiteral("/real/x.zip"));
            const QString marker = root + QStringLiteral("/held");
            const QString go = root + QStringLiteral("/go");
            if (held == u"run") {
                // Here each writing run makes the marker and waits for go, unlike in
                // holdFirstWrite. Runs that come after go exists pass the loop at once.
                SevenZipArchiver::setDefaultProgram(writeScript(
                    root + QStringLiteral("/holding7z"),
                    "case \"$1\" in a|d|rn) : > '" + marker.toUtf8() + "'; until [ -e '" + go.toUtf8()
                        + "' ]; do sleep 0.05; done;; esac\n"
                          "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n"));
            } else {
                // Stops between the last check of the archive and the rename that puts the new one
                // in place. A change slipping in at this point would be lost under the rename. The
                // deadline of two minutes lets the process end even if the test never makes go.
                ArchiveChange::setBeforeRenameHook([marker, go](const Path&) {
                    QFile(marker).open(QIODevice::WriteOnly);
                    const QDeadlineTimer deadline(120000);
                    while (!QFile::exists(go) && !deadline.hasExpired())
                        QThread::msleep(20);
                });
            }
            const auto unhook = qScopeGuard([] {
                SevenZipArchiver::setDefaultProgram(QString());
                ArchiveChange::setBeforeRenameHook({});
            });
            TaskRunner otherRun(new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("a.txt"))}, false));
            QStringList failures;
            otherRun.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
            otherRun.start();
            // Twice the deadline of the hook above, so a run that had to wait it out can still
            // finish and report.
            QVERIFY(otherRun.waitForFinished(240000));
            QCOMPARE(failures, QStringList());
            QVERIFY(otherRun.lastInfo().finishedCleanly());
            return;
        }

        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("real")));
        const QString archive = tree.path(QStringLiteral("real/x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        std::unique_ptr<BindMount> mount;
        if (other == u"bind mount") {
            QVERIFY(tree.makeDir(QStringLiteral("mounted")));
            // Declared after the tree and therefore destroyed before it, while the folders that it
            // joins still exist.
            mount = std::make_unique<BindMount>(tree.path(QStringLiteral("real")), tree.path(QStringLiteral("mounted")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        QProcess otherRun;
        OtherInstance::start(tree.root(), otherRun);
        // Also when a check fails: the other run is let go and ends.
        auto letGo = qScopeGuard([&] {
            tree.makeFile(QStringLiteral("go"));
            OtherInstance::finish(otherRun);
        });
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(QTest::qWaitFor(
            [&] { return QFile::exists(tree.path(QStringLiteral("held"))) || otherRun.state() == QProcess::NotRunning; },
            120000));
        QVERIFY2(QFile::exists(tree.path(QStringLiteral("held"))), "the other instance changed nothing");

        TaskRunner mine(copyIn().task(tree, archive));
        QStringList failures;
        QStringList questions;
        mine.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        mine.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        // Any question is noted and refused. The list has to stay empty, because the other
        // instance's work file belongs to a living process and is nothing to ask about.
        mine.answerer().answerAlways(AbstractIssue::YesNoQuestion, [&questions](AbstractIssue* issue) {
            questions.append(static_cast<YesNoQuestionIssue*>(issue)->question);
            return IssueAnswerer::Reply::Abort;
        });
        mine.start();
        // Returns the message of the first status marked as waiting, or an empty text if there is
        // none, so that emptiness serves as the condition below.
        const auto shownWait = [&mine] {
            for (const TaskInfo& info : mine.statuses()) {
                if (info.waiting)
                    return info.message;
            }
            return QString();
        };
        QVERIFY(QTest::qWaitFor([&] { return !shownWait().isEmpty() || mine.isFinished(); }, waitTimeoutMs));
        // Read before go is made: once the other change ends, the wait is over and no status may
        // show it any more, as the check of lastInfo() below expects.
        const QString shown = shownWait();
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        // From here the test makes go and finishes the other run itself, so the guard must not do
        // it a second time.
        letGo.dismiss();
        const ChildRun otherEnd = OtherInstance::finish(otherRun);
        QVERIFY(mine.waitForFinished());

        // Both changes are kept, and neither was refused.
        QCOMPARE(archiveEntries(archive), (QStringList{"b.txt", "n.txt"}));
        QVERIFY2(otherEnd.passed, otherEnd.output.constData());
        QCOMPARE(failures, QStringList());
        QCOMPARE(questions, QStringList());
        QVERIFY(mine.lastInfo().finishedCleanly());
        QCOMPARE(shown, QStringLiteral("Waiting for another change of archive x.zip to end"));
        QVERIFY(!mine.lastInfo().waiting);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("real"))).filter(QStringLiteral(".ombrix-")),
                 QStringList());
    }

    // A change planned before it waited for another one of the same archive
    // (another task of this instance, or another instance) finds the other
    // one's work once it has its turn: the other change put notes.txt where
    // this one puts or renames an item, or into the folder this one deletes.
    // It is asked again, and nothing of the other change goes unseen.
    void aChangeThatWaitedPlansAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("otherInstance");
        // Two places for the first change times four kinds of second change give eight rows.
        for (const bool other : {false, true}) {
            const char* const where = other ? "another instance" : "another task";
            for (const char* change : {"copy", "rename", "archive to archive", "folder delete"})
                QTest::addRow("%s, after %s", change, where) << QString::fromLatin1(change) << other;
        }
    }

    void aChangeThatWaitedPlansAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, otherInstance);
        // The first change: A's notes.txt into x.zip (into its folder d for a
        // delete of it), held in its first archiver run that writes until "go".
        const auto firstChange = [&change](const QString& root) {
            holdFirstWrite(root);
            // A folder delete meets the other change only if the new file lands inside d; for the
            // other kinds it lands at the root, where they put their own notes.txt.
            const Path into = change == u"folder delete" ? rootOf(root + QStringLiteral("/x.zip")).childDir("d")
                                                          : rootOf(root + QStringLiteral("/x.zip"));
            return new TransferItemsTask(Type::Copy, Path(), selection({root + QStringLiteral("/va/notes.txt")}),
                                         QString(), into, false);
        };
        if (!OtherInstance::step().isEmpty()) {
            OtherInstance::join();
            const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
            TaskRunner first(firstChange(OtherInstance::step()));
            QStringList failures;
            first.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
            first.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
            first.start();
            QVERIFY(first.waitForFinished(240000));
            QCOMPARE(failures, QStringList());
            QVERIFY(first.lastInfo().finishedCleanly());
            return;
        }

        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTree(tree, {"pack/a.txt", "pack/b.txt", "pack/d/old.txt"}));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("pack")), {"a.txt", "b.txt", "d"}));
        // The two files share a name but not their content, so the bytes found at the end tell
        // whose notes.txt is in the archive.
        QVERIFY(tree.makeFile(QStringLiteral("va/notes.txt"), "A's notes"));
        QVERIFY(tree.makeFile(QStringLiteral("vb/notes.txt"), "B's notes"));
        QVERIFY(makeArchive(tree.path(QStringLiteral("y.zip")), tree.path(QStringLiteral("vb")), {"notes.txt"}));
        const QStringList before = archiveEntries(archive);

        std::unique_ptr<TaskRunner> first;
        QProcess otherRun;
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        if (otherInstance) {
            OtherInstance::start(tree.root(), otherRun);
        } else {
            first = std::make_unique<TaskRunner>(firstChange(tree.root()));
            first->answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
            first->start();
        }
        // Also when a check fails: the first change is let go and ends.
        auto letGo = qScopeGuard([&] {
            tree.makeFile(QStringLiteral("go"));
            if (otherInstance)
                OtherInstance::finish(otherRun);
        });
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return QFile::exists(tree.path(QStringLiteral("held")))
                    || (otherInstance ? otherRun.state() == QProcess::NotRunning : first->isFinished());
            },
            120000));
        QVERIFY2(QFile::exists(tree.path(QStringLiteral("held"))), "the first change changed nothing");

        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });
        const Path root = rootOf(archive);
        AbstractTask* task = nullptr;
        if (change == u"copy") {
            task = new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("vb/notes.txt"))}),
                                         QString(), root, false);
        } else if (change == u"rename") {
            // The info is read from the file that was packed and then given the path of the
            // member. The task so gets an item inside the archive with the details of a real file.
            PathInfos chosen = selection({tree.path(QStringLiteral("pack/a.txt"))});
            chosen[0].path = root.childFile(QStringLiteral("a.txt"));
            task = new TransferItemsTask(Type::Rename, Path(), chosen, QStringLiteral("notes.txt"), Path(), false);
        } else if (change == u"archive to archive") {
            PathInfos chosen = selection({tree.path(QStringLiteral("vb/notes.txt"))});
            chosen[0].path = rootOf(tree.path(QStringLiteral("y.zip"))).childFile(QStringLiteral("notes.txt"));
            task = new TransferItemsTask(Type::Copy, Path(), chosen, QString(), root, false);
        } else {
            task = new DeleteItemsTask({root.childDir(QStringLiteral("d"))}, false);
        }
        TaskRunner second(task);
        QStringList asked;
        QStringList failures;
        second.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        second.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        // Notes which existing entry the conflict names and skips it, so the first change's
        // notes.txt stays. At planning time there was no such entry, so a conflict can only come
        // from looking again after the wait.
        second.answerer().answerAlways(AbstractIssue::SingleConflict, [&asked](AbstractIssue* issue) {
            auto* conflict = static_cast<SingleConflictIssue*>(issue);
            asked.append(QStringLiteral("conflict: ") + conflict->info.existingTarget.path.name());
            conflict->solution = Solution::Skip;
            return IssueAnswerer::Reply::Answered;
        });
        second.answerer().answerAlways(AbstractIssue::YesNoQuestion, [&asked](AbstractIssue* issue) {
            const auto* question = static_cast<YesNoQuestionIssue*>(issue);
            // section(…, 2, 2) picks the third line of the question, which is expected to hold the
            // folder's name; the whole note then reads "d, No by default".
            asked.append(question->question.section(QLatin1Char('\n'), 2, 2)
                         + (question->yesIsDefault ? QStringLiteral(", Yes by default")
                                                   : QStringLiteral(", No by default")));
            return IssueAnswerer::Reply::Abort;
        });
        second.start();
        // Planned now, on the archive as it was: it waits for the first change.
        QVERIFY(QTest::qWaitFor([&] { return waiting.tryAcquire() || second.isFinished(); }, waitTimeoutMs));
        QVERIFY2(!second.isFinished(), "the second change did not wait");
        // The first change is still held, so the archive lists as at the start and the plan made
        // on it knows nothing of the new notes.txt.
        QCOMPARE(archiveEntries(archive), before);
        letGo.dismiss();
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        if (otherInstance) {
            const ChildRun other = OtherInstance::finish(otherRun);
            QVERIFY2(other.passed, other.output.constData());
        } else {
            QVERIFY(first->waitForFinished());
            QVERIFY(first->lastInfo().finishedCleanly());
        }
        QVERIFY(second.waitForFinished());

        QCOMPARE(failures, QStringList());
        if (change == u"folder delete") {
            // The delete was refused, so d keeps both its old file and the one that came in during
            // the wait. Without the second look the folder would have gone together with a file
            // that the user never saw.
            QCOMPARE(asked, QStringList{"d, No by default"});
            QCOMPARE(archiveEntries(archive), (QStringList{"a.txt", "b.txt", "d/", "d/notes.txt", "d/old.txt"}));
            QCOMPARE(storedBytes(archive, QStringLiteral("d/notes.txt")), QByteArray("A's notes"));
            return;
        }
        QCOMPARE(asked, QStringList{"conflict: notes.txt"});
        // The same for copy, rename and archive to archive, as each is skipped at the conflict. In
        // the rename row this includes a.txt, which keeps its name.
        QCOMPARE(archiveEntries(archive), (QStringList{"a.txt", "b.txt", "d/", "d/old.txt", "notes.txt"}));
        QCOMPARE(storedBytes(archive, QStringLiteral("notes.txt")), QByteArray("A's notes"));
        QCOMPARE(TempTree::entryNames(tree.root()).filter(QStringLiteral(".ombrix-")), QStringList());
    }

    // What another change did meanwhile counts only where it meets what this
    // one planned: an entry answered about that it replaced is asked about
    // again, saying so; one it did not touch needs no question.
    void anAnswerHoldsForTheEntryItWasGivenOn_data()
    {
        QTest::addColumn<bool>("answeredEntryReplaced");
        QTest::newRow("the entry answered about was replaced") << true;
        QTest::newRow("another entry was deleted") << false;
    }

    void anAnswerHoldsForTheEntryItWasGivenOn()
    {
        QFETCH(bool, answeredEntryReplaced);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTree(tree, {"pack/a.txt", "pack/b.txt", "pack/notes.txt"}));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("pack")), {"a.txt", "b.txt", "notes.txt"}));
        QVERIFY(tree.makeFile(QStringLiteral("va/notes.txt"), "A's notes"));
        QVERIFY(tree.makeFile(QStringLiteral("vb/notes.txt"), "B's notes"));
        const Path root = rootOf(archive);
        holdFirstWrite(tree.root());
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        AbstractTask* firstTask = nullptr;
        if (answeredEntryReplaced) {
            auto* copy = new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("va/notes.txt"))}),
                                               QString(), root, false);
            // The first task replaces notes.txt without a question, so only the second one asks,
            // and the list of questions belongs to it alone.
            copy->setAlwaysOverwrite(true);
            firstTask = copy;
        } else {
            firstTask = new DeleteItemsTask({root.childFile(QStringLiteral("b.txt"))}, false);
        }
        TaskRunner first(firstTask);
        first.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        first.start();
        // Declared after the first runner, so on an early return go is made before that runner is
        // destroyed and its held archiver run can end.
        auto letGo = qScopeGuard([&] { tree.makeFile(QStringLiteral("go")); });
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(tree.path(QStringLiteral("held"))) || first.isFinished(); },
                                waitTimeoutMs));
        QVERIFY2(QFile::exists(tree.path(QStringLiteral("held"))), "the first change changed nothing");

        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });
        TaskRunner second(new TransferItemsTask(Type::Copy, Path(),
                                                selection({tree.path(QStringLiteral("vb/notes.txt"))}), QString(),
                                                root, false));
        QStringList asked;
        second.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        second.answerer().answerAlways(AbstractIssue::SingleConflict, [&asked](AbstractIssue* issue) {
            auto* conflict = static_cast<SingleConflictIssue*>(issue);
            // The flag becomes part of the note, which lets the test tell a first question from a
            // repeated one for the same entry.
            asked.append(conflict->info.existingTarget.path.name()
                         + (conflict->changedSinceAnswer ? QStringLiteral(", changed since the answer") : QString()));
            // Replace as planned; the question asked again is answered with Skip.
            conflict->solution = conflict->changedSinceAnswer ? Solution::Skip : Solution::Overwrite;
            return IssueAnswerer::Reply::Answered;
        });
        second.start();
        QVERIFY(QTest::qWaitFor([&] { return waiting.tryAcquire() || second.isFinished(); }, waitTimeoutMs));
        QVERIFY2(!second.isFinished(), "the second change did not wait");
        // Asked once, about the notes.txt of the old archive, and answered with Overwrite. That
        // answer is what the rest of the test puts to the proof.
        QCOMPARE(asked, QStringList{"notes.txt"});
        letGo.dismiss();
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        QVERIFY(first.waitForFinished());
        QVERIFY(first.lastInfo().finishedCleanly());
        QVERIFY(second.waitForFinished());

        // The entry that the answer was about is no longer the one in the archive, so the question
        // comes again and is skipped: A's notes stay. Carrying the old answer over would have put
        // B's notes in their place.
        if (answeredEntryReplaced) {
            QCOMPARE(asked, (QStringList{"notes.txt", "notes.txt, changed since the answer"}));
            QCOMPARE(archiveEntries(archive), (QStringList{"a.txt", "b.txt", "notes.txt"}));
            QCOMPARE(storedBytes(archive, QStringLiteral("notes.txt")), QByteArray("A's notes"));
        } else {
            // The first change only took b.txt away, so the answer still fits its entry. It is
            // carried out without another question, and B's notes replace the packed file.
            QCOMPARE(asked, QStringList{"notes.txt"});
            QCOMPARE(archiveEntries(archive), (QStringList{"a.txt", "notes.txt"}));
            QCOMPARE(storedBytes(archive, QStringLiteral("notes.txt")), QByteArray("B's notes"));
            QVERIFY(second.lastInfo().finishedCleanly());
        }
    }

    // A rename planned before it waited, whose item another change took
    // away meanwhile, is refused with the reason, and changes nothing.
    void aRenameWhoseItemWentIsRefused()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const Path root = rootOf(archive);
        holdFirstWrite(tree.root());
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        // Takes away the very member that the second task plans to rename. The deletion is held in
        // its archiver run, so a.txt is still listed when that plan is made.
        TaskRunner first(new DeleteItemsTask({root.childFile(QStringLiteral("a.txt"))}, false));
        first.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        first.start();
        auto letGo = qScopeGuard([&] { tree.makeFile(QStringLiteral("go")); });
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(tree.path(QStringLiteral("held"))) || first.isFinished(); },
                                waitTimeoutMs));
        QVERIFY2(QFile::exists(tree.path(QStringLiteral("held"))), "the first change changed nothing");

        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });
        // As in the test before, the details come from the packed file and the path is that of the
        // member.
        PathInfos chosen = selection({tree.path(QStringLiteral("pack/a.txt"))});
        chosen[0].path = root.childFile(QStringLiteral("a.txt"));
        TaskRunner second(new TransferItemsTask(Type::Rename, Path(), chosen, QStringLiteral("c.txt"), Path(), false));
        QStringList failures;
        second.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        second.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        second.start();
        QVERIFY(QTest::qWaitFor([&] { return waiting.tryAcquire() || second.isFinished(); }, waitTimeoutMs));
        QVERIFY2(!second.isFinished(), "the second change did not wait");
        letGo.dismiss();
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        QVERIFY(first.waitForFinished());
        QVERIFY(first.lastInfo().finishedCleanly());
        QVERIFY(second.waitForFinished());

        // One failure that names the missing item. The archive then holds b.txt alone: the
        // deletion went through, and the refused rename left no c.txt.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().contains(QStringLiteral("Another change of the archive came first: \"a.txt\" is "
                                                               "not in it as it was when this one was planned.")),
                 qPrintable(failures.constFirst()));
        QVERIFY(!second.lastInfo().finishedCleanly());
        QCOMPARE(archiveEntries(archive), QStringList{"b.txt"});
    }

    // One name that an archive holds as a folder and as a link cannot be
    // extracted whole; the refusal names it.
    void oneNameTwiceIsNamed()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("twice.tar"));
        // A tar entry whose name ends with '/' is a folder.
        QVERIFY(writeTar(archive, {{"x/", {}, {}}, {"x", {}, "y"}}));
        QVERIFY(tree.makeDir(QStringLiteral("dst")));
        // The archive's root is the source folder and the item list is empty, which asks for the
        // whole archive. The folder "x/" and the link "x" would both have to become dst/x.
        TaskRunner runner(new TransferItemsTask(Type::Extract, rootOf(archive), PathInfos(), QString(),
                                                Path::fromString(tree.path(QStringLiteral("dst")), true), false));
        QStringList failures;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        QVERIFY(runToEnd(runner));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().contains(QStringLiteral("There are multiple targets with the same name.")),
                 qPrintable(failures.constFirst()));
        // The note ends with the detail path, so this checks that the refusal points to the target
        // both entries claim and not just to the archive or the folder.
        QVERIFY2(failures.constFirst().endsWith(QStringLiteral(" | ") + tree.path(QStringLiteral("dst/x"))),
                 qPrintable(failures.constFirst()));
        // The clash is found before anything is put in place, so not even one of the two entries
        // may be left in the target folder.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("dst"))), QStringList());
    }
};

// Also the entry point of the child processes, which start this same program with arguments that
// pick a single test row.
OB_TEST_MAIN(TestArchiveChanges)
#include "tst_archivechanges.moc"
