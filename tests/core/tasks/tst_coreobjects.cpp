/*
 * Checks the life cycle of the CoreObjects singleton: what is ready once it is constructed, the
 * order in which it is torn down, and that its settings reach the disk. Further tests look up the
 * registered type names and send a broadcast from a task thread to a receiver on the test's
 * thread. Tests that need the services build their own CoreObjects and destroy it before they
 * return, since constructionStartsServices() requires that no instance exists when it begins. The
 * meta types are registered once, before the first test.
 */
#include "core/services/broadcast.h"
#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"
#include "core/services/corepreferences.h"
#include "core/services/driveinfo.h"
#include "core/services/driveswatcher.h"
#include "core/services/predefinedfilters.h"
#include "core/services/taskbroadcast.h"
#include "core/services/workerthread.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/core.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"

#include "testmain.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

using OB::CoreObjects;
using OB::Path;
using OB::Paths;
using OB::PathMapping;

namespace {

// Events recorded from several threads, in the order they happened.
class EventLog
{
public:
    void add(const QString& event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // adding events.
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

private:
    // Mutable because events() is const but still has to lock.
    mutable QMutex m_mutex;
    QStringList m_events;
};

}

class TestCoreObjects : public QObject
{
    Q_OBJECT

private slots:
    // Has to run first: QMetaType::fromName() finds a name such as "Path" only after it was
    // registered, and registeredAliases() depends on that.
    void initTestCase() { OB::Core::registerMetaTypes(); }

    void constructionStartsServices()
    {
        // Also fails if an earlier test left its instance behind.
        QVERIFY(CoreObjects::instance() == nullptr);
        {
            // Lives in an inner block so that its destructor has run by the time instance() is
            // checked again below.
            CoreObjects core(nullptr);
            QCOMPARE(CoreObjects::instance(), &core);
            QVERIFY(CoreObjects::serviceThread()->isRunning());
            QVERIFY(CoreObjects::serviceThread() != QThread::currentThread());
            QCOMPARE(CoreObjects::settings()->organizationName(), QStringLiteral("Ombrix"));
            QCOMPARE(CoreObjects::settings()->applicationName(), QStringLiteral("Ombrix"));
            QCOMPARE(CoreObjects::settings()->format(), QSettings::NativeFormat);
            QVERIFY(CoreObjects::broadcast() != nullptr);
            QVERIFY(!CoreObjects::broadcast()->isRefreshingBlocked());
            QVERIFY(CoreObjects::archiveManager() != nullptr);
            // No password was stored for this archive, so the lookup has to give an empty one.
            QVERIFY(CoreObjects::archiveManager()->getPassword(OB::Path(QStringLiteral("/d/a.7z"))).isEmpty());
            // The core preferences are loaded, and the drives present are known, before anyone asks.
            QVERIFY(OB::CorePreferences::instance() != nullptr);
            QVERIFY(OB::CorePreferences::isEnabledArchiveFormat(QStringLiteral("zip")));
            QVERIFY(CoreObjects::drivesWatcher()->driveExists(Path::root()));
            // The predefined filters stay empty until the application loads them.
            QVERIFY(CoreObjects::predefinedFilters() != nullptr);
            QCOMPARE(CoreObjects::predefinedFilters()->count(), 0);

            // The service thread serves queued calls of objects moved to it.
            QObject worker;
            worker.moveToThread(CoreObjects::serviceThread());
            QThread* ranOn = nullptr;
            // The blocking connection waits until the lambda has run, so ranOn is set before it is
            // compared, and capturing it by reference is sound. It works because worker lives on
            // another thread; on the caller's own thread this connection type would deadlock.
            QMetaObject::invokeMethod(&worker, [&] { ranOn = QThread::currentThread(); },
                                      Qt::BlockingQueuedConnection);
            QCOMPARE(ranOn, CoreObjects::serviceThread());
            worker.moveToThread(QThread::currentThread());
        }
        QVERIFY(CoreObjects::instance() == nullptr);
    }

    void destructionStopsThreadBeforeServices()
    {
        EventLog log;
        // Allocated with new so that the test decides when destruction starts, with the worker
        // already busy.
        auto* core = new CoreObjects(nullptr);
        QThread* thread = CoreObjects::serviceThread();
        // The direct connection runs the lambda on the thread that emits finished. A queued one
        // would need the test's event loop, which does not turn during the delete, and the entry
        // would be missing when the log is compared.
        QtUt::connect(thread, &QThread::finished, thread, [&] { log.add("thread finished"); },
                      Qt::DirectConnection);
        // QObject emits destroyed from its destructor, so these entries record the moment a
        // service goes away.
        QtUt::connect(CoreObjects::broadcast(), &QObject::destroyed, [&] { log.add("broadcast deleted"); });
        QtUt::connect(CoreObjects::drivesWatcher(), &QObject::destroyed, [&] { log.add("drives watcher deleted"); });
        QtUt::connect(CoreObjects::predefinedFilters(), &QObject::destroyed,
                      [&] { log.add("predefined filters deleted"); });

        // A worker busy on the service thread when shutdown starts.
        QObject worker;
        worker.moveToThread(thread);
        QMetaObject::invokeMethod(&worker, [&] {
            log.add("worker started");
            // Keeps the worker busy long enough for the delete below to begin in the meantime.
            // Shutdown then has to wait for it, which shows as "worker done" coming before "thread
            // finished".
            QThread::msleep(50);
            log.add("worker done");
        });
        // Without this wait the thread could be told to quit before it picked up the queued call,
        // and the worker's entries would never be logged.
        QTRY_VERIFY(log.events().contains("worker started"));

        delete core;
        // The order is the point of the test: the running call finishes, the thread ends, and the
        // services are deleted after that, so work on the service thread never meets a deleted
        // service.
        QCOMPARE(log.events(),
                 QStringList({"worker started", "worker done", "thread finished", "predefined filters deleted",
                              "drives watcher deleted", "broadcast deleted"}));
        QVERIFY(CoreObjects::instance() == nullptr);
    }

