#include "core/paths/filesystem.h"
#include "core/paths/passwordmasking.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/compressitemsjob.h"
#include "core/tasks/coreobjects.h"

#include "archivejobtesting.h"
#include "jobtesting.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QTest>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;

namespace {

JobRun::MakeJob compressJob(const TransferInfos& infos, bool deleteSource = false)
{
    return [=](AbstractTask* task) { return new CompressItemsJob(task, infos, deleteSource, CompressOptions()); };
}

// Transfers of the named items of `sourceDir` into `targetDir` inside the archive.
TransferInfos planCompress(const QString& sourceDir, const QStringList& names, const QString& archive,
                           const QString& targetDir = QString())
{
    Path target = Path::archiveRoot(Path::fromString(archive, false));
    if (!targetDir.isEmpty())
        target = target.child(RelativePath(targetDir + QLatin1Char('/')));
    // Planned towards a folder that does not exist, then moved into the
    // archive: targets inside an archive are not read from the disk.
    const QString nowhere = sourceDir + QStringLiteral("-nowhere");
    TransferInfos infos = plan(sourceDir, names, nowhere);
    for (TransferInfo& info : infos) {
        info.target = info.target.rebased(Path::fromString(nowhere, true), target);
        info.existingTarget = PathInfo();
    }
    return infos;
}

}

