/*
 * Runs the folder-measuring collector and its worker against real folders in a temporary tree and
 * against archive listings held in the cache. A request goes through DirInfoCollector to a worker
 * on another thread; the results come back as signals, which record() appends to a list on the
 * test's thread while QTRY_COMPARE runs the event loop. Where a test has to act in the middle of a
 * walk, WorkerGate stops the worker inside its first report. The unreadable folder and the deep
 * tree are tested on the worker directly, the first in an unprivileged child process.
 */
#include "core/tasks/dirinfocollector.h"

#include "core/paths/filesystem.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/core.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/dirinfocollectingworker.h"

#include "archivertesthelpers.h"
#include "dircontenttesting.h"
#include "temptree.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using OB::DirContentInfo;
using OB::DirInfoCollectingWorker;
using OB::DirInfoCollector;
using OB::FileSystem;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::TempTree;
using OB::Test::dirContent;
using OB::Test::pathInfoOf;

namespace {

// 0 when equal, else the number of the first field that differs: a child
// process can only hand back a small number.
int firstDifference(const DirContentInfo& a, const DirContentInfo& b)
{
    // The checks run in a fixed order and the first mismatch wins: if both the folder count and
    // the size differ, the answer is 2, not 5.
    if (a.status != b.status)
        return 1;
    if (a.dirs != b.dirs)
        return 2;
    if (a.files != b.files)
        return 3;
    if (a.symlinks != b.symlinks)
        return 4;
    if (a.totalSize != b.totalSize)
        return 5;
    if (a.latestTime != b.latestTime)
        return 6;
    return 0;
}

// Collects the folder given; 0 when the result is an error with the counts
// given (folders, files, size, latest time).
OB_UNPRIVILEGED_PIECE(collectWithError, args)
{
    // The arguments arrive as text: the path, then folders, files, size and latest time. Links are
    // not passed; the expected count for them is fixed at 0 below.
    const PathInfo top = pathInfoOf(args.at(0), true);
    DirInfoCollectingWorker worker;
    DirContentInfo result;
    // Without a receiver object the lambda runs directly inside the emit, so it can write to the
    // local result without an event loop.
    QObject::connect(&worker, &DirInfoCollectingWorker::collected, [&](const Path& path, const DirContentInfo& info) {
        if (path == top.path)
            result = info;
    });
    // A plain call on this thread, not a queued one: the walk has ended and the result is filled
    // in before the comparison below reads it.
    worker.collect(top, false);
    return firstDifference(result, dirContent(DirContentInfo::Error, args.at(1).toInt(), args.at(2).toInt(), 0,
                                              args.at(3).toLongLong(), args.at(4).toLongLong()));
}

using Results = QList<std::pair<Path, DirContentInfo>>;

// Results of the collector, in the order they arrived on this thread.
void record(DirInfoCollector& collector, Results& results)
{
    // The collector is also the receiver, so the lambda runs on the thread the collector lives on,
    // which is the test's own, and the list needs no lock. The list is held by reference: after
    // results.clear() the same connection fills it again for the next request.
    QObject::connect(&collector, &DirInfoCollector::collected, &collector,
                     [&results](const Path& path, const DirContentInfo& info) {
                         results.append({path, info});
                     });
}

// Finds a result where the order of arrival is not fixed. A path that was not reported gives -1 in
// every field, which no real count can equal, so the comparison fails instead of passing for an
// empty folder.
DirContentInfo resultFor(const Results& results, const Path& path)
{
    for (const auto& [p, info] : results) {
        if (p == path)
            return info;
    }
    return dirContent(-1, -1, -1, -1, -1, -1);
}

// Holds the worker inside its first report until released, so that a test can
// act while a walk is surely in progress.
class WorkerGate
{
public:
    // The lambda keeps a pointer to the gate, so the gate has to exist whenever the worker
    // reports. Connect it before the first request, or the first report may slip past it.
    explicit WorkerGate(DirInfoCollectingWorker* worker)
        : m_worker(worker)
    {
        // The direct connection runs this on the emitting thread, inside the emit. That is why
        // waiting here stops the walk itself and not just the delivery of its result.
        QObject::connect(worker, &DirInfoCollectingWorker::collected, worker,
                         [this](const Path& path, const DirContentInfo&) {
                             {
                                 // The lock ends with this block, before the wait below. Held any
                                 // longer, it would block firstReported() and reported() on the
                                 // test's thread while the worker is stopped.
                                 QMutexLocker locker(&m_mutex);
                                 m_reported.append(path);
                                 // The second and later reports pass straight through, so a single
                                 // release() is enough for the rest of the walk and for later
                                 // requests.
                                 if (m_reported.size() > 1)
                                     return;
                             }
                             // Tell the test first, then wait. The other way round, the test would
                             // wait for a signal that the worker could send only after being
                             // released.
                             m_held.release();
                             m_release.acquire();
                         },
                         Qt::DirectConnection);
    }

