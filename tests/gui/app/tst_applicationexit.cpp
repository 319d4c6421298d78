#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/app/application.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/thumbnailprovider.h"

#include "guitest.h"
#include "temptree.h"
#include "testprogram.h"
#include "waittimeout.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>

using OB::IconProvider;
using OB::ThumbnailProvider;

namespace {

// Plain globals: the hook lives in the icon provider, and a load may run on
// after it is gone.
std::atomic<bool> loadHeld = false;
std::atomic<bool> releasedByStop = false;

// Holds a thumbnail load at the door of the desktop's icons until the
// application ends: until the thumbnail provider stops, or the icon provider
// is gone (then the load goes on into freed memory, as it did at a quit).
void holdLoadUntilTheEnd(IconProvider::LockStep step)
{
    if (step != IconProvider::LockStep::Asking || QThread::currentThread() == QCoreApplication::instance()->thread())
        return;
    loadHeld = true;
    const QDeadlineTimer deadline(OB::Test::waitTimeoutMs);
    while (!deadline.hasExpired() && IconProvider::instance()) {
        const ThumbnailProvider* thumbnails = ThumbnailProvider::instance();
        if (thumbnails && thumbnails->isStopping()) {
            releasedByStop = true;
            return;
        }
        QThread::msleep(1);
    }
}

}

// The program's application object with its services, ended while a
// thumbnail is still loading: the end of the process is the test.
class tst_ApplicationExit : public QObject
{
    Q_OBJECT

    std::unique_ptr<OB::Test::TempTree> m_tree;

private slots:
    // A file without a picture gets its icon from the desktop; the load is
    // held there, so that the application ends while it runs.
    void quitWhileAThumbnailLoads()
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeFile(QStringLiteral("notes.txt"), "no picture"));
        IconProvider::setLockHook(&holdLoadUntilTheEnd);
        const OB::PathInfo info(OB::Path::fromString(m_tree->path(QStringLiteral("notes.txt")), false), 10, 1,
                                0x81A4);
        ThumbnailProvider::getThumbnailAsync(info, QSize(32, 32), 1.0, QPixmap(), false);
        QTRY_VERIFY(loadHeld);
    }
};

// The application object of the program with its services, as its start makes
// them; they go when the test class has run, as at the program's end.
#define OB_APPLICATION_EXIT_TEST_MAIN(TestClass)                                                   \
    namespace {                                                                                    \
    int run##TestClass(int argc, char** argv)                                                      \
    {                                                                                              \
        OB::Test::prepareGuiEnvironment();                                                         \
        int result = 0;                                                                            \
        {                                                                                          \
            OB::Application application(argc, argv);                                               \
            OB::Test::prepareGuiApplication();                                                     \
            application.initialize();                                                              \
            TestClass tc;                                                                          \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        if (loadHeld && !releasedByStop) {                                                         \
            std::fprintf(stderr, "FAIL: the held load was not ended by the thumbnail provider\n"); \
            return 1;                                                                              \
        }                                                                                          \
        return result;                                                                             \
    }                                                                                              \
    [[maybe_unused]] const bool registered##TestClass =                                            \
        OB::Test::registerTestClass(__FILE__, &run##TestClass, &OB::Test::runRequestedGuiPiece);      \
    }
OB_APPLICATION_EXIT_TEST_MAIN(tst_ApplicationExit)

#include "tst_applicationexit.moc"
