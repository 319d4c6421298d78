/*
 * Builds small trees on disk, lets a ContentInfoWorker count what lies below chosen items, and
 * compares its last progress report with the expected totals. All tests but one go through
 * count(), which gives the worker a thread and gathers its reports in a Run. The exception needs a
 * process without root's rights, so it passes the folders to countEndsInError and gets the verdict
 * back as a number.
 */
#include "core/services/contentinfoworker.h"

#include "core/paths/filesystem.h"
#include "core/tasks/core.h"

#include "dircontenttesting.h"
#include "temptree.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QThread>

using OB::ContentInfoWorker;
using OB::DirContentInfo;
using OB::FileSystem;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::TempTree;
using OB::Test::dirContent;
using OB::Test::pathInfoOf;

namespace {

struct Run
{
    QList<DirContentInfo> reports;
    bool finished = false;
};

// Runs a counter the way its callers do: on a thread of its own, deleted
// when the thread ends. Returns what it reported.
Run count(const PathInfos& items, bool interrupt = false, uint stackSize = 0)
{
    Run run;
    QThread thread;
    if (stackSize > 0)
        thread.setStackSize(stackSize);
    // No parent, since Qt refuses to move a child object to another thread; the deleteLater below
    // is what frees it.
    auto* worker = new ContentInfoWorker(items);
    worker->moveToThread(&thread);
    if (interrupt) {
        // Slots run in the order they were connected, so this connection has to stay above the
        // next one: the request must be in place before the worker's start() runs.
        QObject::connect(&thread, &QThread::started, &thread,
                         [] { QThread::currentThread()->requestInterruption(); },
                         Qt::DirectConnection);
    }
    QObject::connect(&thread, &QThread::started, worker, &ContentInfoWorker::start);
    // The QThread object belongs to the calling thread, so quit() and the two lambdas below are
    // queued to it. That lets them touch run without a lock, but they only run while qWaitFor
    // processes events.
    QObject::connect(worker, &ContentInfoWorker::finished, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &ContentInfoWorker::progress, &thread,
                     [&run](const DirContentInfo& info) { run.reports.append(info); });
    QObject::connect(worker, &ContentInfoWorker::finished, &thread, [&run] { run.finished = true; });
    thread.start();
    if (!QTest::qWaitFor([&] { return run.finished; }, 60000))
        qWarning("the counter did not finish");
    thread.wait();
    return run;
}

}

// Counts the folders given, in place; 0 when the count ended in an error.
OB_UNPRIVILEGED_PIECE(countEndsInError, args)
{
    PathInfos items;
    for (const QString& dir : args)
        items.append(pathInfoOf(dir, true));
    ContentInfoWorker worker(items);
    // A start value unlike the expected one, so a worker that reports nothing gives 1.
    DirContentInfo last = dirContent(-1, -1, -1, -1, -1, -1);
    QObject::connect(&worker, &ContentInfoWorker::progress, [&last](const DirContentInfo& info) { last = info; });
    worker.start();
    return last == dirContent(DirContentInfo::Error, 0, 0, 0, 0, 0) ? 0 : 1;
}

class TestContentInfoWorker : public QObject
{
    Q_OBJECT

private slots:
    // Reports in count() cross threads through queued signals, which need their argument type
    // known to Qt's meta-type system.
    void initTestCase() { OB::Core::registerMetaTypes(); }

    void singleFileCountsNothing()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f"), QByteArray(10, 'x')));
        const Run run = count({pathInfoOf(tree.path(QStringLiteral("f")), false)});
        QVERIFY(run.finished);
        QCOMPARE(run.reports.last(), dirContent(DirContentInfo::Complete, 0, 0, 0, 0, 0));
    }

    // Only what lies below the items counts; a link to a folder is one link.
    void countsWhatLiesBelowTheItems()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a/one"), QByteArray(10, '1')));
        QVERIFY(tree.makeFile(QStringLiteral("a/sub/two"), QByteArray(20, '2')));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/link"), QStringLiteral("sub")));
        QVERIFY(tree.makeFile(QStringLiteral("b/three"), QByteArray(5, '3')));
        QVERIFY(tree.makeFile(QStringLiteral("c"), QByteArray(100, 'c')));
        // Times are set once every file exists, as a new entry changes the time of its folder.
        for (const QString& item : {QStringLiteral("a/one"), QStringLiteral("a/sub/two"),
                                    QStringLiteral("a/link"), QStringLiteral("a/sub")})
            QVERIFY(tree.setTime(item, 100));
        QVERIFY(tree.setTime(QStringLiteral("b/three"), 3000));
        QVERIFY(tree.setTime(QStringLiteral("a"), 9000));  // an item itself: not counted

        const Run run = count({pathInfoOf(tree.path(QStringLiteral("a")), true),
                               pathInfoOf(tree.path(QStringLiteral("b")), true),
                               pathInfoOf(tree.path(QStringLiteral("c")), false)});
        QVERIFY(run.finished);
        // One folder (a/sub), three files (one, two, three), one link, 10 + 20 + 5 = 35 bytes, and
        // the newest time, 3000 from b/three. The 100 bytes of c are left out, c being an item
        // itself.
        QCOMPARE(run.reports.last(), dirContent(DirContentInfo::Complete, 1, 3, 1, 35, 3000));
    }

    // The first folder that cannot be listed ends the whole count.
    void unreadableFolderEndsTheCount()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("locked/f"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("open/f"), "y"));
        QVERIFY(tree.setMode(QStringLiteral("locked"), 0));
        // Mode 0 does not stop root from listing a folder. The zeros that countEndsInError expects
        // also show that open/f, next in the list, is not added.
        const int result = OB::Test::runUnprivileged(
            "countEndsInError", {tree.path(QStringLiteral("locked")), tree.path(QStringLiteral("open"))});
        QCOMPARE(result, 0);
    }

    // Partial counts of an interrupted count must not read as a result.
    void interruptedCountReportsAborted()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a/f"), "x"));
        const Run run = count({pathInfoOf(tree.path(QStringLiteral("a")), true)}, true);
        QVERIFY(run.finished);
        QCOMPARE(run.reports.last(), DirContentInfo());
        QCOMPARE(run.reports.last().status, int(DirContentInfo::None));
    }

    // Thousands of levels on a thread with a small stack.
    void deepTreeNeedsNoDeepStack()
    {
        TempTree tree;
        const int levels = 1800;
        QVERIFY(tree.makeDeepDirs(QStringLiteral("deep"), levels));
        // 256 KiB over 1800 levels leaves about 145 bytes a level, too little for a walk that
        // calls itself once per folder.
        const Run run = count({pathInfoOf(tree.path(QStringLiteral("deep")), true)}, false, 256 * 1024);
        QVERIFY(run.finished);
        QCOMPARE(run.reports.last().status, int(DirContentInfo::Complete));
        QCOMPARE(run.reports.last().dirs, levels);
    }
};

OB_TEST_MAIN(TestContentInfoWorker)
#include "tst_contentinfoworker.moc"
