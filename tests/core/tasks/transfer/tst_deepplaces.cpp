// Copies and moves into places whose paths pass the system's limit of 4,096
// bytes end: an item that cannot be made there, or not be looked at, is
// asked about once with the system's reason, never tried again without an
// answer; and a move whose copy stands past the limit is looked at through
// the folder it went into, not taken for a file that changed.

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "unprivileged.h"
#include "transfertesting.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

namespace {

const QString level = QString(200, QLatin1Char('l'));

// Opens the folder at `path` through the open folders on its way, so that
// the path may be longer than the system takes; -1 when it cannot.
int openDeepFolder(const QString& path)
{
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const int next = fd < 0 ? -1
                                : ::openat(fd, FileNameCodec::encode(part).constData(),
                                           O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        fd = next;
    }
    return fd;
}

// Makes `count` folders of 200 bytes, one in the other, below `base`, through
// the open folders; the path of the last one, or empty.
QString makeDeepFolders(const QString& base, int count)
{
    QString path = base;
    int fd = openDeepFolder(base);
    for (int i = 0; i < count && fd >= 0; ++i) {
        const int next = ::mkdirat(fd, FileNameCodec::encode(level).constData(), 0755) == 0
            ? ::openat(fd, FileNameCodec::encode(level).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
        ::close(fd);
        fd = next;
        path += QLatin1Char('/') + level;
    }
    if (fd < 0)
        return QString();
    ::close(fd);
    return path;
}

// The content of the file at `path`, reached as openDeepFolder() reaches its
// folder; null when it cannot be read.
QByteArray readDeep(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const int dir = openDeepFolder(path.left(slash));
    if (dir < 0)
        return QByteArray();
    const int fd = ::openat(dir, FileNameCodec::encode(path.mid(slash + 1)).constData(), O_RDONLY | O_CLOEXEC);
    ::close(dir);
    if (fd < 0)
        return QByteArray();
    QByteArray content(4096, Qt::Uninitialized);
    const ssize_t n = ::read(fd, content.data(), size_t(content.size()));
    ::close(fd);
    return n < 0 ? QByteArray() : content.left(n);
}

bool writeDeep(const QString& path, const QByteArray& content)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const int dir = openDeepFolder(path.left(slash));
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, FileNameCodec::encode(path.mid(slash + 1)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ::close(dir);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}

// Runs the task to its end, noting every question and failure in `lines`
// ("asked: ..." answered with Skip, "told: ..."), then the counts.
QStringList runNoting(TransferItemsTask* task, const QList<qint32>& answeredTypes = {},
                      const IssueAnswerer::Answer& answer = {})
{
    TaskRunner runner(task);
    QStringList lines;
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    for (const qint32 type : answeredTypes)
        runner.answerer().answerAlways(type, answer);
    runner.answerer().answerAlways(AbstractIssue::Job, [&lines](AbstractIssue* issue) {
        auto* job = static_cast<JobIssue*>(issue);
        lines << QStringLiteral("asked: ") + job->message;
        job->result = JobIssue::Skip;
        return Reply::Answered;
    });
    runner.answerer().answerAlways(AbstractIssue::TaskFailed, [&lines](AbstractIssue* issue) {
        lines << QStringLiteral("told: ") + static_cast<TaskFailedIssue*>(issue)->message;
        return Reply::Answered;
    });
    runner.start();
    if (!runner.waitForFinished())
        return {QStringLiteral("the task did not end")};
    const TaskInfo last = runner.lastInfo();
    lines << QStringLiteral("failed=%1 skipped=%2").arg(last.failedCount).arg(last.skippedCount);
    lines << runner.answerer().failures();
    return lines;
}

}

// Copies the folder args[0] into the folder args[1] as an ordinary user,
// merging into a folder of its name there and skipping every failure; the
// questions and counts go to the file args[2], one per line.
OB_UNPRIVILEGED_PIECE(copyMergingAsUser, args)
{
    CoreObjects core(nullptr);
    const QStringList lines = runNoting(new TransferItemsTask(Type::Copy, Path(), selection({args.at(0) + QLatin1Char('/')}),
                                                              QString(), dirPath(args.at(1)), false),
                                        {AbstractIssue::DirConflict}, Answers::dirConflict(DirConflictIssue::Merge));
    QFile report(args.at(2));
    if (!report.open(QIODevice::WriteOnly) || report.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
        return 2;
    return 0;
}

class TestDeepPlaces : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    // A tree copied (or moved to another volume) into a folder about 2,000
    // bytes deep: its folders are made until the next one would pass the
    // limit; that one is asked about with the system's reason, once.
    void treeIntoADeepPlace_data()
    {
        QTest::addColumn<bool>("otherVolume");
        QTest::newRow("copy") << false;
        QTest::newRow("move to another volume") << true;
    }

    void treeIntoADeepPlace()
    {
        QFETCH(bool, otherVolume);
        TempTree tree;
        std::unique_ptr<SmallVolume> volume;
        QString targetBase = tree.root();
        if (otherVolume) {
            volume = std::make_unique<SmallVolume>(8 * 1024 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            targetBase = volume->root();
        }
        QVERIFY(tree.makeDir(QStringLiteral("src")));
        const QString source = makeDeepFolders(tree.path(QStringLiteral("src")), 1);
        QVERIFY(!source.isEmpty());
        const QString sourceBottom = makeDeepFolders(source, 11);
        QVERIFY(!sourceBottom.isEmpty());
        QVERIFY(writeDeep(sourceBottom + QStringLiteral("/f.txt"), "f"));
        const QString target = makeDeepFolders(targetBase, (2036 - int(targetBase.size())) / 201);
        QVERIFY(!target.isEmpty());
        QVERIFY(target.size() > 1800 && target.size() < 2100);

        const QStringList lines = runNoting(new TransferItemsTask(otherVolume ? Type::Move : Type::Copy, Path(),
                                                                  selection({source + QLatin1Char('/')}),
                                                                  QString(), dirPath(target), false));
        QCOMPARE(lines, (QStringList{QStringLiteral("asked: Folder cannot be copied. File name too long."),
                                     QStringLiteral("failed=1 skipped=0")}));
        // Everything that fits was made; the source stays whole.
        QCOMPARE(readDeep(sourceBottom + QStringLiteral("/f.txt")), QByteArray("f"));
        QString made = target + QLatin1Char('/') + level;
        while (made.size() + 201 <= 4095)
            made += QLatin1Char('/') + level;
        const int fd = openDeepFolder(made);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(openDeepFolder(made + QLatin1Char('/') + level) < 0);
    }

    // A folder of the source that cannot be listed is asked about with the
    // system's reason, not as a denied access.
    void sourceFolderPastTheLimit()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("src")));
        QVERIFY(tree.makeDir(QStringLiteral("dst")));
        const QString source = makeDeepFolders(tree.path(QStringLiteral("src")), 1);
        QVERIFY(!source.isEmpty());
        const QString bottom = makeDeepFolders(source, 20);
        QVERIFY(!bottom.isEmpty());
        QVERIFY(writeDeep(bottom + QStringLiteral("/f.txt"), "f"));