    // Keeps the worker's thread busy outside any request, so that it stays
    // idle while requests are sent.
    void pauseThread()
    {
        // The lambda is posted to the worker's event loop ahead of the requests the test sends
        // next, and blocks there. Requests posted meanwhile stay behind it in order.
        QMetaObject::invokeMethod(m_worker, [this] { m_resume.acquire(); }, Qt::QueuedConnection);
    }
    // A semaphore remembers its count, so a resume that comes before the worker has reached the
    // pause is not lost.
    void resumeThread() { m_resume.release(); }

    // Gives false when the time runs out, so a worker that reports nothing fails the test instead
    // of hanging it.
    bool waitUntilHeld() { return m_held.tryAcquire(1, OB::Test::waitTimeoutMs); }
    void release() { m_release.release(); }
    Path firstReported()
    {
        // The worker's thread appends to this list. Before the first report, value(0) gives a
        // default-constructed Path rather than reading out of range.
        QMutexLocker locker(&m_mutex);
        return m_reported.value(0);
    }
    QList<Path> reported()
    {
        // The copy is made while the lock is still held, so the caller can read it while the
        // worker goes on reporting.
        QMutexLocker locker(&m_mutex);
        return m_reported;
    }

private:
    // Not owned: it belongs to the collector the test got it from.
    DirInfoCollectingWorker* m_worker;
    QSemaphore m_resume;
    // Raised once, by the worker, when it stops in its first report; m_release is what it then
    // waits for.
    QSemaphore m_held;
    QSemaphore m_release;
    // Guards m_reported alone. The semaphores do their own locking.
    QMutex m_mutex;
    QList<Path> m_reported;
};

}

// Each test builds its own tree, and its own collector or worker, so nothing carries over from one
// test to the next.
class TestDirInfoCollector : public QObject
{
    Q_OBJECT

private slots:
    // Results and requests cross threads through queued calls, which copy their arguments by meta
    // type, so the types are registered once before the first test.
    void initTestCase() { OB::Core::registerMetaTypes(); }

