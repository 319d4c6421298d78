// The search for a free name for a copy ends on every way that asks for one:
// a paste into the item's own folder, the answer Rename to a conflict of a
// file and of a folder. Names of 249 to 255 bytes are common (83 CJK
// characters); every name "name - Copy (n)" made from them is too long, so
// the name is shortened to fit. Where no name is found, the user is told why
// and the task ends; an abort ends the search.

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfertesting.h"

#include <QDir>
#include <QScopeGuard>

#include <atomic>
#include <memory>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

namespace {

enum class CloneWay { Paste, RenameFile, RenameFolder };

QString cloneWayName(CloneWay way)
{
    switch (way) {
    case CloneWay::Paste:
        return QStringLiteral("paste into the same folder");
    case CloneWay::RenameFile:
        return QStringLiteral("rename answer for a file");
    case CloneWay::RenameFolder:
        return QStringLiteral("rename answer for a folder");
    }
    return QString();
}

const QList<CloneWay> allCloneWays{CloneWay::Paste, CloneWay::RenameFile, CloneWay::RenameFolder};

// 83 CJK characters: 249 bytes.
const QString longCjkStem = QString(83, QChar(0x6587));

// The item `name` made in "src" (and, but for a paste, again in "dst"), and
// the task that copies it where its name is taken.
struct NamingCase
{
    NamingCase(CloneWay way, const QString& name)
        : way(way)
        , name(name)
    {
        const bool folder = way == CloneWay::RenameFolder;
        for (const QString& dir : {QStringLiteral("src"), QStringLiteral("dst")}) {
            if (way == CloneWay::Paste && dir == QLatin1String("dst"))
                continue;
            const QString path = tree.path(dir + QLatin1Char('/') + name);
            made = made && tree.makeDir(dir)
                && (folder ? tree.makeFile(dir + QLatin1Char('/') + name + QStringLiteral("/inner.txt"), "inner")
                           : FileSystem::createNewFile(filePath(path)) == ErrorCode::Success);
        }
    }

    // Where the copy goes.
    QString targetDir() const { return tree.path(way == CloneWay::Paste ? QStringLiteral("src") : QStringLiteral("dst")); }

    TransferItemsTask* task() const
    {
        const QString source = tree.path(QStringLiteral("src/") + name);
        const PathInfos items = selection({way == CloneWay::RenameFolder ? source + QLatin1Char('/') : source});
        return new TransferItemsTask(Type::Copy, Path(), items, QString(), dirPath(targetDir()), way == CloneWay::Paste);
    }

    // The answers that ask for a cloned name; failures are noted in `told`.
    void answer(TaskRunner& runner, QStringList* told) const
    {
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().answerAlways(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Rename));
        runner.answerer().answerAlways(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Rename));
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, [told](AbstractIssue* issue) {
            told->append(static_cast<TaskFailedIssue*>(issue)->message);
            return Reply::Answered;
        });
    }

    CloneWay way;
    QString name;
    TempTree tree;
    bool made = true;
};

}

class TestFreeNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }
    void cleanup() { ClonedPaths::setLookHook({}); }

    void longNameIsShortened_data()
    {
        QTest::addColumn<CloneWay>("way");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        for (const CloneWay way : allCloneWays) {
            const bool folder = way == CloneWay::RenameFolder;
            // 253 bytes; a folder's name has no extension.
            const QString name = folder ? longCjkStem + QStringLiteral("dir") : longCjkStem + QStringLiteral(".txt");
            QTest::addRow("%s", qPrintable(cloneWayName(way))) << way << name << (folder ? " - Copy" : " - Copy.txt");
        }
    }

    void longNameIsShortened()
    {
        QFETCH(CloneWay, way);
        QFETCH(QString, name);
        QFETCH(QString, ending);
        NamingCase c(way, name);
        QVERIFY(c.made);
        QStringList told;
        TaskRunner runner(c.task());
        c.answer(runner, &told);
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(told, QStringList());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Finished);

        const QStringList names = QDir(c.targetDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(names.size(), 2);
        const QString copy = names.at(0) == name ? names.at(1) : names.at(0);
        QVERIFY2(copy.endsWith(ending), qPrintable(copy));
        QVERIFY(FileNameCodec::encode(copy).size() <= 255);
        QVERIFY(name.startsWith(copy.chopped(ending.size())));
        if (way == CloneWay::RenameFolder)
            QCOMPARE(c.tree.read(QStringLiteral("dst/") + copy + QStringLiteral("/inner.txt")), QByteArray("inner"));
    }

    // Every name tried is taken: the task says so and ends.
    void noFreeNameIsTold_data()
    {
        QTest::addColumn<CloneWay>("way");
        QTest::addColumn<QString>("message");
        const QString reason = QStringLiteral("No free name was found for the copy. The first 10000 names are all taken.");
        QTest::newRow("paste into the same folder") << CloneWay::Paste << "Operation failed. " + reason;
        QTest::newRow("rename answer for a file") << CloneWay::RenameFile << reason;
        QTest::newRow("rename answer for a folder") << CloneWay::RenameFolder << reason;
    }

    void noFreeNameIsTold()
    {
        QFETCH(CloneWay, way);
        QFETCH(QString, message);
        const bool folder = way == CloneWay::RenameFolder;
        NamingCase c(way, folder ? QStringLiteral("d") : QStringLiteral("a.txt"));
        QVERIFY(c.made);
        const QString stem = folder ? QStringLiteral("d") : QStringLiteral("a");
        const QString ext = folder ? QString() : QStringLiteral(".txt");
        const QString dir = c.targetDir().mid(c.tree.root().size() + 1) + QLatin1Char('/');
        QVERIFY(c.tree.makeFile(dir + stem + QStringLiteral(" - Copy") + ext));
        for (int n = 2; n <= ClonedPaths::maxTries; ++n)
            QVERIFY(c.tree.makeFile(dir + stem + QStringLiteral(" - Copy (%1)").arg(n) + ext));
        const QByteArray before = TempTree::treeHash(c.tree.root());

        QStringList told;
        TaskRunner runner(c.task());
        c.answer(runner, &told);
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(told, QStringList{message});
        QCOMPARE(runner.answerer().failures(), QStringList());
        if (way != CloneWay::Paste)
            QCOMPARE(runner.lastInfo().failedCount, 1);
        QCOMPARE(TempTree::treeHash(c.tree.root()), before);
    }

    // An abort while names are looked at ends the search at the next name:
    // nothing more is looked at, nothing is told and nothing is copied.
    void abortEndsTheSearch_data()
    {
        QTest::addColumn<CloneWay>("way");
        for (const CloneWay way : allCloneWays)
            QTest::addRow("%s", qPrintable(cloneWayName(way))) << way;
    }

    void abortEndsTheSearch()
    {
        QFETCH(CloneWay, way);
        const bool folder = way == CloneWay::RenameFolder;
        NamingCase c(way, folder ? QStringLiteral("d") : QStringLiteral("a.txt"));
        QVERIFY(c.made);
        const QString stem = folder ? QStringLiteral("d") : QStringLiteral("a");
        const QString ext = folder ? QString() : QStringLiteral(".txt");
        const QString dir = c.targetDir().mid(c.tree.root().size() + 1) + QLatin1Char('/');
        QVERIFY(c.tree.makeFile(dir + stem + QStringLiteral(" - Copy") + ext));
        for (int n = 2; n <= 20; ++n)
            QVERIFY(c.tree.makeFile(dir + stem + QStringLiteral(" - Copy (%1)").arg(n) + ext));
        const QByteArray before = TempTree::treeHash(c.tree.root());

        Checkpoint third;
        std::atomic<int> looks = 0;
        ClonedPaths::setLookHook([&](const Path&) {
            if (++looks == 3)
                third.arriveAndWait();
        });
        QStringList told;
        TaskRunner runner(c.task());
        c.answer(runner, &told);
        runner.start();
        QVERIFY(third.waitForArrival());
        runner.abort();
        third.letGo();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(looks.load(), 3);
        QCOMPARE(told, QStringList());
        QVERIFY(runner.task()->untoldFailures().empty());
        QCOMPARE(TempTree::treeHash(c.tree.root()), before);
    }
};

OB_TEST_MAIN(TestFreeNames)

#include "tst_freenames.moc"