        const QStringList lines = runNoting(new TransferItemsTask(
            Type::Copy, Path(), selection({source + QLatin1Char('/')}), QString(), dirPath(tree.path(QStringLiteral("dst"))),
            false));
        QCOMPARE(lines, (QStringList{QStringLiteral("asked: The folder cannot be read. File name too long."),
                                     QStringLiteral("failed=1 skipped=0")}));
    }

    // A tar holding ok.txt, z.txt and one member whose path passes the
    // limit: the two that fit are extracted, the other is named with the
    // system's reason and counted as failed; a move out of the archive
    // keeps it there.
    void extractionTakesWhatFits_data()
    {
        QTest::addColumn<Type>("type");
        QTest::newRow("extract") << Type::Extract;
        QTest::newRow("move out of the archive") << Type::Move;
    }

    void extractionTakesWhatFits()
    {
        QFETCH(Type, type);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/ok.txt"), "ok"));
        QVERIFY(tree.makeFile(QStringLiteral("src/z.txt"), "z"));
        QVERIFY(tree.makeFile(QStringLiteral("src/x.txt"), "deep"));
        QStringList levels;
        for (int i = 0; i < 22; ++i)
            levels << QString(200, QLatin1Char('d'));
        const QString deep = levels.join(QLatin1Char('/')) + QStringLiteral("/deep.txt");
        QVERIFY(deep.size() > 4096);
        // Stored under the long name alone, without records of its folders.
        const QString archive = tree.path(QStringLiteral("items.tar"));
        QCOMPARE(runTool(QStringLiteral("tar"),
                         {QStringLiteral("--transform=s|^x.txt$|") + deep + QLatin1Char('|'), QStringLiteral("-cf"),
                          archive, QStringLiteral("ok.txt"), QStringLiteral("z.txt"), QStringLiteral("x.txt")},
                         tree.path(QStringLiteral("src"))),
                 0);
        QCOMPARE(archiveEntries(archive).size(), 3);
        QVERIFY(tree.makeDir(QStringLiteral("t")));

        const Path root = Path::archiveRoot(Path(archive));
        PathInfos items;
        if (type == Type::Move) {
            items << PathInfo(root.childFile(QStringLiteral("ok.txt")), 2, 1700000000, 0100644)
                  << PathInfo(root.childFile(QStringLiteral("z.txt")), 1, 1700000000, 0100644)
                  << PathInfo(root.childDir(QString(200, QLatin1Char('d'))), 0, 1700000000, 040755);
        }
        TaskRunner runner(new TransferItemsTask(type, type == Type::Extract ? root : Path(), items, QString(),
                                                dirPath(tree.path(QStringLiteral("t"))), false));
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList messages;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(tree.read(QStringLiteral("t/ok.txt")), QByteArray("ok"));
        QCOMPARE(tree.read(QStringLiteral("t/z.txt")), QByteArray("z"));
        QCOMPARE(messages, QStringList{QStringLiteral("Items could not be extracted:\n\n") + deep
                                       + QStringLiteral(": File name too long.")});
        QCOMPARE(runner.lastInfo().failedCount, qint64(1));
        QVERIFY(!readDeep(tree.path(QStringLiteral("t/")) + deep).size());
        for (const QString& name : TempTree::entryNames(tree.path(QStringLiteral("t"))))
            QVERIFY2(!name.startsWith(QStringLiteral(".ombrix-temp-")), qPrintable(name));
        if (type == Type::Move)
            QCOMPARE(archiveEntries(archive), QStringList{deep});
        else
            QCOMPARE(archiveEntries(archive).size(), 3);
    }

    // A folder that may be written but not searched: a new folder in it is
    // refused, and nothing at its name can be looked at either; that is
    // the answer, asked about with the system's reason, not a reason to try
    // again.
    void folderIntoAFolderNotSearchable()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("out"), 0777));
        QVERIFY(tree.makeFile(QStringLiteral("s/a/b/f.txt"), "f"));
        QVERIFY(tree.makeDir(QStringLiteral("t"), 0777));
        QVERIFY(tree.makeDir(QStringLiteral("t/a"), 0222));
        const QString report = tree.path(QStringLiteral("out/report"));
        QCOMPARE(runUnprivileged("copyMergingAsUser", {tree.path(QStringLiteral("s/a")), tree.path(QStringLiteral("t")), report}),
                 0);
        QCOMPARE(QString::fromUtf8(tree.read(QStringLiteral("out/report"))).split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("asked: Folder cannot be copied. ") + qt_error_string(EACCES) + QLatin1Char('.'),
                              QStringLiteral("failed=1 skipped=0")}));
        QVERIFY(tree.setMode(QStringLiteral("t/a"), 0755));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/a"))), QStringList());
    }

    // A copy from that tar into another archive cannot leave the member
    // out: it fails as a whole and names why, and the other archive stays
    // as it was.
    void archiveToArchiveLeavesNothingOut()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/ok.txt"), "ok"));
        QVERIFY(tree.makeFile(QStringLiteral("src/x.txt"), "deep"));
        QStringList levels;
        for (int i = 0; i < 22; ++i)
            levels << QString(200, QLatin1Char('d'));
        const QString deep = levels.join(QLatin1Char('/')) + QStringLiteral("/deep.txt");
        const QString archive = tree.path(QStringLiteral("items.tar"));
        QCOMPARE(runTool(QStringLiteral("tar"),
                         {QStringLiteral("--transform=s|^x.txt$|") + deep + QLatin1Char('|'), QStringLiteral("-cf"),
                          archive, QStringLiteral("ok.txt"), QStringLiteral("x.txt")},
                         tree.path(QStringLiteral("src"))),
                 0);
        QVERIFY(makeArchive(tree.path(QStringLiteral("other.zip")), tree.path(QStringLiteral("src")), {QStringLiteral("ok.txt")}));
        const QByteArray before = tree.read(QStringLiteral("other.zip"));

        const Path root = Path::archiveRoot(Path(archive));
        const PathInfos items{PathInfo(root.childDir(QString(200, QLatin1Char('d'))), 0, 1700000000, 040755)};
        TaskRunner runner(new TransferItemsTask(Type::Copy, Path(), items, QString(),
                                                Path::archiveRoot(Path(tree.path(QStringLiteral("other.zip")))), false));
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList messages;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().endsWith(deep + QStringLiteral(": File name too long.")), qPrintable(messages.first()));
        QCOMPARE(tree.read(QStringLiteral("other.zip")), before);
    }

    // Onto a file there whose path passes the limit: it can be neither shown
    // nor replaced, and the copy says so instead of asking without end.
    void fileOntoAnItemPastTheLimit()
    {
        TempTree tree;
        const QString name = QString(250, QLatin1Char('f'));
        QVERIFY(tree.makeFile(QStringLiteral("src/") + name, "new"));
        QVERIFY(tree.makeDir(QStringLiteral("dst")));
        const QString target = makeDeepFolders(tree.path(QStringLiteral("dst")), (4000 - int(tree.root().size())) / 201);
        QVERIFY(!target.isEmpty());
        QVERIFY(target.size() + 1 + name.size() > 4096);
        QVERIFY(writeDeep(target + QLatin1Char('/') + name, "old"));

        const QStringList lines = runNoting(
            new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("src/") + name)}), QString(),
                                  dirPath(target), false),
            {AbstractIssue::SingleConflict}, Answers::singleConflict(Solution::Overwrite));
        QCOMPARE(lines, (QStringList{QStringLiteral("asked: File cannot be copied. File name too long."),
                                     QStringLiteral("failed=1 skipped=0")}));
        QCOMPARE(readDeep(target + QLatin1Char('/') + name), QByteArray("old"));
    }

    // A file moved to another volume into a folder whose path, with the
    // file's name, passes the limit: the copy is made through its folder and
    // looked at there, so the move completes.
    void moveIntoADeepFolderOfAnotherVolume()
    {
        SmallVolume volume(8 * 1024 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        const QString name = QString(250, QLatin1Char('f'));
        QVERIFY(tree.makeFile(QStringLiteral("src/") + name, "moved"));
        const QString target = makeDeepFolders(volume.root(), (4000 - int(volume.root().size())) / 201);
        QVERIFY(!target.isEmpty());
        QVERIFY(target.size() + 1 + name.size() > 4096);

        const QStringList lines = runNoting(new TransferItemsTask(
            Type::Move, Path(), selection({tree.path(QStringLiteral("src/") + name)}), QString(), dirPath(target), false));
        QCOMPARE(lines, QStringList{QStringLiteral("failed=0 skipped=0")});
        QCOMPARE(readDeep(target + QLatin1Char('/') + name), QByteArray("moved"));
        QVERIFY(!tree.exists(QStringLiteral("src/") + name));
    }
};

OB_TEST_MAIN(TestDeepPlaces)

#include "tst_deepplaces.moc"
