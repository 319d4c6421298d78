/*
 * Tests drive watching at two levels. drivesOf() runs a worker on a fixed volume list to check
 * which volumes count as drives and how they are named, and the other cases feed successive lists
 * to a live DrivesWatcher and compare the signals it emits. FakeVolumes supplies the volume list
 * and is shared by the test thread and the service thread, so a mutex guards it. DriveRecorder
 * turns signals into lines of text, which lets one comparison check both content and order. The
 * core objects are created before the first watcher and dropped after the last one.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/driveswatcherworker.h"

#include "testmain.h"
#include "timerclock.h"

#include <QMutex>
#include <QSignalSpy>

#include <memory>
#include <utility>

using OB::DriveInfo;
using OB::DriveInfos;
using OB::DrivesWatcher;
using OB::DrivesWatcherWorker;
using OB::Path;
using Volume = OB::DrivesWatcherWorker::Volume;
using Volumes = OB::DrivesWatcherWorker::Volumes;

namespace {

// Two calls with equal arguments give equal volumes, which the watcher must treat as unchanged.
// Tests therefore copy a volume and alter one field to provoke one particular signal.
Volume volume(const QString& root, const QString& name, qint64 total = 1000000, qint64 available = 500000,
              bool valid = true, bool ready = true)
{
    Volume v;
    v.rootPath = root;
    v.name = name;
    v.fileSystemType = "ext4";
    v.bytesTotal = total;
    v.bytesAvailable = available;
    v.valid = valid;
    v.ready = ready;
    return v;
}

// The volumes a test makes the system report; read on the service thread.
class FakeVolumes
{
public:
    // The list is replaced as a whole under the lock, so a poll on the service thread sees either
    // the old list or the new one.
    void set(const Volumes& volumes)
    {
        QMutexLocker locker(&m_mutex);
        m_volumes = volumes;
    }
    Volumes get() const
    {
        QMutexLocker locker(&m_mutex);
        // Counted under the same lock as the read, so a test can tell from an unchanged count that
        // no poll took place.
        ++m_reads;
        return m_volumes;
    }
    // How often the worker asked.
    int reads() const
    {
        QMutexLocker locker(&m_mutex);
        return m_reads;
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable QMutex m_mutex;
    Volumes m_volumes;
    mutable int m_reads = 0;
};

// What the worker makes of a volume list.
DriveInfos drivesOf(const Volumes& volumes)
{
    // The lambda owns a copy of the list. The connection names no receiver object, so the slot
    // runs directly inside the emit, and the result must be filled by the time requestDrives()
    // returns.
    DrivesWatcherWorker worker(nullptr, [volumes] { return volumes; });
    DriveInfos result;
    QObject::connect(&worker, &DrivesWatcherWorker::drivesRetrieved, [&](const DriveInfos& d) { result = d; });
    worker.requestDrives();
    return result;
}

// Every signal of a watcher, in the order emitted.
class DriveRecorder : public QObject
{
public:
    // Passing this as the context ends the connections with the recorder, which lives on a test's
    // stack while the watcher stays until cleanup().
    explicit DriveRecorder(DrivesWatcher* watcher)
    {
        connect(watcher, &DrivesWatcher::drivesChanged, this, [this] { events << QStringLiteral("changed"); });
        connect(watcher, &DrivesWatcher::driveAdded, this,
                [this](const DriveInfo& i) { events << QStringLiteral("added ") + i.path.toString(); });
        connect(watcher, &DrivesWatcher::driveChanged, this, [this](const DriveInfo& i) {
            events << QStringLiteral("drive changed ") + i.path.toString();
            // The text line holds only the path, so the full info is kept for checks of single
            // values such as the free space.
            lastChanged = i;
        });
        connect(watcher, &DrivesWatcher::driveRemoved, this,
                [this](const Path& p) { events << QStringLiteral("removed ") + p.toString(); });
    }
    // Empties the log as it is returned, so each comparison covers only the signals since the
    // previous one.
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
    DriveInfo lastChanged;
};

}

class TestDrivesWatcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OB::CoreObjects> m_core;
    // Shared with the reader lambda given to the watcher, which keeps the fake alive for as long
    // as that lambda exists.
    std::shared_ptr<FakeVolumes> m_fake;
    std::unique_ptr<DrivesWatcher> m_watcher;

    // Hands an answer to the watcher, as the worker would; the fake reports
    // the same, so that a poll in between changes nothing.
    QStringList answer(DriveRecorder& recorder, const Volumes& volumes)
    {
        m_fake->set(volumes);
        // The list passes through a real worker first, so the watcher compares infos filtered and
        // named as in normal use. It is called directly, and the signals are already recorded when
        // take() runs.
        m_watcher->onDrivesRetrieved(drivesOf(volumes));
        return recorder.take();
    }

private slots:
    void initTestCase() { m_core = std::make_unique<OB::CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    void init()
    {
        // Filled before the watcher is built, because the constructor already reads the volumes
        // and takes them as its starting state.
        m_fake = std::make_shared<FakeVolumes>();
        m_fake->set({volume(QStringLiteral("/"), QStringLiteral("rootfs")),
                     volume(QStringLiteral("/media/user/STICK"), QStringLiteral("STICK"))});
        // A lambda cannot capture a member by value. Naming m_fake inside it would capture this,
        // and the service thread would then read a member that the test thread reassigns.
        auto fake = m_fake;
        m_watcher = std::make_unique<DrivesWatcher>(nullptr, [fake] { return fake->get(); });
    }

    void cleanup() { m_watcher.reset(); }

    void listsRootAndMediaOnly()
    {
        // Eight volumes go in and three come out: "/" and the two below "/media/". The folder
        // "/media" itself, "/run/media" and the upper-case "/MEDIA" do not count.
        const DriveInfos drives = drivesOf({
            volume(QStringLiteral("/"), QStringLiteral("rootfs")),
            volume(QStringLiteral("/home"), QStringLiteral("home")),
            volume(QStringLiteral("/media/user/STICK"), QStringLiteral("  STICK  "), 8000000000, 100, true, false),
            volume(QStringLiteral("/media/user/NONAME"), QString(), 16000000000),
            volume(QStringLiteral("/mnt/usb"), QStringLiteral("usb")),
            volume(QStringLiteral("/run/media/user/x"), QStringLiteral("x")),
            volume(QStringLiteral("/media"), QStringLiteral("media")),
            volume(QStringLiteral("/MEDIA/user/y"), QStringLiteral("y")),
        });
        QCOMPARE(drives.size(), 3);

        QCOMPARE(drives[0].path, Path::root());
        // The root drive gets a fixed name in place of its label "rootfs", and type 1 where media
        // drives have 0.
        QCOMPARE(drives[0].name, QStringLiteral("Root"));
        QCOMPARE(drives[0].driveType, 1);
        QCOMPARE(drives[0].fileSystemType, QStringLiteral("ext4"));

        QCOMPARE(drives[1].path, Path::fromString(QStringLiteral("/media/user/STICK"), true));
        QVERIFY(drives[1].path.isDir());
        // The blanks around the label are trimmed.
        QCOMPARE(drives[1].name, QStringLiteral("STICK"));
        QCOMPARE(drives[1].driveType, 0);
        QCOMPARE(drives[1].bytesTotal, qint64(8000000000));
        QCOMPARE(drives[1].bytesAvailable, qint64(100));
        QVERIFY(drives[1].valid);
        QVERIFY(!drives[1].ready);
        // Being valid is not enough: a drive that is not ready is not available.
        QVERIFY(!drives[1].isAvailable());

        // A volume without a label is named after its size: 16000000000 / 1000^3 = 16.0 GB. With
        // the IEC format the same size is divided by 1024^3, which gives 14.9 GiB.
        QCOMPARE(drives[2].name, QStringLiteral("16.0 GB Drive"));
        OB::CorePreferences::sizeMultiplierFormat.setValue(OB::SizeFormat::Iec);
        QCOMPARE(drivesOf({volume(QStringLiteral("/media/u/n"), QString(), 16000000000)}).first().name,
                 QStringLiteral("14.9 GiB Drive"));
        // The preference is shared by the whole process, so it goes back to its default before
        // later tests build drive names.
        OB::CorePreferences::reset();
        QVERIFY(drivesOf({}).isEmpty());
    }

    void startupDrivesAreNotAnnounced()
    {
        // Whatever the constructor found is there before anyone could listen.
        QCOMPARE(m_watcher->driveInfos().size(), 2);
        QCOMPARE(m_watcher->drives(),
                 OB::Paths({Path::root(), Path::fromString(QStringLiteral("/media/user/STICK"), true)}));
        const Path stick = Path::fromString(QStringLiteral("/media/user/STICK"), true);
        QVERIFY(m_watcher->driveExists(stick));
        QVERIFY(m_watcher->driveExists(Path::root()));
        QCOMPARE(m_watcher->driveInfo(stick).name, QStringLiteral("STICK"));
        // Only drive roots are drives.
        QVERIFY(!m_watcher->driveExists(stick.childDir(QStringLiteral("sub"))));
        // An unknown path yields an empty info instead of an error; callers can recognise it by
        // its null path.
        const DriveInfo none = m_watcher->driveInfo(Path(QStringLiteral("/usr/")));
        QVERIFY(none.path.isNull());
        QVERIFY(none.name.isEmpty());
        QVERIFY(!none.valid);
    }

    void comparesAnswers()
    {
        DriveRecorder recorder(m_watcher.get());
        const Volume root = volume(QStringLiteral("/"), QStringLiteral("rootfs"));
        const Volume stick = volume(QStringLiteral("/media/user/STICK"), QStringLiteral("STICK"));
        const QString stickText = QStringLiteral("/media/user/STICK");

        // The same two volumes as in init(), so the comparison finds nothing to report.
        QCOMPARE(answer(recorder, {root, stick}), QStringList());

        Volume fuller = stick;
        // Free space alone changes the drive but not the list: driveChanged comes without
        // drivesChanged.
        fuller.bytesAvailable = 1234;
        QCOMPARE(answer(recorder, {root, fuller}), QStringList{QStringLiteral("drive changed ") + stickText});
        QCOMPARE(recorder.lastChanged.bytesAvailable, qint64(1234));
        QCOMPARE(m_watcher->driveInfo(Path::fromString(stickText, true)).bytesAvailable, qint64(1234));

        Volume unready = fuller;
        // Readiness, like the label further down, matters to the list as well, so drivesChanged
        // follows the drive's own signal.
        unready.ready = false;
        QCOMPARE(answer(recorder, {root, unready}),
                 QStringList({QStringLiteral("drive changed ") + stickText, QStringLiteral("changed")}));

        Volume relabelled = unready;
        relabelled.name = QStringLiteral("BACKUP");
        QCOMPARE(answer(recorder, {root, relabelled}),
                 QStringList({QStringLiteral("drive changed ") + stickText, QStringLiteral("changed")}));

        const Volume second = volume(QStringLiteral("/media/user/SD"), QStringLiteral("SD"));
        const Volume third = volume(QStringLiteral("/media/user/CAM"), QStringLiteral("CAM"));
        // Additions are announced in the order of the answer, CAM before SD, and the relabelled
        // stick between them stays silent because it did not change. The stored list takes over
        // the answer's order too, which puts CAM at index 1.
        QCOMPARE(answer(recorder, {root, third, relabelled, second}),
                 QStringList({QStringLiteral("added /media/user/CAM"), QStringLiteral("added /media/user/SD"),
                              QStringLiteral("changed")}));
        QCOMPARE(m_watcher->drives().at(1), Path::fromString(QStringLiteral("/media/user/CAM"), true));

        // Removals follow the order of the old list. SD moves from index 3 to 1 without a signal
        // of its own, since a drive is matched by its path and not by its position.
        QCOMPARE(answer(recorder, {root, second}),
                 QStringList({QStringLiteral("removed /media/user/CAM"), QStringLiteral("removed ") + stickText,
                              QStringLiteral("changed")}));

        // An empty answer is taken at face value: even the root is removed, with a single closing
        // drivesChanged.
        QCOMPARE(answer(recorder, {}),
                 QStringList({QStringLiteral("removed /"), QStringLiteral("removed /media/user/SD"),
                              QStringLiteral("changed")}));
        QVERIFY(m_watcher->driveInfos().isEmpty());
    }

    void twoVolumesWithOneRoot()
    {
        DriveRecorder recorder(m_watcher.get());
        const Volume root = volume(QStringLiteral("/"), QStringLiteral("rootfs"));
        // Same root, different labels. When only b is left, the old entry A is paired with it and
        // reported as changed, and the old entry B finds no partner and is reported as removed.
        const Volume a = volume(QStringLiteral("/media/u/X"), QStringLiteral("A"));
        const Volume b = volume(QStringLiteral("/media/u/X"), QStringLiteral("B"));
        // The removal of the stick is announced before the two additions.
        QCOMPARE(answer(recorder, {root, a, b}),
                 QStringList({QStringLiteral("removed /media/user/STICK"), QStringLiteral("added /media/u/X"),
                              QStringLiteral("added /media/u/X"), QStringLiteral("changed")}));
        QCOMPARE(m_watcher->driveInfos().size(), 3);
        // Each old entry is matched with one new entry only: one of the two went.
        QCOMPARE(answer(recorder, {root, b}),
                 QStringList({QStringLiteral("drive changed /media/u/X"), QStringLiteral("removed /media/u/X"),
                              QStringLiteral("changed")}));
    }

    void inactiveWatcherDoesNotPoll()
    {
        // Right after construction no request is in flight: stopping the timer stops polling.
        m_watcher->setActive(false);
        DriveRecorder recorder(m_watcher.get());
        // The reported volumes now differ from what the watcher knows, so a poll would show up as
        // signals as well as in the read count.
        m_fake->set({volume(QStringLiteral("/"), QStringLiteral("rootfs"))});
        const int reads = m_fake->reads();
        QCOMPARE(OB::Test::TimerClock::advance(m_watcher.get(), 1300), 0);
        // Delivers whatever is already queued for this thread; without it an empty log would prove
        // little.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.events, QStringList());
        QCOMPARE(m_fake->reads(), reads);
        m_watcher->setActive(true);
        QCOMPARE(OB::Test::TimerClock::advance(m_watcher.get(), 1300), 1);
        // The answer comes back from the service thread through the event loop, so the test has to
        // wait for it.
        QTRY_COMPARE(recorder.events,
                     QStringList({QStringLiteral("removed /media/user/STICK"), QStringLiteral("changed")}));
        QVERIFY(m_fake->reads() > reads);
    }

    void pollsAgainAfterEachAnswer()
    {
        DriveRecorder recorder(m_watcher.get());
        m_fake->set({volume(QStringLiteral("/"), QStringLiteral("rootfs")),
                     volume(QStringLiteral("/media/user/STICK"), QStringLiteral("STICK")),
                     volume(QStringLiteral("/media/user/NEW"), QStringLiteral("NEW"))});
        QTRY_COMPARE(recorder.events,
                     QStringList({QStringLiteral("added /media/user/NEW"), QStringLiteral("changed")}));
        recorder.take();
        // This second change is only noticed if the watcher polls again after its first answer.
        // STICK and NEW go, which makes two removals and one "changed", three events in all.
        m_fake->set({volume(QStringLiteral("/"), QStringLiteral("rootfs"))});
        QTRY_COMPARE(recorder.events.size(), 3);
        QCOMPARE(recorder.events.last(), QStringLiteral("changed"));
    }
};

OB_TEST_MAIN(TestDrivesWatcher)
#include "tst_driveswatcher.moc"
