#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/scopedworkdiroverride.h"
#include "core/services/broadcast.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemsjob.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"

#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Script = std::function<void(IssueAnswerer&)>;

using OB::Test::dirPath;
using OB::Test::filePath;
using OB::Test::texts;

namespace {

struct DeleteRun
{
    bool finished = false;
    QList<qint32> issues;
    QStringList failures;
    QStringList removed;
    TaskInfo info;
    QList<TaskStatus> statuses;
};

// Runs `task` to its end, answering by `script`.
DeleteRun runTask(AbstractTask* task, Broadcast& broadcast, const Script& script = {})
{
    DeleteRun run;
    QObject::connect(&broadcast, &Broadcast::itemsRemoved, &broadcast,
                     [&run](const Paths& paths) { run.removed << texts(paths); });
    TaskRunner runner(task);
    if (script)
        script(runner.answerer());
    runner.start();
    run.finished = runner.waitForFinished();
    run.issues = runner.answerer().raisedTypes();
    run.failures = runner.answerer().failures();
    run.info = runner.lastInfo();
    run.statuses = runner.statusChanges();
    return run;
}

QString trashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
}

// The "Path" of an item's info file (given without ".trashinfo"), as
// written; empty when the file is not a well-formed trash info with a date.
QByteArray trashInfoPath(const QString& infoWithoutSuffix)
{
    // Opened by its bytes: the name need not be UTF-8.
    const QByteArray name = FileNameCodec::encode(infoWithoutSuffix + QStringLiteral(".trashinfo"));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() != 4 || lines.at(0) != "[Trash Info]" || !lines.at(1).startsWith("Path=")
        || !lines.at(2).startsWith("DeletionDate=") || !lines.at(3).isEmpty())
        return QByteArray();
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(lines.at(2).mid(13)), Qt::ISODate);
    if (!date.isValid() || qAbs(date.secsTo(QDateTime::currentDateTime())) > 24 * 3600)
        return QByteArray();
    return lines.at(1).mid(5);
}

// Notes the message of every job issue, then answers Skip.
IssueAnswerer::Answer skipNotingMessage(QStringList& messages)
{
    return [&messages](AbstractIssue* issue) {
        messages << static_cast<JobIssue*>(issue)->message;
        return Answers::job(JobIssue::Skip)(issue);
    };
}

// Notes every item the task announces as kept, and every kept copy it
// announces as no longer counting, in order.
void noteKeptItems(DeleteItemsTask* task, QObject* context, QStringList& announced)
{
    const auto note = [&announced](const Path& path) { announced << path.toString(); };
    QObject::connect(task, &DeleteItemsTask::itemKept, context, note);
    QObject::connect(task, &DeleteItemsTask::keptCopyChanged, context, note);
}

// Runs `task`, answering Skip to every question; notes the messages asked
// and what the task announces as kept.
DeleteRun runSkippingEvery(DeleteItemsTask* task, Broadcast& broadcast, QStringList& messages, QStringList& announced)
{
    noteKeptItems(task, &broadcast, announced);
    return runTask(task, broadcast, [&](IssueAnswerer& answerer) {
        answerer.answerAlways(AbstractIssue::Job, skipNotingMessage(messages));
    });
}

// Sets `bit` in `code` unless `ok`; a child reports its findings this way.
void checkBit(int& code, int bit, bool ok)
{
    if (!ok)
        code |= 1 << bit;
}

}

// Deletes the folder given, skipping the one error expected.
OB_UNPRIVILEGED_PIECE(deleteWithOneError, args)
{
    const QString d = args.at(0);
    int c = 0;
    Broadcast broadcast;
    const DeleteRun run = runTask(new DeleteItemsTask({dirPath(d)}, false, &broadcast), broadcast,
                            [](IssueAnswerer& answerer) {
                                answerer.expect(AbstractIssue::Job, Answers::job(JobIssue::Skip));
                            });
    checkBit(c, 0, run.finished && run.failures.isEmpty());
    checkBit(c, 1, run.issues.size() == 1);
    checkBit(c, 2, run.removed == QStringList{d + QStringLiteral("/a")});
    checkBit(c, 3, run.info.itemCount == 4);
    return c;
}

// Moves the item to the trash, started from the folder given, answering
// Skip to the failure; the first line of each message and the reason.
DeleteRun trashRefused(const QString& item, const QString& workDir, QStringList& messages, QString& reason)
{
    ScopedWorkDirOverride startedHere(workDir);
    Broadcast broadcast;
    return runTask(new DeleteItemsTask({filePath(item)}, true, &broadcast), broadcast, [&](IssueAnswerer& answerer) {
        answerer.answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
            const auto* job = static_cast<JobIssue*>(issue);
            messages << job->message.section(QLatin1Char('\n'), 0, 0);
            reason = job->message.section(QLatin1Char('\n'), 1);
            return Answers::job(JobIssue::Skip)(issue);
        });
    });
}

// Moves the item to the trash as an ordinary user, started from the folder
// given, whose data home is the one given (when it is): the trashing is
// refused with a reason that holds the text given and the reason of the system.
OB_UNPRIVILEGED_PIECE(trashAsOrdinaryUser, args)
{
    const QString item = args.at(0);
    if (args.size() > 3)
        qputenv("XDG_DATA_HOME", QFile::encodeName(args.at(3)));
    int c = 0;
    QStringList messages;
    QString reason;
    const DeleteRun run = trashRefused(item, args.at(1), messages, reason);
    checkBit(c, 0, run.finished && run.failures.isEmpty());
    checkBit(c, 1, messages == QStringList{QStringLiteral("Item cannot be moved to the Trash.")});
    checkBit(c, 2, reason.contains(args.at(2)) && reason.contains(qt_error_string(EACCES)));
    checkBit(c, 3, run.removed.isEmpty());
    return c;
}

