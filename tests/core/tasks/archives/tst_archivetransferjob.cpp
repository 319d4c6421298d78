/*
 * Runs the jobs that copy or move entries from one archive to another, and those that rename or
 * move entries inside one archive, on real archives in temporary folders. A test plans its
 * transfers as pairs of stored names, lets JobRun carry out the job while prepared answers meet
 * its questions, and then reads the archives again. Core objects, remembered passwords and the
 * archiver program are shared by the whole process, so a test that swaps the program has to put it
 * back. The test for encrypted members also starts this program a second time, as a child it can
 * kill in the middle of a job.
 */
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/passwordmasking.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/archivetransferjob.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/moveinarchivejob.h"

#include "archivejobtesting.h"
#include "jobtesting.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <cstdlib>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

namespace {

JobRun::MakeJob transferJob(const TransferInfos& infos, bool isMove)
{
    // The plan is captured by value, because the job is made later, when a plan passed as a
    // temporary is already gone.
    return [=](AbstractTask* task) { return new ArchiveTransferJob(task, infos, isMove); };
}

JobRun::MakeJob moveInArchiveJob(const TransferInfos& infos, bool isRename)
{
    return [=](AbstractTask* task) { return new MoveInArchiveJob(task, infos, isRename); };
}

// Transfers of stored items of one archive to names in another (or the same).
TransferInfos planBetween(const QString& from, const QStringList& names, const QString& to, const QStringList& targets)
{
    // Names and targets are paired by position, so both lists need the same length.
    TransferInfos infos;
    for (int i = 0; i < names.size(); ++i) {
        TransferInfo info;
        info.source = archived(from, names.at(i), 1);
        // Just the path of the target is taken, as the entry need not exist yet. A test that
        // replaces an entry fills in existingTarget and overwrite itself.
        info.target = archived(to, targets.at(i)).path;
        infos.append(info);
    }
    return infos;
}

// When this variable is set, the program is the child run of encryptedMembersStayPrivate, and the
// value is the folder the parent prepared.
const char* const privateRootVariable = "OB_TEST_PRIVATE_MEMBERS_ROOT";
// Parent and child are separate processes that each have to store it in their own archive manager,
// so it is kept here for both.
const QString memberPassword = QStringLiteral("Hush-41");

// An encrypted 7z (names too) holding "a", and a zip beside which it goes:
// "box/to.zip".
void makeSecretAndTarget(const TempTree& tree)
{
    tree.makeFile(QStringLiteral("one/a"), "secret A");
    tree.makeFile(QStringLiteral("two/keep"), "K");
    // The target gets a folder of its own, so whatever else appears in there was put beside it by
    // the job.
    tree.makeDir(QStringLiteral("box"));
    QVERIFY(OB::Test::makeEncryptedArchive(tree.path(QStringLiteral("from.7z")), tree.path(QStringLiteral("one")),
                                           {QStringLiteral("a")}, memberPassword));
    QVERIFY(OB::Test::makeArchive(tree.path(QStringLiteral("box/to.zip")), tree.path(QStringLiteral("two")),
                                  {QStringLiteral("keep")}));
}

// A stand-in archiver that, when it adds to an archive, first writes the
// modes of everything in "box" ("<mode> <type> <path>") to "modes", then
// either stops for good (its process id in "stopped") or goes on as the
// real one.
QString writeModeRecordingArchiver(const TempTree& tree, bool stops)
{
    const QByteArray box = tree.path(QStringLiteral("box")).toUtf8();
    const QByteArray modes = tree.path(QStringLiteral("modes")).toUtf8();
    // The letter "a" as first argument is the archiver's command for adding, so listing and
    // extracting pass through unrecorded. The list goes to a ".new" file and is then renamed, so
    // that "modes" is complete as soon as it exists. The folder "box" itself is left out by the
    // minimum depth of 1.
    QByteArray body = "if [ \"$1\" = a ]; then\n"
                      "  (cd '" + box + "' && find . -mindepth 1 -printf '%m %y %p\\n') > '" + modes + ".new' && mv '"
        + modes + ".new' '" + modes + "'\n";
    if (stops)
        body += "  echo $$ > '" + tree.path(QStringLiteral("stopped")).toUtf8() + "'; exec sleep 600\n";
    // All arguments are handed on unchanged, and exec makes the real archiver's exit code that of
    // the script.
    body += "fi\nexec '" + archiverProgram().toUtf8() + "' \"$@\"\n";
    return writeScript(tree.path(QStringLiteral("stand-in")), body);
}

// What of the recorded modes lies open: every item beside the target but
// the target itself must be a folder that only its owner may enter.
QStringList openItems(const QByteArray& modes)
{
    QStringList open;
    for (const QByteArray& line : modes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The text ends with a line break, so the split gives an empty last piece.
        if (fields.size() < 3)
            continue;
        // The path is cut out by length because it may contain blanks itself. In "700 d ./x y" the
        // first two fields have 3 and 1 characters, which with two blanks makes 6, and "./x y"
        // remains.
        const QByteArray path = line.mid(fields.at(0).size() + fields.at(1).size() + 2);
        // A path directly in "box" has one slash, as in "./x". Deeper ones such as "./x/a" are
        // passed over, because the folder above them has a line of its own and already decides who
        // can reach them.
        if (path == "./to.zip" || path.count('/') > 1)
            continue;
        // A plain file directly beside the target counts as open whatever its mode, since just a
        // closed folder is accepted there.
        if (fields.at(1) != "d" || fields.at(0) != "700")
            open.append(QString::fromUtf8(line));
    }
    return open;
}

}