    void subfolderCountsItselfAndItsContent()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("sub/a"), QByteArray(10, 'a')));
        QVERIFY(tree.makeFile(QStringLiteral("sub/b"), QByteArray(20, 'b')));
        // The newest time is on a file and the folder's own is the oldest, so a result that took
        // just the folder's time would give 500 instead of 2000.
        QVERIFY(tree.setTime(QStringLiteral("sub/a"), 2000));
        QVERIFY(tree.setTime(QStringLiteral("sub/b"), 1000));
        // Creating an entry changes the time of the folder around it, so this comes after both
        // files exist.
        QVERIFY(tree.setTime(QStringLiteral("sub"), 500));
        const PathInfo sub = pathInfoOf(tree.path(QStringLiteral("sub")), true);

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        collector.collectSubDirs({sub});

        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).first, sub.path);
        // One folder is sub itself, then two files with 10 + 20 = 30 bytes, and the latest of
        // 2000, 1000 and 500.
        QCOMPARE(results.at(0).second, dirContent(DirContentInfo::Complete, 1, 2, 0, 30, 2000));
    }

    // One pass over the base folder reports each direct subfolder (a link to a
    // folder too, counted as a link and not entered) and then the base itself.
    void baseFolderReportsSubfoldersThenItself()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("base/sub1/x"), QByteArray(5, 'x')));
        QVERIFY(tree.makeFile(QStringLiteral("base/sub1/inner/y"), QByteArray(7, 'y')));
        QVERIFY(tree.makeDir(QStringLiteral("base/sub2")));
        QVERIFY(tree.makeFile(QStringLiteral("base/f"), QByteArray(3, 'f')));
        QVERIFY(tree.makeSymlink(QStringLiteral("base/link"), QStringLiteral("sub1")));
        const QStringList items{QStringLiteral("base/sub1/x"), QStringLiteral("base/sub1/inner/y"),
                                QStringLiteral("base/sub1/inner"), QStringLiteral("base/sub1"),
                                QStringLiteral("base/sub2"), QStringLiteral("base/link"),
                                QStringLiteral("base")};
        // New items carry the current time, which would beat the small numbers used here. So
        // everything except base/f is first set to 100, and then two files get the times that
        // should win.
        for (const QString& item : items)
            QVERIFY(tree.setTime(item, 100));
        QVERIFY(tree.setTime(QStringLiteral("base/f"), 9000));
        QVERIFY(tree.setTime(QStringLiteral("base/sub1/inner/y"), 7000));
        const PathInfo base = pathInfoOf(tree.path(QStringLiteral("base")), true);

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        collector.collectBaseDir(base);

        // Four results: sub1, sub2, link and base. The folder inner lies deeper, so it is counted
        // in sub1 but gets no result of its own.
        QTRY_COMPARE(results.size(), 4);
        QCOMPARE(results.last().first, base.path);
        // Folders are base, sub1, inner and sub2; files are x, y and f with 5 + 7 + 3 = 15 bytes;
        // the link adds one to the links and nothing to the size. The latest time is that of
        // base/f.
        QCOMPARE(results.last().second, dirContent(DirContentInfo::Complete, 4, 3, 1, 15, 9000));
        // The first three results are looked up by path because the order of listing a folder is
        // not fixed. Here sub1 and inner make two folders, and 5 + 7 = 12 bytes.
        QCOMPARE(resultFor(results, base.path.childDir(QStringLiteral("sub1"))),
                 dirContent(DirContentInfo::Complete, 2, 2, 0, 12, 7000));
        // An empty folder still counts itself and gives its own time.
        QCOMPARE(resultFor(results, base.path.childDir(QStringLiteral("sub2"))),
                 dirContent(DirContentInfo::Complete, 1, 0, 0, 0, 100));
        // Had the link been followed, it would show the 12 bytes of sub1 and the time 7000.
        QCOMPARE(resultFor(results, base.path.childDir(QStringLiteral("link"))),
                 dirContent(DirContentInfo::Complete, 0, 0, 1, 0, 100));
    }

    // Two requests are sent back to back, with no event loop run between them, and the results
    // have to come in the order asked for, across both requests.
    void queuedFoldersAreAllMeasured()
    {
        TempTree tree;
        PathInfos dirs;
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("d%1").arg(i);
            // The size equals the number in the name, from 0 bytes in d0 to 19 in d19, so a result
            // attached to the wrong folder shows up.
            QVERIFY(tree.makeFile(name + QStringLiteral("/f"), QByteArray(i, 'x')));
            dirs.append(pathInfoOf(tree.path(name), true));
        }

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        collector.collectSubDirs(dirs.mid(0, 10));
        collector.collectSubDirs(dirs.mid(10));

        QTRY_COMPARE(results.size(), dirs.size());
        for (int i = 0; i < dirs.size(); ++i) {
            // Compared by position, not looked up by path: this is what checks the order.
            QCOMPARE(results.at(i).first, dirs.at(i).path);
            QCOMPARE(results.at(i).second.totalSize, qint64(i));
        }
    }

    // The unreadable folder is counted and makes the result an error; what
    // could be listed keeps its counts.
    void unreadableSubfolderKeepsOtherCounts()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("top/a/one"), QByteArray(10, '1')));
        // These 100 bytes would turn the expected size of 15 into 115 if the file were counted.
        QVERIFY(tree.makeFile(QStringLiteral("top/locked/hidden"), QByteArray(100, 'h')));
        QVERIFY(tree.makeFile(QStringLiteral("top/two"), QByteArray(5, '2')));
        // The folder is closed last, once its content has been made.
        QVERIFY(tree.setMode(QStringLiteral("top/locked"), 0));
        const PathInfo top = pathInfoOf(tree.path(QStringLiteral("top")), true);
        // No times are set in this tree, so the expected value is worked out from the real ones.
        // The locked folder's own time counts, as it can be read from outside; the file inside it
        // is left out.
        const qint64 latest = std::max({top.timestamp,
                                        FileSystem::timestamp(tree.path(QStringLiteral("top/a"))),
                                        FileSystem::timestamp(tree.path(QStringLiteral("top/a/one"))),
                                        FileSystem::timestamp(tree.path(QStringLiteral("top/locked"))),
                                        FileSystem::timestamp(tree.path(QStringLiteral("top/two")))});

        // Mode 0 does not keep root from listing a folder, so the walk runs in a process without
        // privileges. Expected are three folders (top, a, locked), two files (one, two) and 10 + 5
        // = 15 bytes.
        const int difference = OB::Test::runUnprivileged(
            "collectWithError", {top.path.toString(), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("15"),
                                 QString::number(latest)});
        // Any other value is the number of the field from firstDifference(): 1 would mean the
        // status was not an error, 3 a wrong number of files.
        QCOMPARE(difference, 0);
    }

    // A reset stops the walk in progress without a result for it. A request
    // handed over before the reset still runs, and a folder asked for while
    // the aborted walk winds down is measured after it.
    void resetStopsTheWalkInProgress()
    {
        TempTree tree;
        // With three subfolders, the walk still has two of them and the base to report when it is
        // stopped in its first report.
        for (int i = 0; i < 3; ++i)
            QVERIFY(tree.makeFile(QStringLiteral("base/sub%1/f").arg(i), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("other/f"), "xy"));
        QVERIFY(tree.makeFile(QStringLiteral("third/f"), "xyz"));
        const PathInfo base = pathInfoOf(tree.path(QStringLiteral("base")), true);
        const PathInfo other = pathInfoOf(tree.path(QStringLiteral("other")), true);
        const PathInfo third = pathInfoOf(tree.path(QStringLiteral("third")), true);

        DirInfoCollector collector(nullptr);
        WorkerGate gate(collector.worker());
        Results results;
        record(collector, results);
        // This has to come before the first request, or the worker could start on the base folder
        // before the second request is sent.
        gate.pauseThread();
        collector.collectBaseDir(base);
        collector.collectSubDirs({other});  // the worker is still idle: sent at once
        gate.resumeThread();
        QVERIFY(gate.waitUntilHeld());      // inside the base folder's walk
        collector.reset();
        collector.collectSubDirs({third});  // the worker is busy: waits in the queue
        gate.release();

        // Without the reset there would be six results: three subfolders, base, other and third.
        QTRY_COMPARE(results.size(), 3);
        QCOMPARE(results.at(0).first, gate.firstReported());  // reported before the reset
        // Which subfolder is listed first is not fixed, so the test asks the gate and checks just
        // that it lies in base.
        QVERIFY(gate.firstReported().isChildOf(base.path));
        QCOMPARE(results.at(1).first, other.path);
        QCOMPARE(results.at(1).second.files, 1);
        // The files hold 2 and 3 bytes, so the sizes also show that other and third were each
        // measured in full after the stopped walk.
        QCOMPARE(results.at(1).second.totalSize, qint64(2));
        QCOMPARE(results.at(2).first, third.path);
        QCOMPARE(results.at(2).second.totalSize, qint64(3));
    }

    // A listing that goes away does not wait for requests already handed over.
    void destructionEndsRequestsAlreadySent()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("base/sub0/f"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("base/sub1/f"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("other/f"), "x"));
        const PathInfo base = pathInfoOf(tree.path(QStringLiteral("base")), true);
        const PathInfo other = pathInfoOf(tree.path(QStringLiteral("other")), true);

        // Held by pointer so that the test can destroy the collector at a chosen moment, while the
        // gate is still there.
        auto collector = std::make_unique<DirInfoCollector>(nullptr);
        WorkerGate gate(collector->worker());
        gate.pauseThread();
        collector->collectBaseDir(base);
        collector->collectSubDirs({other});
        gate.resumeThread();
        QVERIFY(gate.waitUntilHeld());
        // Lets the worker go once the destructor has asked its thread to stop.
        QThread* thread = collector->worker()->thread();
        std::atomic<bool> interrupted{false};
        // The destructor keeps this thread busy, so another thread has to open the gate. It uses
        // the thread pointer only before gate.release(), while the worker is still held in its
        // report.
        std::thread releaser([&gate, &interrupted, thread] {
            // If the request to stop never comes, the gate is opened anyway once the time is up,
            // and the test fails at the check below instead of hanging.
            const QDeadlineTimer deadline(OB::Test::waitTimeoutMs);
            // The assignment inside the condition keeps the last value seen, which the test reads
            // after the join.
            while (!(interrupted = thread->isInterruptionRequested()) && !deadline.hasExpired())
                QThread::msleep(1);
            gate.release();
        });
        // This is the reset of the unique_ptr, which destroys the collector, not
        // DirInfoCollector::reset() as in the test above.
        collector.reset();
        // Join before any check: a failed QVERIFY returns at once, and destroying a std::thread
        // that has not been joined ends the program.
        releaser.join();
        QVERIFY(interrupted);
        // Just the report that was held. Had the requests run to their end there would be four:
        // two subfolders, base and other.
        QCOMPARE(gate.reported().size(), 1);
    }

    // Folders inside an archive are counted from the cached listing alone:
    // the folder's own record counts, a folder known only from deeper
    // records does not, and the base folder adds its direct children.
    void archivedFoldersAreCountedFromTheCache()
    {
        TempTree tree;
        // The content does not matter, but the file has to exist: a listing whose file has been
        // deleted gives an error, as a later test checks.
        QVERIFY(tree.makeFile(QStringLiteral("a.zip"), "not read"));
        // Declared before the collector, so it is destroyed after it and the cache is there for as
        // long as the collector is.
        OB::CoreObjects core(nullptr);
        const Path root = Path::archiveRoot(Path::fromString(tree.path(QStringLiteral("a.zip")), false));
        const auto item = [](const char* path, qint64 size, const char* time, const char* attributes) {
            OB::ArchiveItem record;
            record.path = QString::fromUtf8(path);
            record.size = size;
            record.modified = time;
            record.attributes = attributes;
            return record;
        };
        // Only docs has a record of its own; docs/sub and docsextra are known from the files in
        // them. The name docsextra begins with docs, so matching by name without the slash would
        // wrongly count c.txt in docs.
        const OB::ArchiveItems items{
            item("docs/", 0, "2024-01-01 00:00:00", "D_ drwxr-xr-x"),
            item("docs/a.txt", 10, "2024-05-17 09:41:03", "A_ -rw-r--r--"),
            item("docs/sub/b.txt", 20, "2023-02-02 10:00:00", "A_ -rw-r--r--"),
            item("docsextra/c.txt", 5, "2022-03-03 10:00:00", "A_ -rw-r--r--"),
            item("top.txt", 7, "2025-01-01 12:00:00", "A_ -rw-r--r--"),
            item("link", 4, "2021-01-01 00:00:00", "A_ lrwxrwxrwx"),
        };
        core.archiveManager()->setArchive(OB::CachedArchive(root, items, OB::Result()));
        // The text names no time zone, so it is read as local time, and the expected seconds
        // follow the zone of the machine the test runs on.
        const auto time = [](const char* text) {
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
        };
        const Path docs = root.childDir(QStringLiteral("docs"));
        const Path docsExtra = root.childDir(QStringLiteral("docsextra"));

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        // The zeros show that size and time have to come from the listing and not from the
        // request.
        collector.collectSubDirs({PathInfo(docs, 0, 0, 0)});
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).first, docs);
        // One folder, because docs/sub has no record; a.txt and b.txt give 10 + 20 = 30 bytes. The
        // time of a.txt is later than that of the folder's own record.
        QCOMPARE(results.at(0).second,
                 dirContent(DirContentInfo::Complete, 1, 2, 0, 30, time("2024-05-17 09:41:03")));

        // Emptied so that the count awaited next covers the second request alone.
        results.clear();
        collector.collectBaseDir(PathInfo(root, 0, 0, 0));
        QTRY_COMPARE(results.size(), 3);
        QCOMPARE(resultFor(results, docs), dirContent(DirContentInfo::Complete, 1, 2, 0, 30,
                                                      time("2024-05-17 09:41:03")));
        // No folder at all: docsextra has no record, so not even the folder itself is counted.
        QCOMPARE(resultFor(results, docsExtra), dirContent(DirContentInfo::Complete, 0, 1, 0, 5,
                                                           time("2022-03-03 10:00:00")));
        QCOMPARE(results.last().first, root);
        // The two folders are the root itself and docs. The size is 10 + 20 + 5 + 7 for the files
        // plus 4 for the link: in an archive the link's recorded size counts, while on disk a link
        // adds 0.
        QCOMPARE(results.last().second, dirContent(DirContentInfo::Complete, 2, 4, 1, 46,
                                                   time("2025-01-01 12:00:00")));
    }

    // An archive made by the archiver and listed into the cache: a subfolder
    // counts its own record and everything below it; the archive root adds its
    // files to the subfolders, which it reports first.
    void archivedFoldersOfARealArchive()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), QByteArray(10, 'a')));
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/sub/b.txt"), QByteArray(20, 'b')));
        QVERIFY(tree.makeFile(QStringLiteral("src/top.txt"), QByteArray(7, 't')));
        // Even seconds: zip keeps times in two-second steps.
        const QList<std::pair<const char*, qint64>> times{
            {"src/docs/a.txt", 1700000000}, {"src/docs/sub/b.txt", 1700004000}, {"src/top.txt", 1700008000},
            {"src/docs/sub", 1600000000},   {"src/docs", 1600000000}};
        // The folders get an older time than any file, so the latest time has to come from a file.
        for (const auto& [item, time] : times)
            QVERIFY(tree.setTime(QString::fromUtf8(item), time));
        // Run from inside src, so that the archive holds docs and top.txt at its top level and not
        // below src.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", tree.path(QStringLiteral("a.zip")), "docs", "top.txt"},
                                       tree.path(QStringLiteral("src"))),
                 0);
        OB::CoreObjects core(nullptr);
        const Path file = Path::fromString(tree.path(QStringLiteral("a.zip")), false);
        // This is what puts the listing into the cache. Without it the collector would report an
        // error, as in the "not cached" rows below.
        QVERIFY(core.archiveManager()->getOrLoadArchive(file, nullptr).isValid());
        const Path root = Path::archiveRoot(file);
        const Path docs = root.childDir(QStringLiteral("docs"));

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        collector.collectSubDirs({PathInfo(docs, 0, 0, 0)});
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).first, docs);
        // Two folders here, where the handmade listing above gave one: this archive has a record
        // for docs/sub as well. The latest time is that of b.txt.
        QCOMPARE(results.at(0).second, dirContent(DirContentInfo::Complete, 2, 2, 0, 30, 1700004000));

        results.clear();
        collector.collectBaseDir(PathInfo(root, 0, 0, 0));
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(results.at(0).first, docs);
        QCOMPARE(results.at(0).second, dirContent(DirContentInfo::Complete, 2, 2, 0, 30, 1700004000));
        QCOMPARE(results.at(1).first, root);
        // The root, docs and docs/sub make three folders; the files add up to 10 + 20 + 7 = 37
        // bytes, and top.txt is the newest.
        QCOMPARE(results.at(1).second, dirContent(DirContentInfo::Complete, 3, 3, 0, 37, 1700008000));
    }

    // With no usable listing in the cache there is nothing to count from:
    // one result with the error status, never an empty folder reported as
    // complete, and the archiver is not run to get one.
    void archiveWithoutUsableListingGivesErrorStatus_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("isBaseDir");
        // Each setup runs once for a subfolder and once for the archive root, which makes six
        // rows.
        for (const char* setup : {"not cached", "not an archive", "deleted since listed"}) {
            QTest::addRow("%s, subfolder", setup) << QString::fromLatin1(setup) << false;
            QTest::addRow("%s, base folder", setup) << QString::fromLatin1(setup) << true;
        }
    }

    // Prepares one of three states: an archive never listed, a file that fails to load as an
    // archive, and an archive listed and then deleted. The paths are built from names, so they can
    // still be asked for when the file is gone.
    void archiveWithoutUsableListingGivesErrorStatus()
    {
        QFETCH(QString, setup);
        QFETCH(bool, isBaseDir);
        TempTree tree;
        OB::CoreObjects core(nullptr);
        const Path file = Path::fromString(tree.path(QStringLiteral("b.zip")), false);
        if (setup == QLatin1String("not an archive")) {
            QVERIFY(tree.makeFile(QStringLiteral("b.zip"), "not an archive"));
            QVERIFY(!core.archiveManager()->getOrLoadArchive(file, nullptr).isValid());
        } else {
            QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "a"));
            QCOMPARE(OB::Test::runArchiver({"a", "-spd", file.toString(), "docs"}, tree.path(QStringLiteral("src"))),
                     0);
            if (setup == QLatin1String("deleted since listed")) {
                // The listing must be good at this point, so that the error later can come only
                // from the missing file.
                QVERIFY(core.archiveManager()->getOrLoadArchive(file, nullptr).isValid());
                QVERIFY(QFile::remove(file.toString()));
            }
        }
        const Path root = Path::archiveRoot(file);
        const Path dir = isBaseDir ? root : root.childDir(QStringLiteral("docs"));

        DirInfoCollector collector(nullptr);
        Results results;
        record(collector, results);
        if (isBaseDir)
            collector.collectBaseDir(PathInfo(dir, 0, 0, 0));
        else
            collector.collectSubDirs({PathInfo(dir, 0, 0, 0)});
        // One result for the root too: no subfolder is reported ahead of it.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).first, dir);
        // The folder count is 0, not 1: on an error like this the folder does not even count
        // itself.
        QCOMPARE(results.at(0).second, dirContent(DirContentInfo::Error, 0, 0, 0, 0, 0));
        // Checked after the result is in: had the collector listed the archive to answer, the
        // listing would now be in the cache.
        if (setup == QLatin1String("not cached"))
            QVERIFY(core.archiveManager()->getCachedArchive(file.toString()).isNull());
    }

    // Thousands of levels on a thread with a small stack: the walk must not
    // recurse per level.
    void deepTreeNeedsNoDeepStack()
    {
        TempTree tree;
        const int levels = 1800;
        QVERIFY(tree.makeDeepDirs(QStringLiteral("deep"), levels));
        const PathInfo deep = pathInfoOf(tree.path(QStringLiteral("deep")), true);

        QThread thread;
        // Takes effect only when set before start(). Shared over 1800 levels, 256 KiB leaves about
        // 145 bytes per level, too little for a nested call that lists a folder.
        thread.setStackSize(256 * 1024);
        DirInfoCollectingWorker worker;
        worker.moveToThread(&thread);
        thread.start();
        DirContentInfo result;
        // The test object is the receiver, so the lambda runs on the test's thread and result is
        // never touched by two threads.
        QObject::connect(&worker, &DirInfoCollectingWorker::collected, this,
                         [&](const Path&, const DirContentInfo& info) { result = info; });
        // Called by name and queued, so the walk runs on the small stack of the other thread and
        // not on this one.
        QMetaObject::invokeMethod(&worker, "collect", Qt::QueuedConnection, Q_ARG(OB::PathInfo, deep),
                                  Q_ARG(bool, false));
        QTRY_COMPARE_WITH_TIMEOUT(result.status, int(DirContentInfo::Complete), 30000);
        // The top folder and the 1800 below it: 1801.
        QCOMPARE(result.dirs, levels + 1);
        // The thread has to have ended before the worker and the QThread go out of scope, since
        // destroying a running QThread aborts the program.
        thread.quit();
        thread.wait();
    }
};

OB_TEST_MAIN(TestDirInfoCollector)
#include "tst_dirinfocollector.moc"