class TestDeleteItemsTask : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Every test starts with an empty trash (whose names need not be UTF-8).
        QVERIFY(FileSystem::forceDeletePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                            + QStringLiteral("/Trash")));
    }

    void pathsSortedWithoutInnerItems()
    {
        const DeleteItemsTask task({filePath(QStringLiteral("/x/d/inner")), filePath(QStringLiteral("/x/b")),
                                    dirPath(QStringLiteral("/x/d")), filePath(QStringLiteral("/x/a"))},
                                   false);
        QCOMPARE(texts(task.paths()), (QStringList{QStringLiteral("/x/a"), QStringLiteral("/x/b"), QStringLiteral("/x/d")}));
    }

    void trivialAndTitle()
    {
        Paths ten;
        for (int i = 0; i < 10; ++i)
            ten << filePath(QStringLiteral("/x/f%1").arg(i));
        Paths eleven = ten;
        eleven << filePath(QStringLiteral("/x/g"));
        const Path archived = Path::archiveRoot(filePath(QStringLiteral("/x/a.zip"))).childFile(QStringLiteral("f"));
        QVERIFY(DeleteItemsTask(Paths(), false).isTrivial());
        QVERIFY(DeleteItemsTask(ten, false).isTrivial());
        QVERIFY(!DeleteItemsTask(eleven, false).isTrivial());
        QVERIFY(!DeleteItemsTask({dirPath(QStringLiteral("/x/d"))}, false).isTrivial());
        QVERIFY(!DeleteItemsTask({archived}, false).isTrivial());
        QVERIFY(!DeleteItemsTask(ten, false).isQueueable());
        QCOMPARE(DeleteItemsTask(ten, false).title(), QStringLiteral("Delete items"));
        QCOMPARE(DeleteItemsTask(ten, true).title(), QStringLiteral("Move items to Trash"));
    }

    // Four items, four steps, four removals: each file, then the folder.
    void folderWithFiles()
    {
        TempTree tree;
        for (const QString& name : {QStringLiteral("d/1"), QStringLiteral("d/2"), QStringLiteral("d/3")})
            QVERIFY(tree.makeFile(name, "x"));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({dirPath(tree.path(QStringLiteral("d")))}, false, &broadcast), broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(run.info.itemCount, 4);
        QCOMPARE(run.info.status, TaskStatus::Finished);
        QCOMPARE(run.info.percent, 100.0);
        QCOMPARE(run.removed.size(), 4);
        QCOMPARE(run.removed.last(), tree.path(QStringLiteral("d")));
        QVERIFY(!tree.exists(QStringLiteral("d")));
    }

    void emptyTaskFinishes()
    {
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask(Paths(), false, &broadcast), broadcast);
        QVERIFY(run.finished);
        QCOMPARE(run.info.status, TaskStatus::Finished);
    }

    // A link is removed as a link, also one among the contents of a folder;
    // what it points to stays.
    void linksDeletedAsLinks()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("target/keep"), "x"));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), tree.path(QStringLiteral("target"))));
        QVERIFY(tree.makeSymlink(QStringLiteral("d/inner"), tree.path(QStringLiteral("target"))));
        const QByteArray target = TempTree::treeHash(tree.path(QStringLiteral("target")));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("link")))).path,
                                                     dirPath(tree.path(QStringLiteral("d")))},
                                                    false, &broadcast),
                                broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("target")});
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("target"))), target);
    }

    // A folder that became a link after it was planned: the link goes, what
    // it points to stays.
    void folderReplacedByLinkAfterPlanning()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("d/sub/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("outside/a"), "x"));
        const QByteArray outside = TempTree::treeHash(tree.path(QStringLiteral("outside")));
        Broadcast broadcast;
        auto* task = new ScriptedTask(&broadcast);
        task->setPrepare([&](ScriptedTask& t) {
            t.addStep([&](ScriptedJob&) {
                QDir(tree.path(QStringLiteral("d/sub"))).removeRecursively();
                tree.makeSymlink(QStringLiteral("d/sub"), tree.path(QStringLiteral("outside")));
            });
            auto* job = new DeleteItemsJob(&t, false);
            job->addItem(FileSystem::getPathInfo(dirPath(tree.path(QStringLiteral("d")))));
            t.addJob(job);
            return true;
        });
        const DeleteRun run = runTask(task, broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("outside"))), outside);
        QVERIFY(!tree.exists(QStringLiteral("d")));
        QVERIFY(!run.removed.contains(tree.path(QStringLiteral("d/sub/a"))));
    }

    void missingItems_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::newRow("skip") << int(JobIssue::Skip) << 2;
        QTest::newRow("skip all") << int(JobIssue::SkipAll) << 1;
    }

    void missingItems()
    {
        QFETCH(int, answer);
        QFETCH(int, questions);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("b"), "x"));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("a"))), filePath(tree.path(QStringLiteral("b"))),
                                                     filePath(tree.path(QStringLiteral("c")))},
                                                    false, &broadcast),
                                broadcast, [&](IssueAnswerer& answerer) {
                                    answerer.answerAlways(AbstractIssue::Job, Answers::job(JobIssue::Result(answer)));
                                });
        QVERIFY(run.finished);
        QCOMPARE(run.issues.size(), questions);
        QCOMPARE(run.removed, QStringList{tree.path(QStringLiteral("b"))});
        QCOMPARE(run.info.itemCount, 1);
    }

    // Deleting as an ordinary user: the file that cannot go is asked about
    // once, its folders stay unannounced.
    void undeletableFile()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("d"), 0777));
        QVERIFY(tree.makeFile(QStringLiteral("d/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/sub/x"), "x"));
        QVERIFY(tree.setMode(QStringLiteral("d/sub"), 0755));
        const QString d = tree.path(QStringLiteral("d"));
        const int code = runUnprivileged("deleteWithOneError", {d});
        QCOMPARE(code, 0);
        QVERIFY(!tree.exists(QStringLiteral("d/a")));
        QVERIFY(tree.exists(QStringLiteral("d/sub/x")));
    }

    // On a read-only volume every item stays, and each question says the
    // system's reason. A folder whose content stays is left without one; a
    // link elsewhere to an item on the volume goes itself, the item stays.
    void readOnlyVolumeSaysWhy_data()
    {
        QTest::addColumn<QString>("selected");  // on the volume, or "outside link"
        QTest::addColumn<QStringList>("asked");
        const QString reason = QLatin1Char(' ') + qt_error_string(EROFS) + QLatin1Char('.');
        QTest::newRow("a file") << "f" << QStringList{"The file cannot be deleted." + reason};
        QTest::newRow("an empty folder") << "e/" << QStringList{"Folder cannot be deleted." + reason};
        QTest::newRow("a link to a folder") << "l" << QStringList{"The link cannot be deleted." + reason};
        QTest::newRow("a folder holding a file") << "d/" << QStringList{"The file cannot be deleted." + reason};
        QTest::newRow("a link elsewhere to a file on it") << "outside link" << QStringList();
    }

    void readOnlyVolumeSaysWhy()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, asked);
        SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(QDir().mkpath(volume.path(QStringLiteral("e"))));
        QVERIFY(QDir().mkpath(volume.path(QStringLiteral("d"))));
        for (const QString& name : {QStringLiteral("f"), QStringLiteral("d/x")}) {
            QFile file(volume.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("x") == 1);
        }
        QVERIFY(QFile::link(volume.path(QStringLiteral("d")), volume.path(QStringLiteral("l"))));
        TempTree outside;
        QVERIFY(outside.makeSymlink(QStringLiteral("link"), volume.path(QStringLiteral("f"))));
        const QByteArray before = TempTree::treeHash(volume.root());
        QVERIFY(volume.remountReadOnly());

        const bool isOutside = selected == QLatin1String("outside link");
        Path item;
        if (isOutside)
            item = filePath(outside.path(QStringLiteral("link")));
        else if (selected.endsWith(QLatin1Char('/')))
            item = dirPath(volume.path(selected.chopped(1)));
        else
            item = FileSystem::getPathInfo(filePath(volume.path(selected))).path;
        Broadcast broadcast;
        QStringList messages;
        QStringList announced;
        const DeleteRun run = runSkippingEvery(new DeleteItemsTask({item}, false, &broadcast), broadcast, messages,
                                               announced);
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(messages, asked);
        QCOMPARE(TempTree::treeHash(volume.root()), before);
        QCOMPARE(run.removed, isOutside ? QStringList{item.toString()} : QStringList());
        QCOMPARE(QFileInfo(outside.path(QStringLiteral("link"))).isSymLink(), !isOutside);
    }

    void moveToTrash()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f"), "data"));
        QVERIFY(tree.makeFile(QStringLiteral("d/inner"), "x"));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("f"))), dirPath(tree.path(QStringLiteral("d")))},
                                                    true, &broadcast),
                                broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        // A folder goes to the trash as one item.
        QCOMPARE(run.info.itemCount, 2);
        QCOMPARE(run.removed, (QStringList{tree.path(QStringLiteral("d")), tree.path(QStringLiteral("f"))}));
        QVERIFY(TempTree::entryNames(tree.root()).isEmpty());
        QCOMPARE(TempTree::entryNames(trashFiles()), (QStringList{QStringLiteral("d"), QStringLiteral("f")}));
        QFile trashed(trashFiles() + QStringLiteral("/f"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("data"));
        QVERIFY(QFile::exists(trashFiles() + QStringLiteral("/d/inner")));
    }

    // The trash cannot take the items: asked about, and never deleted instead.
    void trashFailure_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::newRow("skip") << int(JobIssue::Skip) << 2;
        QTest::newRow("skip all") << int(JobIssue::SkipAll) << 1;
    }

    void trashFailure()
    {
        QFETCH(int, answer);
        QFETCH(int, questions);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("b"), "x"));
        // A file where the trash folder should be makes the trash unusable.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        QFile blocker(trash);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray before = TempTree::treeHash(tree.root());
        QStringList messages;
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("a"))), filePath(tree.path(QStringLiteral("b")))},
                                                    true, &broadcast),
                                broadcast, [&](IssueAnswerer& answerer) {
                                    answerer.answerAlways(AbstractIssue::Job, [&](AbstractIssue* issue) {
                                        messages << static_cast<JobIssue*>(issue)->message;
                                        return Answers::job(JobIssue::Result(answer))(issue);
                                    });
                                });
        QVERIFY(run.finished);
        QCOMPARE(run.issues.size(), questions);
        QCOMPARE(messages.value(0).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Item cannot be moved to the Trash."));
        QVERIFY(run.removed.isEmpty());
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    void trashFailureRetried()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), "x"));
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        QFile blocker(trash);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("a")))}, true, &broadcast), broadcast,
                                [&](IssueAnswerer& answerer) {
                                    answerer.expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                                        // The user makes room, then retries.
                                        QFile::remove(trash);
                                        return Answers::job(JobIssue::Retry)(issue);
                                    });
                                });
        QVERIFY(run.finished);
        QCOMPARE(run.issues.size(), 1);
        QCOMPARE(run.removed, QStringList{tree.path(QStringLiteral("a"))});
        QCOMPARE(TempTree::entryNames(trashFiles()), QStringList{QStringLiteral("a")});
    }

    // A name that is not UTF-8 goes to the trash under its own bytes; the
    // item whose name reads the same stays, and the info file names the
    // original bytes.
    void trashKeepsNamesThatAreNotUtf8()
    {
        TempTree tree;
        QVERIFY(tree.makeFileRaw("x\xff", "raw"));
        QVERIFY(tree.makeFile(QStringLiteral("x\uFFFD"), "lookalike"));
        const Path raw = dirPath(tree.root()).childFile(FileNameCodec::decode(QByteArray("x\xff")));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({raw}, true, &broadcast), broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(run.removed, QStringList{raw.toString()});
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("x\uFFFD")});
        const QString rawName = FileNameCodec::decode(QByteArray("x\xff"));
        QVERIFY(FileSystem::isFile(trashFiles() + QLatin1Char('/') + rawName));
        const QByteArray original = trashInfoPath(trashFiles() + QStringLiteral("/../info/") + rawName);
        QCOMPARE(original, FileNameCodec::encode(raw.toString()).toPercentEncoding("/"));
        QVERIFY(original.endsWith("/x%FF"));
    }

    void trashOnAFreshAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("trashed");
        // What the reason of a refusal holds; TRASH stands for the trash
        // folder, FOLDER for the item's own.
        QTest::addColumn<QString>("said");
        QTest::newRow("no data home") << "no data home" << true << "";
        QTest::newRow("no trash yet") << "no trash" << true << "";
        QTest::newRow("read-only data home") << "read-only" << false << "\"TRASH\"";
        QTest::newRow("another file system") << "other volume" << true << "";
        // The item's folder is a link into another volume: that volume's
        // trash, with the path below its top.
        QTest::newRow("through a link into another file system") << "link to other volume" << true << "";
        // No room for the info file: the item stays where it was.
        QTest::newRow("full volume") << "full volume" << false
                                     << "The item cannot be put into the trash folder \"TRASH\": "
                                            + qt_error_string(ENOSPC);
        // The trash could take it; the item's folder lets nothing go.
        QTest::newRow("read-only folder of the item") << "read-only folder" << false
                                                      << "The item cannot be taken out of its folder \"FOLDER\", "
                                                         "which may not be changed: ";
        // A folder that may not be changed itself cannot move to another
        // folder (its ".." would change): neither the trash nor the folder
        // that holds it is at fault.
        QTest::newRow("read-only folder as the item") << "read-only item folder" << false
                                                      << "The folder \"ITEM\" cannot be moved, as it may not be "
                                                         "changed: ";
    }

    // Started from a folder that must stay as it was: the trash is made where
    // it belongs, private to the user, or the item stays and nothing at all
    // is left behind.
    void trashOnAFreshAccount()
    {
        QFETCH(QString, account);
        QFETCH(bool, trashed);
        QFETCH(QString, said);
        QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(dataHome.startsWith(QLatin1Char('/')));
        const auto restoreDataHome = qScopeGuard([dataHome] { QDir().mkpath(dataHome); });
        if (account == QLatin1String("no data home"))
            QVERIFY(FileSystem::forceDeletePath(QFileInfo(dataHome).path()));
        std::unique_ptr<SmallVolume> volume;
        TempTree tree;
        QString folder = tree.root();
        const bool onVolume = account.contains(QLatin1String("volume"));
        if (onVolume) {
            volume = std::make_unique<SmallVolume>(256 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            folder = volume->path(QStringLiteral("d"));
            QVERIFY(QDir().mkpath(folder));
        }
        if (account == QLatin1String("link to other volume")) {
            QVERIFY(tree.makeSymlink(QStringLiteral("work/via"), folder));
            folder = tree.path(QStringLiteral("work/via"));
        }
        if (account == QLatin1String("read-only folder")) {
            QVERIFY(tree.makeDir(QStringLiteral("ro")));
            folder = tree.path(QStringLiteral("ro"));
            QVERIFY(tree.makeDir(QStringLiteral("data"), 0777));
        }
        const bool itemFolder = account == QLatin1String("read-only item folder");
        if (itemFolder) {
            QVERIFY(tree.makeDir(QStringLiteral("w")));
            folder = tree.path(QStringLiteral("w"));
            QVERIFY(tree.makeDir(QStringLiteral("data"), 0777));
        }
        QVERIFY(tree.makeDir(QStringLiteral("started here"), 0777));
        const QString workDir = tree.path(QStringLiteral("started here"));
        const QString name = QStringLiteral("a b%c \u00e9.txt");
        const QString item = folder + QLatin1Char('/') + name;
        if (itemFolder) {
            QVERIFY(QDir().mkdir(item));
            QVERIFY(::chmod(QFile::encodeName(item).constData(), 0555) == 0);
        } else {
            QFile file(item);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("data");
            file.close();
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        if (account == QLatin1String("read-only folder")) {
            // Root's folder, which an ordinary user may not change.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), isRoot() ? 0755 : 0555) == 0);
            QVERIFY(::chmod(QFile::encodeName(item).constData(), 0666) == 0);
        }
        const auto writableAgain = qScopeGuard([folder] { ::chmod(QFile::encodeName(folder).constData(), 0777); });
        if (account == QLatin1String("full volume")) {
            QFile fill(volume->path(QStringLiteral("fill")));
            QVERIFY(fill.open(QIODevice::WriteOnly));
            while (fill.write(QByteArray(4096, 'f')) == 4096 && fill.flush()) {
            }
        }
        const QString trash = onVolume ? volume->path(QStringLiteral(".Trash-%1").arg(::getuid()))
                                       : dataHome + QStringLiteral("/Trash");
        said.replace(QLatin1String("TRASH"), trash).replace(QLatin1String("FOLDER"), folder).replace(QLatin1String("ITEM"), item);
        const QByteArray before = TempTree::treeHash(folder);

        if (account == QLatin1String("read-only")) {
            // An ordinary user, whose data home is not writable.
            QCOMPARE(runUnprivileged("trashAsOrdinaryUser", {item, workDir, said}), 0);
        } else if (account == QLatin1String("read-only folder") || itemFolder) {
            // An ordinary user with a data home of their own, whose item lies
            // in a folder they may not change.
            dataHome = tree.path(QStringLiteral("data"));
            if (isRoot()) {
                QCOMPARE(runUnprivileged("trashAsOrdinaryUser", {item, workDir, said, dataHome}), 0);
            } else {
                qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
                const auto restore = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
                QCOMPARE(runUnprivileged("trashAsOrdinaryUser", {item, workDir, said}), 0);
            }
        } else if (!trashed) {
            QStringList messages;
            QString reason;
            const DeleteRun run = trashRefused(item, workDir, messages, reason);
            QVERIFY(run.finished);
            QCOMPARE(messages, QStringList{QStringLiteral("Item cannot be moved to the Trash.")});
            QVERIFY2(reason.contains(said), qPrintable(reason));
            QVERIFY(run.removed.isEmpty());
        } else {
            ScopedWorkDirOverride startedHere(workDir);
            Broadcast broadcast;
            const DeleteRun run = runTask(new DeleteItemsTask({filePath(item)}, true, &broadcast), broadcast);
            QVERIFY(run.finished);
            QVERIFY(run.issues.isEmpty());
            QCOMPARE(run.removed, QStringList{item});
        }
        QVERIFY(TempTree::entryNames(workDir).isEmpty());
        QCOMPARE(QFileInfo::exists(item), !trashed);

        if (!trashed) {
            // The item as it was, and no trash made for it.
            QCOMPARE(TempTree::treeHash(folder), before);
            QVERIFY(!QFileInfo::exists(dataHome + QStringLiteral("/Trash")));
            QVERIFY(!QFileInfo::exists(trash));
            return;
        }
        // Nothing was made below the link, where no desktop looks.
        if (account == QLatin1String("link to other volume"))
            QCOMPARE(TempTree::entryNames(volume->path(QStringLiteral("d"))), QStringList());
        QCOMPARE(TempTree::entryNames(trash), (QStringList{QStringLiteral("files"), QStringLiteral("info")}));
        QCOMPARE(TempTree::entryNames(trash + QStringLiteral("/files")), QStringList{name});
        QCOMPARE(TempTree::entryNames(trash + QStringLiteral("/info")), QStringList{name + QStringLiteral(".trashinfo")});
        // Private to the user, as the trash format asks; so is every folder made for it.
        QStringList made{trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")};
        if (account == QLatin1String("no data home"))
            made << dataHome << QFileInfo(dataHome).path();
        for (const QString& folderMade : std::as_const(made))
            QCOMPARE(QFileInfo(folderMade).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                       | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QFile inTrash(trash + QStringLiteral("/files/") + name);
        QVERIFY(inTrash.open(QIODevice::ReadOnly));
        QCOMPARE(inTrash.readAll(), QByteArray("data"));
        // The home trash names the absolute path, a volume's trash the path below its top.
        const QByteArray encodedName = "a%20b%25c%20%C3%A9.txt";
        const QByteArray expected = onVolume ? "d/" + encodedName
                                             : QFile::encodeName(folder).toPercentEncoding("/") + '/' + encodedName;
        QCOMPARE(trashInfoPath(trash + QStringLiteral("/info/") + name), expected);
    }

    // A second item of the same name takes another one, the same in both
    // folders, and each info names its own item's path.
    void trashKeepsItemsOfTheSameName()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("one/f"), "one"));
        QVERIFY(tree.makeFile(QStringLiteral("two/f"), "two"));
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("one/f"))),
                                                     filePath(tree.path(QStringLiteral("two/f")))},
                                                    true, &broadcast),
                                broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        const QStringList names = TempTree::entryNames(trashFiles());
        QCOMPARE(names.size(), 2);
        for (const QString& name : names) {
            QFile trashed(trashFiles() + QLatin1Char('/') + name);
            QVERIFY(trashed.open(QIODevice::ReadOnly));
            const QString from = QString::fromLatin1(trashed.readAll());
            QCOMPARE(trashInfoPath(trashFiles() + QStringLiteral("/../info/") + name),
                     QFile::encodeName(tree.path(from + QStringLiteral("/f"))).toPercentEncoding("/"));
        }
    }

    // Names of 246 to 255 bytes leave no room for the info file's suffix:
    // the item gets a shorter name in the trash, as the trash format allows,
    // and its info keeps where it came from; a second item of that name gets
    // one of its own.
    void trashTakesLongNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("246 bytes") << QString(246, QLatin1Char('a'));
        QTest::newRow("255 bytes") << QString(255, QLatin1Char('b'));
        QTest::newRow("83 CJK characters") << QString(83, QChar(0x6587)) + QStringLiteral(".txt");
        QTest::newRow("not UTF-8") << FileNameCodec::decode(QByteArray(252, char(0xe9)));
    }

    void trashTakesLongNames()
    {
        QFETCH(QString, name);
        TempTree tree;
        Paths items;
        for (const QString& folder : {QStringLiteral("one"), QStringLiteral("two")}) {
            QVERIFY(tree.makeDir(folder));
            const Path item = dirPath(tree.path(folder)).childFile(name);
            QVERIFY(FileSystem::createNewFile(item) == ErrorCode::Success);
            QVERIFY(FileSystem::replaceFileContent(item, folder.toUtf8()) == ErrorCode::Success);
            items.append(item);
        }
        Broadcast broadcast;
        QStringList messages;
        const DeleteRun run = runTask(new DeleteItemsTask(items, true, &broadcast), broadcast,
                                      [&](IssueAnswerer& answerer) {
                                          answerer.answerAlways(AbstractIssue::Job, skipNotingMessage(messages));
                                      });
        QVERIFY(run.finished);
        QCOMPARE(messages, QStringList());
        QCOMPARE(run.removed.size(), 2);
        QVERIFY(TempTree::entryNames(tree.path(QStringLiteral("one"))).isEmpty());
        QVERIFY(TempTree::entryNames(tree.path(QStringLiteral("two"))).isEmpty());
        // Listed by their bytes: the names need not be UTF-8.
        QStringList names;
        for (const PathInfo& info : FileSystem::getChildPathInfos(dirPath(trashFiles())))
            names << info.path.name();
        QCOMPARE(names.size(), 2);
        QStringList contents;
        for (const QString& trashed : names) {
            QVERIFY(FileNameCodec::encode(trashed + QStringLiteral(".trashinfo")).size() <= 255);
            // The start of the name, with a number when that was taken.
            const QString kept = name.startsWith(trashed) ? trashed : trashed.chopped(2);
            QVERIFY(name.startsWith(kept));
            QVERIFY(kept.size() < name.size());
            const int fd = ::open(FileNameCodec::encode(trashFiles() + QLatin1Char('/') + trashed).constData(),
                                  O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            char content[8] = {};
            const ssize_t n = ::read(fd, content, sizeof content);
            ::close(fd);
            contents << QString::fromLatin1(content, int(n));
            const Path item = items.at(contents.last() == QLatin1String("one") ? 0 : 1);
            QCOMPARE(trashInfoPath(trashFiles() + QStringLiteral("/../info/") + trashed),
                     FileNameCodec::encode(item.toString()).toPercentEncoding("/"));
        }
        contents.sort();
        QCOMPARE(contents, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    // A folder whose content cannot be listed (its path passes the limit) is
    // deleted as far as it can be reached; the one that stays is not called
    // "not empty" as if what is in it had been seen, but says why it was not.
    void folderNeverListedSaysWhy()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("top")));
        // Through the open folders on the way: the last one passes the limit
        // and holds a file.
        int fd = ::open(QFile::encodeName(tree.path(QStringLiteral("top"))).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        qsizetype length = tree.path(QStringLiteral("top")).size();
        const QByteArray level(200, 'l');
        while (fd >= 0 && length <= 4096) {
            const int next = ::mkdirat(fd, level.constData(), 0755) == 0
                ? ::openat(fd, level.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                : -1;
            ::close(fd);
            fd = next;
            length += 201;
        }
        QVERIFY(fd >= 0);
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(fd);
        QVERIFY(file >= 0);
        ::close(file);

        Broadcast broadcast;
        QStringList messages;
        QStringList announced;
        const DeleteRun run = runSkippingEvery(new DeleteItemsTask({dirPath(tree.path(QStringLiteral("top")))}, false,
                                                                   &broadcast),
                                               broadcast, messages, announced);
        QVERIFY(run.finished);
        QCOMPARE(messages, QStringList{QStringLiteral("Folder cannot be deleted. Its content cannot be read. ")
                                       + qt_error_string(ENAMETOOLONG) + QLatin1Char('.')});
        QVERIFY(tree.exists(QStringLiteral("top")));
    }

    // Items inside an archive cannot go to the trash: nothing happens before
    // the user agrees to delete them for good.
    void trashWithArchivedItemsAsks()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), "x"));
        const Path inArchive = Path::archiveRoot(filePath(tree.path(QStringLiteral("b.zip")))).childFile(QStringLiteral("f"));
        QString question;
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask({filePath(tree.path(QStringLiteral("a"))), inArchive}, true, &broadcast),
                                broadcast, [&](IssueAnswerer& answerer) {
                                    answerer.expect(AbstractIssue::YesNoQuestion, [&](AbstractIssue* issue) {
                                        question = static_cast<YesNoQuestionIssue*>(issue)->question;
                                        return Answers::no()(issue);
                                    });
                                });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QCOMPARE(question, QStringLiteral("1 item(s) inside archives cannot be moved to the Trash. "
                                          "Do you want to delete them permanently?"));
        QVERIFY(tree.exists(QStringLiteral("a")));
        QCOMPARE(run.statuses, QList<TaskStatus>{TaskStatus::Preparing});
    }

    // Jobs follow the order of the paths: local items before an archive, the
    // archive, local items after it; no pause once an archive is involved.
    void jobsInPathOrder()
    {
        CoreObjects core(nullptr);
        TempTree tree;
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("z"), QStringLiteral("in/1"),
                                    QStringLiteral("in/2"), QStringLiteral("in/3"), QStringLiteral("in/4")})
            QVERIFY(tree.makeFile(name, "x"));
        for (const auto& [archive, members] : {std::pair{QStringLiteral("b.zip"), QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}},
                                               std::pair{QStringLiteral("n.zip"), QStringList{QStringLiteral("3")}}}) {
            QProcess sevenZip;
            sevenZip.setWorkingDirectory(tree.path(QStringLiteral("in")));
            sevenZip.start(QStringLiteral("7z"), QStringList{QStringLiteral("a"), tree.path(archive)} + members);
            QVERIFY(sevenZip.waitForFinished(60000));
            QCOMPARE(sevenZip.exitCode(), 0);
        }
        const Path b = Path::archiveRoot(filePath(tree.path(QStringLiteral("b.zip"))));
        const Path n = Path::archiveRoot(filePath(tree.path(QStringLiteral("n.zip"))));
        const Paths paths{filePath(tree.path(QStringLiteral("z"))), b.childFile(QStringLiteral("1")),
                          n.childFile(QStringLiteral("3")), filePath(tree.path(QStringLiteral("a"))),
                          b.childFile(QStringLiteral("2")), filePath(tree.path(QStringLiteral("m")))};
        Broadcast broadcast;
        const DeleteRun run = runTask(new DeleteItemsTask(paths, false, &broadcast), broadcast);
        QVERIFY(run.finished);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(run.removed, (QStringList{tree.path(QStringLiteral("a")), b.childFile(QStringLiteral("1")).toString(),
                                           b.childFile(QStringLiteral("2")).toString(), tree.path(QStringLiteral("m")),
                                           n.childFile(QStringLiteral("3")).toString(), tree.path(QStringLiteral("z"))}));
        QCOMPARE(run.info.itemCount, 6);
        QVERIFY(!run.info.pauseAllowed);
        QProcess sevenZip;
        sevenZip.start(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), tree.path(QStringLiteral("b.zip"))});
        QVERIFY(sevenZip.waitForFinished(60000));
        const QByteArray listing = sevenZip.readAllStandardOutput();
        QVERIFY(listing.contains("Path = 4"));
        QVERIFY(!listing.contains("Path = 1"));
        QVERIFY(!listing.contains("Path = 2"));
    }

    void keptCopyIsAnotherFile_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::newRow("another file") << "file";
        QTest::newRow("another name of the item") << "hard link";
        QTest::newRow("a link to the item") << "link";
        QTest::newRow("another file, to the trash") << "file, trash";
    }

    // An item goes for a copy of it that stays only while that copy holds its
    // content apart from it: not a second name of the item, nor a link to
    // it, each as it was found.
    void keptCopyIsAnotherFile()
    {
        QFETCH(QString, copy);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f"), "same"));
        const QString g = tree.path(QStringLiteral("g"));
        if (copy.startsWith(QLatin1String("file")))
            QVERIFY(tree.makeFile(QStringLiteral("g"), "same"));
        else if (copy == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(tree.path(QStringLiteral("f"))).constData(), QFile::encodeName(g).constData()), 0);
        else
            QVERIFY(tree.makeSymlink(QStringLiteral("g"), QStringLiteral("f")));
        const bool goes = copy.startsWith(QLatin1String("file"));
        const Path f = filePath(tree.path(QStringLiteral("f")));
        Broadcast broadcast;
        auto* task = new DeleteItemsTask({f}, copy.endsWith(QLatin1String("trash")), &broadcast);
        task->setExpectedStamps({{f, FileSystem::stamp(f)}});
        task->setKeptCopies({{f, {{filePath(g), FileSystem::stamp(filePath(g))}}}});
        QStringList announced;
        QStringList messages;
        const DeleteRun run = runSkippingEvery(task, broadcast, messages, announced);
        QVERIFY(run.finished);
        QCOMPARE(messages, goes ? QStringList()
                                : QStringList{QStringLiteral("The copy that is kept is no longer the same as when it was found.")});
        QCOMPARE(tree.exists(QStringLiteral("f")), !goes);
        QCOMPARE(tree.read(QStringLiteral("g")), QByteArray("same"));
        QTRY_COMPARE(announced, goes ? QStringList() : QStringList{g});
    }

    void changedItemStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("toTrash");
        for (const bool toTrash : {false, true}) {
            const char* to = toTrash ? ", to the trash" : "";
            QTest::addRow("unchanged%s", to) << "none" << toTrash;
            QTest::addRow("edited, same size, time put back%s", to) << "edited" << toTrash;
            QTest::addRow("replaced by another file, time put back%s", to) << "replaced" << toTrash;
            QTest::addRow("deleted%s", to) << "deleted" << toTrash;
        }
    }

    // A file handed with the stamp it had when it was found goes only while
    // it still has it: one edited (to the same size, its time put back),
    // replaced or gone since stays, is asked about and announced as kept.
    void changedItemStays()
    {
        QFETCH(QString, change);
        QFETCH(bool, toTrash);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f"), "found"));
        const Path f = filePath(tree.path(QStringLiteral("f")));
        const FileSystem::Stamp found = FileSystem::stamp(f);
        if (change == QLatin1String("deleted"))
            QVERIFY(QFile::remove(f.toString()));
        else if (change != QLatin1String("none"))
            QVERIFY(tree.rewriteKeepingTimes(QStringLiteral("f"), "FOUND", change == QLatin1String("replaced")));
        Broadcast broadcast;
        auto* task = new DeleteItemsTask({f}, toTrash, &broadcast);
        task->setExpectedStamps({{f, found}});
        QStringList kept;
        QStringList messages;
        const DeleteRun run = runSkippingEvery(task, broadcast, messages, kept);
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        if (change == QLatin1String("none")) {
            QVERIFY(messages.isEmpty());
            QVERIFY(!tree.exists(QStringLiteral("f")));
            QCOMPARE(run.removed, QStringList{f.toString()});
            QVERIFY(kept.isEmpty());
            return;
        }
        // Gone before the task looked: the look of its planning finds it missing.
        QCOMPARE(messages, QStringList{change == QLatin1String("deleted")
                                           ? QStringLiteral("Item does not exist.")
                                           : QStringLiteral("The item has changed since it was found.")});
        QVERIFY(run.removed.isEmpty());
        QTRY_COMPARE(kept, QStringList{f.toString()});
        if (change != QLatin1String("deleted"))
            QCOMPARE(tree.read(QStringLiteral("f")), QByteArray("FOUND"));
        QVERIFY(TempTree::entryNames(trashFiles()).isEmpty());
    }

    void retryLooksAgain_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("toTrash");
        // The question of the retry; none when the retry deletes.
        QTest::addColumn<QString>("asked");
        const QString copyChanged = QStringLiteral("The copy that is kept is no longer the same as when it was found.");
        for (const bool toTrash : {false, true}) {
            const char* to = toTrash ? ", to the trash" : "";
            QTest::addRow("nothing changed%s", to) << "nothing" << toTrash << QString();
            QTest::addRow("kept copy deleted%s", to) << "copy deleted" << toTrash << copyChanged;
            QTest::addRow("kept copy edited, same size, time put back%s", to) << "copy edited" << toTrash
                                                                              << copyChanged;
            QTest::addRow("kept copy deleted by a second delete task%s", to) << "copy deleted by a task" << toTrash
                                                                             << copyChanged;
            QTest::addRow("item edited, same size, time put back%s", to)
                << "item edited" << toTrash << QStringLiteral("The item has changed since it was found.");
        }
    }

    // Of the group {sub/k1, k2}, sub/k1 goes for its kept copy k2. The first
    // try fails (the file is busy as a mount point); while the question
    // waits, the copy or the item changes, and the user then lets the try go
    // again. The retry looks again: the item stays, asked about and
    // announced, and the content is never lost from both places.
    void retryLooksAgain()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, toTrash);
        QFETCH(QString, asked);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("sub/k1"), "same"));
        QVERIFY(tree.makeFile(QStringLiteral("k2"), "same"));
        const Path k1 = filePath(tree.path(QStringLiteral("sub/k1")));
        const Path k2 = filePath(tree.path(QStringLiteral("k2")));
        const FileSystem::Stamp k1Found = FileSystem::stamp(k1);
        const FileSystem::Stamp k2Found = FileSystem::stamp(k2);
        // Mounted on itself, the file is the same item, but can be neither
        // deleted nor moved until it is unmounted.
        auto busy = std::make_unique<BindMount>(k1.toString(), k1.toString());
        if (!busy->isMounted())
            OB_SKIP_WITHOUT_MOUNT(busy->reason());
        QCOMPARE(FileSystem::stamp(k1), k1Found);

        Broadcast broadcast;
        auto* task = new DeleteItemsTask({k1}, toTrash, &broadcast);
        task->setExpectedStamps({{k1, k1Found}});
        task->setKeptCopies({{k1, {{k2, k2Found}}}});
        QStringList announced;
        noteKeptItems(task, &broadcast, announced);
        QStringList messages;
        QStringList secondRemoved;
        const DeleteRun run = runTask(task, broadcast, [&](IssueAnswerer& answerer) {
            answerer.expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                messages << static_cast<JobIssue*>(issue)->message.section(QLatin1Char('\n'), 0, 0);
                if (meanwhile == QLatin1String("copy deleted")) {
                    QFile::remove(k2.toString());
                } else if (meanwhile == QLatin1String("copy edited")) {
                    tree.rewriteKeepingTimes(QStringLiteral("k2"), "SAME");
                } else if (meanwhile == QLatin1String("item edited")) {
                    tree.rewriteKeepingTimes(QStringLiteral("sub/k1"), "SAME");
                } else if (meanwhile == QLatin1String("copy deleted by a task")) {
                    // k2 chosen in the list now, for its kept copy sub/k1,
                    // which is still as it was found.
                    Broadcast secondBroadcast;
                    auto* second = new DeleteItemsTask({k2}, false, &secondBroadcast);
                    second->setExpectedStamps({{k2, k2Found}});
                    second->setKeptCopies({{k2, {{k1, k1Found}}}});
                    secondRemoved = runTask(second, secondBroadcast).removed;
                }
                busy.reset();
                return Answers::job(JobIssue::Retry)(issue);
            });
            answerer.answerAlways(AbstractIssue::Job, skipNotingMessage(messages));
        });
        QVERIFY(run.finished);
        QVERIFY(run.failures.isEmpty());
        QVERIFY(!busy);
        // Above all, the content stays somewhere.
        QCOMPARE(tree.exists(QStringLiteral("sub/k1")), !asked.isEmpty());
        if (meanwhile == QLatin1String("copy deleted by a task"))
            QCOMPARE(secondRemoved, QStringList{k2.toString()});
        QCOMPARE(messages.size(), asked.isEmpty() ? 1 : 2);
        QCOMPARE(messages.at(0), toTrash ? QStringLiteral("Item cannot be moved to the Trash.")
                                         : QStringLiteral("The file cannot be deleted. It may currently be in use."));
        if (asked.isEmpty()) {
            QCOMPARE(run.removed, QStringList{k1.toString()});
            QCOMPARE(TempTree::entryNames(trashFiles()), toTrash ? QStringList{QStringLiteral("k1")} : QStringList());
            return;
        }
        QCOMPARE(messages.at(1), asked);
        QVERIFY(run.removed.isEmpty());
        QCOMPARE(tree.read(QStringLiteral("sub/k1")),
                 meanwhile == QLatin1String("item edited") ? QByteArray("SAME") : QByteArray("same"));
        QVERIFY(TempTree::entryNames(trashFiles()).isEmpty());
        QTRY_COMPARE(announced, QStringList{meanwhile == QLatin1String("item edited") ? k1.toString() : k2.toString()});
    }
};

OB_TEST_MAIN(TestDeleteItemsTask)
#include "tst_deleteitemstask.moc"