class TestArchiveTransferJob : public QObject
{
    Q_OBJECT

private:
    // Made once for all tests, so a password remembered in one test is still there in the next.
    // Each test has its own temporary folder, which keeps the archive paths apart.
    CoreObjects* m_core = nullptr;

    static void makeArchives(const TempTree& tree, QString& from, QString& to)
    {
        // The entry "a" is in both archives with different contents, so a test can tell whether it
        // was replaced.
        tree.makeFile(QStringLiteral("one/a"), "A");
        tree.makeFile(QStringLiteral("one/d/b"), "B");
        tree.makeFile(QStringLiteral("two/a"), "old");
        tree.makeFile(QStringLiteral("two/keep"), "K");
        from = tree.path(QStringLiteral("from.7z"));
        to = tree.path(QStringLiteral("box/to.zip"));
        // The folder has to exist before the archiver writes the target into it.
        tree.makeDir(QStringLiteral("box"));
        // Naming the folder "d" stores it with its content, so the source holds "a", "d" and
        // "d/b".
        QVERIFY(makeArchive(from, tree.path(QStringLiteral("one")), {QStringLiteral("a"), QStringLiteral("d")}));
        QVERIFY(makeArchive(to, tree.path(QStringLiteral("two")), {QStringLiteral("a"), QStringLiteral("keep")}));
    }

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // Two files into another archive, one into a folder of it, the other
    // replacing an entry; the temporary folder beside the target is gone.
    void copiesBetweenArchives()
    {
        TempTree tree;
        QString from, to;
        makeArchives(tree, from, to);
        TransferInfos infos = planBetween(from, {QStringLiteral("a"), QStringLiteral("d/b")}, to,
                                          {QStringLiteral("a"), QStringLiteral("new/b")});
        // Both fields belong together: one says which entry is in the way, the other that it may
        // be replaced.
        infos[0].existingTarget = archived(to, QStringLiteral("a"), 3);
        infos[0].overwrite = true;
        // Kept for the comparison after the run, as a copy must not take anything out of the
        // source.
        const QStringList fromBefore = storedNames(from);
        JobRun run(transferJob(infos, false));
        QVERIFY(run.run());
        QCOMPARE(storedNames(to), (QStringList{QStringLiteral("a"), QStringLiteral("keep"), QStringLiteral("new/b")}));
        QCOMPARE(storedContent(to, QStringLiteral("a")), QByteArray("A"));
        QCOMPARE(storedContent(to, QStringLiteral("new/b")), QByteArray("B"));
        QCOMPARE(storedNames(from), fromBefore);
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("box"))));
        // Nothing is announced as removed, since a copy leaves its sources where they are.
        QVERIFY(run.removed.isEmpty());
    }

    // A move deletes the sources from the source archive once the new
    // entries have their names.
    void movesBetweenArchives()
    {
        TempTree tree;
        QString from, to;
        makeArchives(tree, from, to);
        // The slash at the end marks a folder, and naming it alone is enough: "d/b" goes along
        // without an entry of its own in the plan.
        const TransferInfos infos = planBetween(from, {QStringLiteral("d/")}, to, {QStringLiteral("d/")});
        JobRun run(transferJob(infos, true));
        QVERIFY(run.run());
        QCOMPARE(storedNames(to), (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("d/b"), QStringLiteral("keep")}));
        // The folder is gone from the source together with its content, while "a", which was not
        // in the plan, stays.
        QCOMPARE(storedNames(from), QStringList{QStringLiteral("a")});
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("box"))));
    }

    // Into an encrypted archive, the new entries are encrypted with the
    // archive's remembered password.
    void keepsTargetEncrypted()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("one/a"), "A");
        tree.makeFile(QStringLiteral("two/secret"), "S");
        const QString from = tree.path(QStringLiteral("from.7z"));
        const QString to = tree.path(QStringLiteral("to.7z"));
        QVERIFY(makeArchive(from, tree.path(QStringLiteral("one")), {QStringLiteral("a")}));
        QVERIFY(makeEncryptedArchive(to, tree.path(QStringLiteral("two")), {QStringLiteral("secret")}, QStringLiteral("S3cret")));
        // Stored before the run under the path of the archive file, so the job finds the password
        // and has no need to ask. The manager gets it in masked form.
        CoreObjects::archiveManager()->setPassword(Path::fromString(to, false), PasswordMasking::obfuscatePassword("S3cret"));
        const TransferInfos infos = planBetween(from, {QStringLiteral("a")}, to, {QStringLiteral("a")});
        JobRun run(transferJob(infos, false));
        QVERIFY(run.run());
        // The archiver reports "+" for an entry that is stored encrypted. The source was not
        // encrypted, so this can come only from the target's password.
        QCOMPARE(encryptedField(to, QStringLiteral("a"), QStringLiteral("S3cret")), QByteArray("+"));
        // The names are hidden too: without the password nothing can be listed.
        QCOMPARE(runArchiver({QStringLiteral("l"), QStringLiteral("-p"), to}, QString()), 2);
    }

    // Declining the target archive's password is asked once and changes
    // neither archive.
    void declinedTargetPasswordChangesNothing()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("one/a"), "A");
        tree.makeFile(QStringLiteral("two/secret"), "S");
        const QString from = tree.path(QStringLiteral("from.7z"));
        const QString to = tree.path(QStringLiteral("to.7z"));
        QVERIFY(makeArchive(from, tree.path(QStringLiteral("one")), {QStringLiteral("a")}));
        QVERIFY(makeEncryptedArchive(to, tree.path(QStringLiteral("two")), {QStringLiteral("secret")}, QStringLiteral("S3cret")));
        // Whole files are compared here, which would also show an archive that was written anew
        // with the same entries.
        const QByteArray fromBefore = tree.read(QStringLiteral("from.7z"));
        const QByteArray toBefore = tree.read(QStringLiteral("to.7z"));
        const TransferInfos infos = planBetween(from, {QStringLiteral("a")}, to, {QStringLiteral("a")});
        JobRun run(transferJob(infos, true));
        // The answer goes on without filling in a password, which is how the question is declined.
        run.answerer().answerAlways(AbstractIssue::PasswordNeeded, Answers::goOn());
        run.answerer().answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
        // The result is not checked: what matters is how often the question came and that both
        // files kept their bytes.
        run.run();
        // A prepared answer would meet any number of questions, so the count is what shows that
        // the job did not ask again.
        QCOMPARE(run.answerer().raisedTypes().count(AbstractIssue::PasswordNeeded), 1);
        QCOMPARE(tree.read(QStringLiteral("to.7z")), toBefore);
        QCOMPARE(tree.read(QStringLiteral("from.7z")), fromBefore);
        QVERIFY(!hasTemporaryFolder(tree.root()));
    }

    // From a source with a password, a wrong one is asked for again, and no
    // temporary folder stands beside the target while the question is open.
    void wrongSourcePasswordIsAskedAgain()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("one/a"), "A");
        tree.makeFile(QStringLiteral("two/keep"), "K");
        const QString from = tree.path(QStringLiteral("from.zip"));
        const QString to = tree.path(QStringLiteral("box/to.7z"));
        // Encryption in a zip covers the contents but not the names, so the entry can be found in
        // the list and the password is needed only when it is read.
        QVERIFY(runArchiver({QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-pOpen-88"), from,
                             QStringLiteral("a")},
                            tree.path(QStringLiteral("one")))
                == 0);
        QVERIFY(makeArchive(to, tree.path(QStringLiteral("two")), {QStringLiteral("keep")}));
        const TransferInfos infos = planBetween(from, {QStringLiteral("a")}, to, {QStringLiteral("a")});
        JobRun run(transferJob(infos, false));
        QList<bool> toldWrong;
        QList<bool> temporaryFolderWhileAsked;
        // The first password is wrong and the second is right, and the expected questions are met
        // in this order.
        for (const QByteArray& password : {QByteArray("Sesame-77"), QByteArray("Open-88")}) {
            // The password is captured by value, because the answer is given later, during the
            // run, when the loop variable no longer exists. The two lists outlive the run and are
            // captured by reference.
            run.answerer().expect(AbstractIssue::PasswordNeeded, [&, password](AbstractIssue* issue) {
                auto* question = static_cast<PasswordNeededIssue*>(issue);
                toldWrong.append(question->wrongPassword);
                // Has to be looked up inside the answer, the only moment when the question is
                // known to be open.
                temporaryFolderWhileAsked.append(hasTemporaryFolder(tree.path(QStringLiteral("box"))));
                question->password = PasswordMasking::obfuscatePassword(password);
                return Reply::Answered;
            });
        }
        QVERIFY(run.run());
        // The first question must not claim a wrong password, as none had been tried by then. The
        // second has to say so.
        QCOMPARE(toldWrong, (QList<bool>{false, true}));
        QCOMPARE(temporaryFolderWhileAsked, (QList<bool>{false, false}));
        QCOMPARE(storedContent(to, QStringLiteral("a")), QByteArray("A"));
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("box"))));
    }

    // No folder can be made beside the target archive: one message that says
    // why, and nothing changes.
    void noTemporaryFolder()
    {
        SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        QString from, to;
        makeArchives(tree, from, to);
        // The target is copied onto the volume while it can still be written, and the volume turns
        // read-only after that.
        QVERIFY(QFile::copy(to, volume.path(QStringLiteral("to.zip"))));
        QVERIFY(volume.remountReadOnly());
        const TransferInfos infos = planBetween(from, {QStringLiteral("a")}, volume.path(QStringLiteral("to.zip")), {QStringLiteral("b")});
        // Run as a move, the harder case: a job that went on after the failure would delete "a"
        // from the source.
        JobRun run(transferJob(infos, true));
        QString message;
        run.answerer().expect(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
            message = static_cast<TaskFailedIssue*>(issue)->message;
            return Reply::Answered;
        });
        // The run ends normally although the transfer failed, because the failure was told and
        // answered.
        QVERIFY(run.run());
        // Only the beginning is compared, as the reason after the colon depends on the system.
        QVERIFY2(message.startsWith(
                     QStringLiteral("Archiver failed. A work folder cannot be made beside the archive: ")),
                 qPrintable(message));
        QCOMPARE(storedNames(from), (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("d/b")}));
    }

    // A member of an encrypted archive copied or moved into another archive
    // is decrypted on the way: while the target's archiver runs it lies only
    // in a folder beside the target that no other user may enter, which goes
    // with the job, and after a kill with the next start.
    void encryptedMembersStayPrivate_data()
    {
        QTest::addColumn<bool>("isMove");
        QTest::addColumn<bool>("killed");
        QTest::newRow("copy") << false << false;
        QTest::newRow("move") << true << false;
        QTest::newRow("copy, killed while the target is written") << false << true;
        QTest::newRow("move, killed while the target is written") << true << true;
    }

    void encryptedMembersStayPrivate()
    {
        QFETCH(bool, isMove);
        QFETCH(bool, killed);
        // The child runs the same slot and row as its parent and branches off here. It leaves
        // through _Exit, so it does none of the parent's checks.
        if (qEnvironmentVariableIsSet(privateRootVariable)) {
            // The child run: names its instance's folder, then runs the job
            // until it is killed.
            const QString root = qEnvironmentVariable(privateRootVariable);
            // Written before the job starts, since the parent needs this folder for the clean-up
            // and the child will not live to tell it later.
            QFile instance(root + QStringLiteral("/instance"));
            if (!instance.open(QIODevice::WriteOnly))
                std::_Exit(4);
            instance.write(CorePreferences::runDir().toString().toUtf8());
            instance.close();
            // Passwords are held in memory by each process, so the child cannot use one that the
            // parent stored.
            CoreObjects::archiveManager()->setPassword(Path::fromString(root + QStringLiteral("/from.7z"), false),
                                                       PasswordMasking::obfuscatePassword(memberPassword.toUtf8()));
            SevenZipArchiver::setDefaultProgram(root + QStringLiteral("/stand-in"));
            JobRun run(transferJob(planBetween(root + QStringLiteral("/from.7z"), {QStringLiteral("a")},
                                               root + QStringLiteral("/box/to.zip"), {QStringLiteral("a")}),
                                   isMove));
            // Not expected to return: the script sleeps in the archiver's place until the parent
            // kills both. Coming back would end the child with code 5 and fail the parent's wait.
            run.run();
            std::_Exit(5);
        }

        TempTree tree;
        makeSecretAndTarget(tree);
        const QString from = tree.path(QStringLiteral("from.7z"));
        const QString to = tree.path(QStringLiteral("box/to.zip"));
        const QByteArray fromBefore = sha256OfFile(from);
        const QByteArray toBefore = sha256OfFile(to);
        // The script is written in both cases. With "killed" set it stops after recording the
        // modes, otherwise it goes on as the real archiver.
        writeModeRecordingArchiver(tree, killed);

        if (!killed) {
            CoreObjects::archiveManager()->setPassword(Path::fromString(from, false),
                                                       PasswordMasking::obfuscatePassword(memberPassword.toUtf8()));
            SevenZipArchiver::setDefaultProgram(tree.path(QStringLiteral("stand-in")));
            // The program is a setting of the whole process. The guard resets it even when a check
            // fails and leaves the function early; otherwise later tests would run a script that
            // no longer exists.
            const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
            JobRun run(transferJob(planBetween(from, {QStringLiteral("a")}, to, {QStringLiteral("a")}), isMove));
            QVERIFY(run.run());
            const QByteArray modes = tree.read(QStringLiteral("modes"));
            // Shows that a decrypted file did lie beside the target when the modes were taken.
            // Without this, an empty record would pass the next check with nothing looked at.
            QVERIFY2(modes.contains(" f ./.ombrix-"), modes.constData());
            QCOMPARE(openItems(modes), QStringList());
            QCOMPARE(storedContent(to, QStringLiteral("a")), QByteArray("secret A"));
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("box"))), QStringList{"to.zip"});
            // A move has to rewrite the source to take the entry out, while a copy must leave it
            // the same to the last byte.
            if (isMove)
                QVERIFY(sha256OfFile(from) != fromBefore);
            else
                QCOMPARE(sha256OfFile(from), fromBefore);
            return;
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets the whole environment of this process and the variable on top, so it
        // finds the same libraries and archiver.
        environment.insert(QString::fromLatin1(privateRootVariable), tree.root());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Slot and row together pick a single run, so the child repeats exactly this row and gets
        // the same isMove.
        const QString row = QStringLiteral("encryptedMembersStayPrivate:") + QString::fromLatin1(QTest::currentDataTag());
        child.start(QCoreApplication::applicationFilePath(), testClassArguments({row}));
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(QTest::qWaitFor(
            [&] { return QFile::exists(tree.path(QStringLiteral("stopped"))) || child.state() == QProcess::NotRunning; },
            120000));
        // The wait also ends when the child does, so the file tells which of the two happened.
        QVERIFY2(QFile::exists(tree.path(QStringLiteral("stopped"))), "the child ended before it wrote the target");
        // The shell creates the file before it writes the number, so for a moment it can exist and
        // be empty.
        QTRY_VERIFY(!tree.read(QStringLiteral("stopped")).trimmed().isEmpty());
        const pid_t archiver = pid_t(tree.read(QStringLiteral("stopped")).trimmed().toLongLong());
        // At once, as a crash or a kill -9 ends it.
        child.kill();
        // Waiting makes sure the instance is really gone before its leftovers are cleaned up
        // below.
        QVERIFY(child.waitForFinished(120000));
        // Only the stand-in this test started, by its id.
        QVERIFY(archiver > 0);
        ::kill(archiver, SIGKILL);

        // Complete by now, because the script moves this file into place before it writes
        // "stopped".
        const QByteArray modes = tree.read(QStringLiteral("modes"));
        QVERIFY2(modes.contains(" f ./.ombrix-"), modes.constData());
        QCOMPARE(openItems(modes), QStringList());
        // The script stopped before it called the real archiver, so neither archive may have
        // changed, not even in a move.
        QCOMPARE(sha256OfFile(to), toBefore);
        QCOMPARE(sha256OfFile(from), fromBefore);

        // The next start.
        const Path instance = Path::fromString(QString::fromUtf8(tree.read(QStringLiteral("instance"))), true);
        // The clean-up is given the folder of the killed instance, as the child wrote it down, and
        // works from what that instance left on record.
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(instance);
        QCOMPARE(outcome.left, QStringList());
        // The folder with the decrypted file is gone, and the target beside it was not taken for a
        // leftover.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("box"))), QStringList{"to.zip"});
        QCOMPARE(sha256OfFile(to), toBefore);
    }

    // A rename inside an archive announces the pair; a move to another
    // folder of it announces the source as removed.
    void movesInsideArchive_data()
    {
        QTest::addColumn<bool>("isRename");
        QTest::addColumn<QString>("target");
        QTest::newRow("rename") << true << QStringLiteral("renamed");
        QTest::newRow("move") << false << QStringLiteral("d/a");
    }

    void movesInsideArchive()
    {
        QFETCH(bool, isRename);
        QFETCH(QString, target);
        TempTree tree;
        QString from, to;
        makeArchives(tree, from, to);
        // Source and target are the same archive, so just the stored name changes.
        const TransferInfos infos = planBetween(from, {QStringLiteral("a")}, from, {target});
        JobRun run(moveInArchiveJob(infos, isRename));
        QVERIFY(run.run());
        QVERIFY(storedNames(from).contains(target));
        QVERIFY(!storedNames(from).contains(QStringLiteral("a")));
        if (isRename) {
            QCOMPARE(run.renamed.size(), 1);
            // The pair holds the old path first and the new one second.
            QCOMPARE(run.renamed.first().first, infos.first().source.path);
            QCOMPARE(run.renamed.first().second, infos.first().target);
            QVERIFY(run.removed.isEmpty());
        } else {
            // The new place is not announced as a rename, so a view showing the old folder learns
            // just that the entry has gone.
            QCOMPARE(run.removed, Paths{infos.first().source.path});
            QVERIFY(run.renamed.isEmpty());
        }
    }

    void moveInArchiveWeight()
    {
        TempTree tree;
        QString from, to;
        makeArchives(tree, from, to);
        const qint64 size = FileSystem::fileSize(from);
        TransferInfos infos = planBetween(from, {QStringLiteral("a")}, from, {QStringLiteral("z")});
        ScriptedTask task;
        // The jobs of this test are not run, as the weight can be asked for right after
        // construction.
        MoveInArchiveJob free(&task, infos, true);
        // With nothing in the way the archive is rewritten once: its size and one base weight.
        QCOMPARE(free.weight(), size + AbstractJob::baseWeight());
        infos[0].existingTarget = archived(from, QStringLiteral("z"), 10);
        MoveInArchiveJob replacing(&task, infos, true);
        // Replacing an entry adds a second pass, with a base weight of its own. It counts the
        // archive's size less 20, twice the 10 given for the entry in the way, and not less than
        // 0. An archive of 300 bytes would give 300 + 280 and two base weights.
        QCOMPARE(replacing.weight(), size + AbstractJob::baseWeight() + AbstractJob::baseWeight() + qMax<qint64>(0, size - 20));
    }
};

OB_TEST_MAIN(TestArchiveTransferJob)
#include "tst_archivetransferjob.moc"