class TestCompressItemsJob : public QObject
{
    Q_OBJECT

private:
    CoreObjects* m_core = nullptr;

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // Two files of one folder into the root of a new archive are stored
    // under their names at once.
    void compressesDirectly()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "A");
        tree.makeFile(QStringLiteral("s/b c"), "B");
        const QString archive = tree.path(QStringLiteral("new.7z"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b c")}, archive);
        JobRun run(compressJob(infos));
        QVERIFY(run.run());
        QCOMPARE(storedNames(archive), (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
        QCOMPARE(storedContent(archive, QStringLiteral("b c")), QByteArray("B"));
        QCOMPARE(run.task()->successfullTarget(), infos.last().target);
        QVERIFY(tree.exists(QStringLiteral("s/a")));
    }

    // Into a folder of the archive: stored under full paths, then renamed
    // into place, with nothing left under the full paths.
    void compressesIntoSubfolder()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "A");
        tree.makeDir(QStringLiteral("s/empty"));
        tree.makeFile(QStringLiteral("s/it's"), "N");
        const QString archive = tree.path(QStringLiteral("out.7z"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")),
                                                 {QStringLiteral("d"), QStringLiteral("empty"), QStringLiteral("it's")},
                                                 archive, QStringLiteral("sub"));
        JobRun run(compressJob(infos));
        QVERIFY(run.run());
        QCOMPARE(storedNames(archive),
                 (QStringList{QStringLiteral("sub/d/a"), QStringLiteral("sub/empty"), QStringLiteral("sub/it's")}));
        QCOMPARE(storedContent(archive, QStringLiteral("sub/d/a")), QByteArray("A"));
    }

    // Existing entries are replaced: the new ones go in first, then the old
    // ones out, then the new ones take their names.
    void replacesExistingEntries()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("old/a"), "old a");
        tree.makeFile(QStringLiteral("old/keep"), "keep");
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("old")), {QStringLiteral("a"), QStringLiteral("keep")}));
        tree.makeFile(QStringLiteral("s/a"), "new a");
        TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a")}, archive);
        infos[0].existingTarget = archived(archive, QStringLiteral("a"), 5);
        infos[0].overwrite = true;
        JobRun run(compressJob(infos));
        QVERIFY(run.run());
        QCOMPARE(storedNames(archive), (QStringList{QStringLiteral("a"), QStringLiteral("keep")}));
        QCOMPARE(storedContent(archive, QStringLiteral("a")), QByteArray("new a"));
        QCOMPARE(storedContent(archive, QStringLiteral("keep")), QByteArray("keep"));
    }

    // A compression that fails (a source vanished) deletes no existing entry
    // and no source, and takes out what the archiver could add: the archive
    // holds what it held.
    void failedCompressionChangesNothing()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("old/a"), "old a");
        const QString archive = tree.path(QStringLiteral("x.7z"));
        QVERIFY(makeArchive(archive, tree.path(QStringLiteral("old")), {QStringLiteral("a")}));
        tree.makeFile(QStringLiteral("s/a"), "new a");
        tree.makeFile(QStringLiteral("s/b"), "b");
        TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b")}, archive);
        infos[0].existingTarget = archived(archive, QStringLiteral("a"), 5);
        infos[0].overwrite = true;
        QVERIFY(QFile::remove(tree.path(QStringLiteral("s/a"))));
        const QByteArray sourcesBefore = TempTree::treeHash(tree.path(QStringLiteral("s")));
        JobRun run(compressJob(infos, true));
        run.answerer().expect(AbstractIssue::TaskFailed, Answers::goOn());
        QVERIFY(run.run());
        QCOMPARE(storedNames(archive), QStringList{QStringLiteral("a")});
        QCOMPARE(storedContent(archive, QStringLiteral("a")), QByteArray("old a"));
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("s"))), sourcesBefore);
        QVERIFY(run.task()->successfullTarget().isNull());
    }

    // A move deletes the sources once they are in the archive.
    void moveDeletesSources()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/d/a"), "A");
        tree.makeFile(QStringLiteral("s/b"), "B");
        const QString archive = tree.path(QStringLiteral("m.zip"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("b"), QStringLiteral("d")}, archive);
        JobRun run(compressJob(infos, true));
        QVERIFY(run.run());
        QCOMPARE(storedNames(archive), (QStringList{QStringLiteral("b"), QStringLiteral("d/a")}));
        QVERIFY(TempTree::entryNames(tree.path(QStringLiteral("s"))).isEmpty());
        QVERIFY(run.removed.contains(Path::fromString(tree.path(QStringLiteral("s/d")), true)));
    }

    // Into an archive whose names are encrypted, the new entries are
    // encrypted with the password that opens it, asked for when unknown.
    void keepsTargetEncrypted_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("remembered password") << true;
        QTest::newRow("password asked") << false;
    }

    void keepsTargetEncrypted()
    {
        QFETCH(bool, remembered);
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "A");
        tree.makeFile(QStringLiteral("old/secret"), "S");
        const QString archive = tree.path(QStringLiteral("t.7z"));
        QVERIFY(makeEncryptedArchive(archive, tree.path(QStringLiteral("old")), {QStringLiteral("secret")},
                                     QStringLiteral("S3cret")));
        if (remembered)
            CoreObjects::archiveManager()->setPassword(Path::fromString(archive, false),
                                                       PasswordMasking::obfuscatePassword("S3cret"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a")}, archive);
        JobRun run(compressJob(infos));
        if (!remembered)
            run.answerer().answerAlways(AbstractIssue::PasswordNeeded,
                                        Answers::maskedPassword(PasswordMasking::obfuscatePassword("S3cret")));
        QVERIFY(run.run());
        QCOMPARE(encryptedField(archive, QStringLiteral("a"), QStringLiteral("S3cret")), QByteArray("+"));
        // Without the password nothing can be listed.
        QCOMPARE(runArchiver({QStringLiteral("l"), QStringLiteral("-p"), archive}, QString()), 2);
    }

    // Into a new archive, a failed compression leaves no archive behind.
    void failedCompressionLeavesNoNewArchive()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), "a");
        tree.makeFile(QStringLiteral("s/b"), "b");
        const QString archive = tree.path(QStringLiteral("n.7z"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b")}, archive);
        QVERIFY(QFile::remove(tree.path(QStringLiteral("s/a"))));
        JobRun run(compressJob(infos, true));
        run.answerer().expect(AbstractIssue::TaskFailed, Answers::goOn());
        QVERIFY(run.run());
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(tree.read(QStringLiteral("s/b")), QByteArray("b"));
    }

    void weights()
    {
        TempTree tree;
        tree.makeFile(QStringLiteral("s/a"), QByteArray(100, 'a'));
        tree.makeFile(QStringLiteral("s/b"), QByteArray(50, 'b'));
        const QString archive = tree.path(QStringLiteral("none.7z"));
        const TransferInfos infos = planCompress(tree.path(QStringLiteral("s")), {QStringLiteral("a"), QStringLiteral("b")}, archive);
        ScriptedTask task;
        CompressItemsJob copy(&task, infos, false, CompressOptions());
        // No archive yet and no conflicts: 10 per byte, then 2 per byte plus one item.
        QCOMPARE(copy.weight(), 1500 + 300 + AbstractJob::baseWeight());
        CompressItemsJob move(&task, infos, true, CompressOptions());
        QCOMPARE(move.weight(), 1500 + 300 + 3 * AbstractJob::baseWeight());
    }
};

OB_TEST_MAIN(TestCompressItemsJob)
#include "tst_compressitemsjob.moc"
