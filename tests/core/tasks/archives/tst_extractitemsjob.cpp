/*
 * Runs ExtractItemsJob on small archives and checks what it leaves in the target folder, in the
 * archive and in the reported outcome. A test that runs the job builds files in its own TempTree,
 * packs them, lets planExtract turn stored names into TransferInfos, and hands extractJob's
 * factory to a JobRun. Answers to expected questions are set on the run's answerer before
 * run.run(), since the questions come up while it runs. What is put into the target before or
 * after planExtract matters: a file added after planning is a conflict the plan does not know
 * about.
 */
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/passwordmasking.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/extractitemsjob.h"

#include "archivejobtesting.h"
#include "jobtesting.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

namespace {

// Gives JobRun a factory instead of a finished job, because the job needs the task it belongs to,
// and that exists only once the factory is called. With deleteSource the extraction is a move:
// items that arrived are then deleted from the archive.
JobRun::MakeJob extractJob(const TransferInfos& infos, bool deleteSource = false)
{
    // The capture is by value so that the factory holds its own list: infos is a reference, and
    // some callers pass a temporary that is gone by the time the job is made.
    return [=](AbstractTask* task) { return new ExtractItemsJob(task, infos, deleteSource); };
}

// A documentation tree with links that stay in their folder, that climb out
// of it but stay inside the tree, and that lead out of the tree; every stored
// item of it in pre-order.
QStringList makeLinkedTree(const TempTree& tree)
{
    // Lies beside src and not below it, so it is never packed; only a link that leads out of the
    // tree can reach it.
    tree.makeFile(QStringLiteral("outside/secret"), "private");
    tree.makeFile(QStringLiteral("src/doc/gcc/README.Bugs"), "bugs go upstream\n");
    tree.makeSymlink(QStringLiteral("src/doc/gcc/same"), QStringLiteral("README.Bugs"));
    tree.makeFile(QStringLiteral("src/doc/cpp/notes.txt"), "notes\n");
    // From doc/cpp one step up is doc, so this resolves to doc/gcc/README.Bugs: outside the link's
    // own folder, yet inside the packed tree.
    tree.makeSymlink(QStringLiteral("src/doc/cpp/README.Bugs"), QStringLiteral("../gcc/README.Bugs"));
    // Three steps up from src/doc/cpp pass src/doc and src and end at the tree's root, where
    // outside lies. The tests extract into t, at the same depth as src, so the link would reach
    // the same file from there if it were restored.
    tree.makeSymlink(QStringLiteral("src/doc/cpp/out"), QStringLiteral("../../../outside/secret"));
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, 16 times in
    // 4096 bytes; i = 37 gives 259 & 0xFF = 3. Zero bytes and line ends are among them, so a text
    // conversion or an early cut would show in the comparison.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7) & 0xFF));
    tree.makeFile(QStringLiteral("src/doc/deep/er/data.bin"), binary);
    // Folders carry a trailing slash and come before their content. The list has to match the
    // files made above, because it is what the tests hand to planExtract; outside/secret is
    // missing as it is not packed.
    return {QStringLiteral("doc/"), QStringLiteral("doc/cpp/"), QStringLiteral("doc/cpp/README.Bugs"),
            QStringLiteral("doc/cpp/notes.txt"), QStringLiteral("doc/cpp/out"), QStringLiteral("doc/deep/"),
            QStringLiteral("doc/deep/er/"), QStringLiteral("doc/deep/er/data.bin"), QStringLiteral("doc/gcc/"),
            QStringLiteral("doc/gcc/README.Bugs"), QStringLiteral("doc/gcc/same")};
}

// The tree packed by the tool its format belongs to, and unpacked by tar as
// the reference of what an extraction gives.
bool packLinkedTree(const TempTree& tree, const QString& format, QString& archive)
{
    // The tools run inside src so that stored names start with doc and carry nothing of the
    // temporary tree's own path.
    const QString src = tree.path(QStringLiteral("src"));
    // The reference is made by tar for each format, so the expected result does not depend on the
    // archiver that the job uses.
    if (runTool(QStringLiteral("tar"), {"-cf", tree.path(QStringLiteral("reference.tar")), "doc"}, src) != 0)
        return false;
    tree.makeDir(QStringLiteral("reference"));
    if (runTool(QStringLiteral("tar"), {"-xf", tree.path(QStringLiteral("reference.tar"))},
                tree.path(QStringLiteral("reference")))
        != 0)
        return false;
    // The output argument is set before packing, so it holds a path even when the function returns
    // false; callers have to check the result before they use it.
    archive = tree.path(QStringLiteral("doc.") + format);
    if (format == QLatin1String("tar"))
        return runTool(QStringLiteral("tar"), {"-cf", archive, "doc"}, src) == 0;
    // With -snl the links are stored as links. Were they followed, the archive would hold copies
    // of their targets and there would be no link to refuse.
    return runArchiver({QStringLiteral("a"), QStringLiteral("-snl"), archive, QStringLiteral("doc")}, src) == 0;
}

}