    void destructionWritesSettings()
    {
        QString fileName;
        {
            CoreObjects core(nullptr);
            // Fetched while the settings object exists; the file itself is read after the block
            // has ended and the core is destroyed.
            fileName = CoreObjects::settings()->fileName();
            CoreObjects::settings()->setValue("Test/Written", 42);
        }
        QFile file(fileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fileName));
        // On Unix the native format is an INI-style text file, where the key "Test/Written"
        // becomes the line "Written=42" under the section "Test". Searching for that text leaves
        // room for other stored settings.
        QVERIFY(file.readAll().contains("Written=42"));
    }

    void registeredAliases_data()
    {
        QTest::addColumn<QByteArray>("alias");
        QTest::addColumn<QMetaType>("type");

        QTest::newRow("Path") << QByteArray("Path") << QMetaType::fromType<Path>();
        QTest::newRow("Paths") << QByteArray("Paths") << QMetaType::fromType<Paths>();
        QTest::newRow("PathMapping") << QByteArray("PathMapping") << QMetaType::fromType<PathMapping>();
        QTest::newRow("PathInfo") << QByteArray("PathInfo") << QMetaType::fromType<OB::PathInfo>();
        QTest::newRow("PathInfos") << QByteArray("PathInfos") << QMetaType::fromType<OB::PathInfos>();
        QTest::newRow("DirContentInfo") << QByteArray("DirContentInfo")
                                        << QMetaType::fromType<OB::DirContentInfo>();
        QTest::newRow("DriveInfo") << QByteArray("DriveInfo") << QMetaType::fromType<OB::DriveInfo>();
        QTest::newRow("DriveInfos") << QByteArray("DriveInfos") << QMetaType::fromType<OB::DriveInfos>();
        QTest::newRow("CachedArchive") << QByteArray("CachedArchive")
                                       << QMetaType::fromType<OB::CachedArchive>();
    }

    void registeredAliases()
    {
        QFETCH(QByteArray, alias);
        QFETCH(QMetaType, type);
        // The names carry no OB:: prefix although the types live in that namespace. An
        // unregistered alias gives an invalid type and fails the comparison.
        QCOMPARE(QMetaType::fromName(alias), type);
    }

    // A task thread's batch reaches receivers on the GUI thread as a queued copy.
    void queuedBroadcastAcrossThreads()
    {
        CoreObjects core(nullptr);
        const Paths removed{Path("/tmp/a"), Path("/tmp/dir/")};
        PathMapping renamed;
        renamed.append(Path("/tmp/old"), Path("/tmp/new"));

        Paths receivedRemoved;
        PathMapping receivedRenamed;
        QThread* removedOn = nullptr;
        // Lives on the test's thread. As the context of both connections it makes an emission from
        // the task thread arrive here as a queued call.
        QObject receiver;
        QtUt::connect(CoreObjects::broadcast(), &OB::Broadcast::itemsRemoved, &receiver,
                      [&](const Paths& paths) {
                          receivedRemoved = paths;
                          removedOn = QThread::currentThread();
                      });
        QtUt::connect(CoreObjects::broadcast(), &OB::Broadcast::itemsRenamed, &receiver,
                      [&](const PathMapping& mapping) { receivedRenamed = mapping; });

        OB::WorkerThread taskThread(nullptr);
        taskThread.start();
        QObject task;
        task.moveToThread(&taskThread);
        // Blocks until the batch is flushed, so the captured locals stay valid, and the
        // broadcaster is created, used and destroyed on the task thread.
        QMetaObject::invokeMethod(&task, [&] {
            OB::TaskBroadcast broadcaster;
            broadcaster.addRemovedPaths(removed);
            broadcaster.addRenamedPath(renamed.pairs().first().first, renamed.pairs().first().second);
            broadcaster.flush();
        }, Qt::BlockingQueuedConnection);
        // The thread is stopped before delivery, so the receiver has to get its data from the
        // queued call and not from anything on that thread. A QThread must also have finished
        // before it is destroyed.
        taskThread.quit();
        taskThread.wait();

        // Neither the blocking call nor wait() runs this thread's event loop, so a value here
        // would mean that the slot was called directly from the task thread.
        QVERIFY(receivedRemoved.isEmpty());  // queued, not delivered yet
        // Turns the event loop until the queued call has been delivered or the time limit is
        // reached.
        QTRY_COMPARE(receivedRemoved, removed);
        QCOMPARE(removedOn, QThread::currentThread());
        // Compared without a retry: the task thread had ended before the loop turned, so both
        // calls were already waiting in the queue.
        QCOMPARE(receivedRenamed.pairs(), renamed.pairs());
    }
};

OB_TEST_MAIN(TestCoreObjects)
#include "tst_coreobjects.moc"