// The tests share only the core objects. Each one makes its own TempTree, so none depends on files
// or archives of another, nor on the order they run in.
class TestExtractItemsJob : public QObject
{
    Q_OBJECT

private:
    // Owned here: made before the first test and deleted after the last, so that the services
    // reached through CoreObjects, such as the archive manager, exist during each test.
    CoreObjects* m_core = nullptr;

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // A folder onto an existing folder of the same name merges item by item;
    // the temporary folder is gone afterwards.
    void mergesIntoExistingFolder()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("src/d/a"), "A");
        tree.makeFile(QStringLiteral("src/d/sub/b"), "B");
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("src")), {QStringLiteral("d")}));
        // Added after packing, so z is known to the target alone and its survival shows that the
        // folder was merged and not replaced. The folder already stands when the extraction is
        // planned, and no conflict answer is set.
        tree.makeFile(QStringLiteral("t/d/z"), "Z");
        const TransferInfos infos = planExtract(archive, {QStringLiteral("d/"), QStringLiteral("d/a"), QStringLiteral("d/sub/"), QStringLiteral("d/sub/b")},
                                                tree.path(QStringLiteral("t")));
        JobRun run(extractJob(infos));
        QVERIFY(run.run());
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("d")});
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/d"))),
                 (QStringList{QStringLiteral("a"), QStringLiteral("sub"), QStringLiteral("z")}));
        QCOMPARE(tree.read(QStringLiteral("t/d/sub/b")), QByteArray("B"));
        QCOMPARE(tree.read(QStringLiteral("t/d/z")), QByteArray("Z"));
        // This was a copy, so all four entries are still stored: d, d/a, d/sub and d/sub/b.
        QCOMPARE(storedNames(archive).size(), 4);
        QVERIFY(!run.task()->successfullTarget().isNull());
    }

    // As a move, only the items that reached their place leave the archive;
    // one skipped at a conflict stays in it.
    void moveDeletesOnlyWhatArrived()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("src/x"), "X");
        tree.makeFile(QStringLiteral("src/y"), "Y");
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("src")), {QStringLiteral("x"), QStringLiteral("y")}));
        tree.makeDir(QStringLiteral("t"));
        const TransferInfos infos = planExtract(archive, {QStringLiteral("x"), QStringLiteral("y")}, tree.path(QStringLiteral("t")));
        // Appears after planning: nobody decided about it yet.
        tree.makeFile(QStringLiteral("t/x"), "mine");
        JobRun run(extractJob(infos, true));
        // One answer for one conflict: only x meets an existing file, while y has a free place.
        run.answerer().expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Skip));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/x")), QByteArray("mine"));
        QCOMPARE(tree.read(QStringLiteral("t/y")), QByteArray("Y"));
        QCOMPARE(storedNames(archive), QStringList{QStringLiteral("x")});
        // The run reports y alone as removed, index 1 of the plan; x was skipped, so its source
        // must not be announced as gone while it is still stored.
        QCOMPARE(run.removed, Paths{infos.at(1).source.path});
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("t"))));
    }

    // A move of everything empties the archive of those items.
    void moveDeletesFromArchive()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("src/d/a"), "A");
        tree.makeFile(QStringLiteral("src/keep"), "K");
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("src")), {QStringLiteral("d"), QStringLiteral("keep")}));
        tree.makeDir(QStringLiteral("t"));
        // Both the folder entry and its file are planned, so d itself has to leave the archive
        // along with d/a. The entry keep is not planned and must survive the deletion.
        const TransferInfos infos = planExtract(archive, {QStringLiteral("d/"), QStringLiteral("d/a")}, tree.path(QStringLiteral("t")));
        JobRun run(extractJob(infos, true));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("t/d/a")), QByteArray("A"));
        QCOMPARE(storedNames(archive), QStringList{QStringLiteral("keep")});
    }

    // Names that climb out of the target folder, or start at the root, write
    // nothing outside it.
    void craftedNamesStayInside()
    {
        TempTree tree;
        // The target lies two levels below the root so that an escaping name would land in a place
        // the test can look at. From t, ../up leads to around/up; d/../../up2 enters d, returns to
        // t, climbs to around and ends at around/up2.
        tree.makeDir(QStringLiteral("around/t"));
        tree.makeFile(QStringLiteral("around/sibling"), "S");
        const QString archive = tree.path(QStringLiteral("evil.tar"));
        const QString absolute = tree.path(QStringLiteral("around/abs"));
        QVERIFY(writeTar(archive, {{"ok", "ok", {}},
                                   {"../up", "evil", {}},
                                   {"d/../../up2", "evil", {}},
                                   {absolute.toUtf8(), "evil", {}}}));
        // Both listings are taken after the setup and before the run, so that a difference found
        // later can only come from the extraction.
        const QStringList rootBefore = TempTree::entryNames(tree.root());
        const QStringList aroundBefore = TempTree::entryNames(tree.path(QStringLiteral("around")));
        const TransferInfos infos = planExtract(archive,
                                                {QStringLiteral("ok"), QStringLiteral("../up"), QStringLiteral("d/../../up2"), absolute},
                                                tree.path(QStringLiteral("around/t")));
        JobRun run(extractJob(infos, true));
        // Answered as often as asked, unlike expect elsewhere: the test does not fix how many
        // questions the refused names raise or which of the two kinds they are, only that the job
        // goes on past them to its end.
        run.answerer().answerAlways(AbstractIssue::TaskFailed, Answers::goOn());
        run.answerer().answerAlways(AbstractIssue::Job, Answers::job(JobIssue::Skip));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("around/t/ok")), QByteArray("ok"));
        QVERIFY(!tree.exists(QStringLiteral("up")));
        QVERIFY(!tree.exists(QStringLiteral("around/up")));
        QVERIFY(!tree.exists(QStringLiteral("around/up2")));
        QVERIFY(!tree.exists(QStringLiteral("around/abs")));
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("around/t"))));
        // Outside the target folder, everything is as it was.
        QCOMPARE(TempTree::entryNames(tree.root()), rootBefore);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("around"))), aroundBefore);
        QCOMPARE(tree.read(QStringLiteral("around/sibling")), QByteArray("S"));
        // The refused items were not moved, so a move leaves them in the archive.
        QVERIFY(!run.removed.contains(infos.at(1).source.path));
        QVERIFY(!run.removed.contains(infos.at(2).source.path));
    }

    // Links that the archiver refuses cost only themselves: every regular
    // file arrives as it was packed, the links inside their folder are
    // restored, each refused link is a skipped item shown with the
    // archiver's reason, and nothing is written outside the target folder.
    void refusedLinksAreSkipped_data()
    {
        // The value does two things in packLinkedTree: it becomes the archive's extension, as in
        // doc.zip, and it picks the packer, tar for tar and the archiver for the others.
        QTest::addColumn<QString>("format");
        QTest::newRow("tar") << "tar";
        QTest::newRow("zip") << "zip";
        QTest::newRow("7z") << "7z";
    }

    void refusedLinksAreSkipped()
    {
        QFETCH(QString, format);
        TempTree tree;
        const QStringList items = makeLinkedTree(tree);
        QString archive;
        QVERIFY(packLinkedTree(tree, format, archive));
        tree.makeDir(QStringLiteral("t"));
        // Taken once the archive, the reference and the empty target exist, so the comparison at
        // the end sees only entries that the job itself added or removed at the root.
        const QStringList rootBefore = TempTree::entryNames(tree.root());
        const TransferInfos infos = planExtract(archive, items, tree.path(QStringLiteral("t")));

        JobRun run(extractJob(infos));
        QString message;
        // The cast is valid because this answer is given only to TaskFailed issues. The text is
        // copied out so that it can be checked after the run.
        run.answerer().expect(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
            message = static_cast<TaskFailedIssue*>(issue)->message;
            return Reply::Answered;
        });
        QVERIFY(run.run());

        QCOMPARE(regularFileContents(tree.path(QStringLiteral("t"))),
                 regularFileContents(tree.path(QStringLiteral("reference"))));
        // The three are README.Bugs, notes.txt and data.bin; links do not count. Without this
        // number, two empty folders would also compare as equal.
        QCOMPARE(regularFileContents(tree.path(QStringLiteral("t"))).size(), 3);
        // The stored link text is just README.Bugs, but symLinkTarget gives an absolute path. It
        // must name the extracted copy in t and not the original below src.
        QCOMPARE(QFileInfo(tree.path(QStringLiteral("t/doc/gcc/same"))).symLinkTarget(),
                 tree.path(QStringLiteral("t/doc/gcc/README.Bugs")));
        for (const QString& refused : {QStringLiteral("doc/cpp/README.Bugs"), QStringLiteral("doc/cpp/out")}) {
            QVERIFY2(message.contains(QStringLiteral("Dangerous link path was ignored : ") + refused), qPrintable(message));
            // Nothing stands in its place.
            QVERIFY(!QFileInfo(tree.path(QStringLiteral("t/") + refused)).exists());
            // exists() follows a link and is false for one whose target is missing, so a dangling
            // link is noticed only by this second check.
            QVERIFY(!QFileInfo(tree.path(QStringLiteral("t/") + refused)).isSymLink());
        }
        const TaskInfo last = run.runner().statuses().last();
        QCOMPARE(last.skippedCount, 2);
        QCOMPARE(last.failedCount, 0);
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("t"))));
        QCOMPARE(TempTree::entryNames(tree.root()), rootBefore);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("outside"))), QStringList{QStringLiteral("secret")});
        QCOMPARE(tree.read(QStringLiteral("outside/secret")), QByteArray("private"));
    }

    // A move leaves each refused link in the archive, and with it the folders
    // that hold it; everything that arrived leaves the archive.
    void moveKeepsRefusedLinksInTheArchive()
    {
        TempTree tree;
        const QStringList items = makeLinkedTree(tree);
        QString archive;
        QVERIFY(packLinkedTree(tree, QStringLiteral("7z"), archive));
        tree.makeDir(QStringLiteral("t"));
        const TransferInfos infos = planExtract(archive, items, tree.path(QStringLiteral("t")));
        JobRun run(extractJob(infos, true));
        run.answerer().expect(AbstractIssue::TaskFailed, Answers::goOn());
        QVERIFY(run.run());
        QCOMPARE(regularFileContents(tree.path(QStringLiteral("t"))),
                 regularFileContents(tree.path(QStringLiteral("reference"))));
        // Of the eleven stored entries four remain. The folders doc and doc/cpp stay because they
        // still hold the two refused links; doc/gcc goes completely, as its link same was
        // restored, and so does doc/deep.
        QCOMPARE(storedNames(archive), (QStringList{QStringLiteral("doc"), QStringLiteral("doc/cpp"),
                                                    QStringLiteral("doc/cpp/README.Bugs"),
                                                    QStringLiteral("doc/cpp/out")}));
    }

    // A Debian package extracts to its members.
    void debianPackageGivesItsMembers()
    {
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        if (dpkgDeb.isEmpty())
            QSKIP("dpkg-deb is not installed");
        TempTree tree;
        tree.makeFile(QStringLiteral("pkg/DEBIAN/control"),
            "Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@b.c>\nDescription: sample\n");
        tree.makeFile(QStringLiteral("pkg/usr/share/doc/sample/README"), "read me\n");
        tree.makeDir(QStringLiteral("t"));
        // The option -Zxz fixes the compression, on which the member names ending in .tar.xz
        // depend. With --root-owner-group the package is built without the files having to belong
        // to root.
        QCOMPARE(runTool(dpkgDeb, {"--root-owner-group", "-Zxz", "--build", "pkg", "sample.deb"}, tree.root()), 0);
        const QString archive = tree.path(QStringLiteral("sample.deb"));
        // In name order, since the list is compared with the folder listing as well as used for
        // the plan.
        const QStringList members{QStringLiteral("control.tar.xz"), QStringLiteral("data.tar.xz")};
        const TransferInfos infos = planExtract(archive, members, tree.path(QStringLiteral("t")));
        JobRun run(extractJob(infos));
        QVERIFY(run.run());
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), members);
        for (const QString& member : members) {
            QByteArray content;
            // ar reads the same member straight from the package, which gives a second source for
            // the expected bytes. The members arrive still packed: they are not unpacked further.
            QCOMPARE(runTool(QStringLiteral("ar"), {"p", archive, member}, tree.root(), &content), 0);
            QCOMPARE(tree.read(QStringLiteral("t/") + member), content);
        }
        QCOMPARE(run.runner().statuses().last().failedCount, 0);
    }

    // A target folder that cannot hold a temporary folder: one message, and
    // nothing is extracted.
    void noTemporaryFolder()
    {
        SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        tree.makeFile(QStringLiteral("src/a"), "A");
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("src")), {QStringLiteral("a")}));
        // Only the target is on this volume. The archive lies in the TempTree and stays writable,
        // so that an unwanted deletion from it would succeed and be seen.
        QVERIFY(volume.remountReadOnly());
        const TransferInfos infos = planExtract(archive, {QStringLiteral("a")}, volume.root());
        // Run as a move on purpose: when nothing could be extracted, nothing may be deleted from
        // the archive either.
        JobRun run(extractJob(infos, true));
        QString message;
        run.answerer().expect(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
            message = static_cast<TaskFailedIssue*>(issue)->message;
            return Reply::Answered;
        });
        QVERIFY(run.run());
        QCOMPARE(message, QStringLiteral("Cannot create a temporary folder."));
        QVERIFY(TempTree::entryNames(volume.root()).isEmpty());
        QCOMPARE(storedNames(archive), QStringList{QStringLiteral("a")});
    }

    // Members of an encrypted archive lie in the extraction's temporary
    // folder while the archiver runs: no other user may enter it, and it is
    // recorded for the next start before it is made, so that no end of the
    // run leaves it unnamed.
    void stagingIsPrivateAndRecordedFirst()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("src/secret.txt"), "secret");
        const QString archive = tree.path(QStringLiteral("secret.7z"));
        QVERIFY(makeEncryptedArchive(archive, tree.path(QStringLiteral("src")), {QStringLiteral("secret.txt")},
                                     QStringLiteral("Open-88")));
        // The password is known before the job starts, so no question is expected and the run has
        // no answer set for one. It is handed over in its masked form.
        CoreObjects::archiveManager()->setPassword(Path::fromString(archive, false),
                                                   PasswordMasking::obfuscatePassword("Open-88"));
        tree.makeDir(QStringLiteral("t"));
        // The archiver writes the mode of the folder it extracts into first.
        SevenZipArchiver::setDefaultProgram(writeScript(
            tree.path(QStringLiteral("stand-in")),
            "[ \"$1\" = x ] && stat -c '%a' . > '" + tree.path(QStringLiteral("mode")).toUtf8() + "'\n"
                "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n"));
        // Each record, as it is written: whether a temporary folder stood then.
        QList<bool> folderAtRecord;
        const QString target = tree.path(QStringLiteral("t"));
        // The journal asks the provider for its folder when it records something, which makes this
        // a place to look at the target at that moment. The folder returned is the usual one, so
        // the recording itself works as before.
        LeftoverJournal::setDirProvider([&folderAtRecord, target] {
            folderAtRecord.append(hasTemporaryFolder(target));
            return CorePreferences::runDir();
        });
        // Both settings are global and would reach into later tests, and a failed check returns
        // early, so a guard resets them. It is declared after folderAtRecord and therefore runs
        // before that list is destroyed, while the provider still refers to it.
        const auto restore = qScopeGuard([] {
            SevenZipArchiver::setDefaultProgram(QString());
            LeftoverJournal::setDirProvider([] { return CorePreferences::runDir(); });
        });
        JobRun run(extractJob(planExtract(archive, {QStringLiteral("secret.txt")}, target)));
        QVERIFY(run.run());
        QCOMPARE(tree.read(QStringLiteral("mode")).trimmed(), QByteArray("700"));
        // Needed before the next line, as constFirst must not be called on an empty list; it also
        // shows that a record was made at all.
        QVERIFY(!folderAtRecord.isEmpty());
        QCOMPARE(folderAtRecord.constFirst(), false);
        QCOMPARE(TempTree::entryNames(target), QStringList{QStringLiteral("secret.txt")});
        QCOMPARE(tree.read(QStringLiteral("t/secret.txt")), QByteArray("secret"));
    }

    void wrongPasswordIsAskedAgain_data()
    {
        QTest::addColumn<QByteArray>("second"); // empty: the second question is cancelled
        QTest::newRow("right the second time") << QByteArray("Open-88");
        QTest::newRow("cancelled the second time") << QByteArray();
    }

    // A zip with a password: a wrong one is asked for again, saying so; no
    // temporary folder stands in the target while the question is open (a
    // program ended then leaves none), and the file arrives whole.
    void wrongPasswordIsAskedAgain()
    {
        QFETCH(QByteArray, second);
        TempTree tree;
        QByteArray content;
        // As 31 is odd, all 256 byte values occur before the pattern repeats; i = 9 gives 279 &
        // 0xFF = 23. A shortened or wrongly decrypted file cannot pass the comparison with this
        // content.
        for (int i = 0; i < 100000; ++i)
            content.append(char((i * 31) & 0xFF));
        tree.makeFile(QStringLiteral("src/secret.txt"), content);
        const QString archive = tree.path(QStringLiteral("secret.zip"));
        // A zip encrypts the content of its files but leaves their names readable, so a wrong
        // password shows only when the content is unpacked.
        QVERIFY(runArchiver({QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-pOpen-88"), archive,
                             QStringLiteral("secret.txt")},
                            tree.path(QStringLiteral("src")))
                == 0);
        tree.makeDir(QStringLiteral("t"));
        const TransferInfos infos = planExtract(archive, {QStringLiteral("secret.txt")}, tree.path(QStringLiteral("t")));
        JobRun run(extractJob(infos));
        QList<bool> toldWrong;
        QList<bool> temporaryFolderWhileAsked;
        // Builds one handler for each question. The inner lambda takes the password by value
        // because the parameter refers to a temporary that is gone when the question arrives; the
        // lists are captured by reference and outlive the run.
        const auto answer = [&](const QByteArray& password) {
            return [&, password](AbstractIssue* issue) {
                auto* question = static_cast<PasswordNeededIssue*>(issue);
                toldWrong.append(question->wrongPassword);
                temporaryFolderWhileAsked.append(hasTemporaryFolder(tree.path(QStringLiteral("t"))));
                if (password.isEmpty())
                    return Reply::Abort;
                question->password = PasswordMasking::obfuscatePassword(password);
                return Reply::Answered;
            };
        };
        run.answerer().expect(AbstractIssue::PasswordNeeded, answer("Sesame-77"));
        run.answerer().expect(AbstractIssue::PasswordNeeded, answer(second));
        QVERIFY(run.run());
        // The first question has no failed attempt behind it; the second must say that the
        // password just given was wrong.
        QCOMPARE(toldWrong, (QList<bool>{false, true}));
        QCOMPARE(temporaryFolderWhileAsked, (QList<bool>{false, false}));
        QVERIFY(!hasTemporaryFolder(tree.path(QStringLiteral("t"))));
        if (second.isEmpty()) {
            // A cancelled question is an ordinary end of the run, so run.run() still succeeds, but
            // the target must have stayed empty.
            QVERIFY(TempTree::entryNames(tree.path(QStringLiteral("t"))).isEmpty());
        } else {
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("secret.txt")});
            QCOMPARE(tree.read(QStringLiteral("t/secret.txt")), content);
        }
    }

    void weights()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("none.7z"));
        // The archive is never created: weights are worked out from the planned sizes, which are
        // set by hand below, and neither job is run.
        TransferInfos infos = planExtract(archive, {QStringLiteral("a"), QStringLiteral("b")}, tree.root());
        infos[0].source.size = 100;
        infos[1].source.size = 50;
        ScriptedTask task;
        ExtractItemsJob copy(&task, infos, false);
        // The sizes add up to 150 and count twice, which gives the 300. A copy has four base
        // weights on top of that; the move below has five, one more for deleting from the archive.
        QCOMPARE(copy.weight(), 2 * AbstractJob::baseWeight() + 300 + 2 * AbstractJob::baseWeight());
        ExtractItemsJob move(&task, infos, true);
        QCOMPARE(move.weight(), 5 * AbstractJob::baseWeight() + 300);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included here for the test to link.
OB_TEST_MAIN(TestExtractItemsJob)
#include "tst_extractitemsjob.moc"
