/*
 * Checks the cache and the background loading of thumbnails: which requests are answered from the
 * cache, which start a load, and how loads end when a file is too large or the provider stops.
 * Requests go through the static functions of ThumbnailProvider and act on the one provider the
 * fixture holds, whose entry list the tests then inspect. Loads run on the provider's own pool and
 * their answers arrive through the event loop, so a test must let both finish before it counts
 * signals. Time comes from a variable of the fixture, and blocked pools and fake programs hold
 * loads at a chosen point.
 */
#include "gui/foundation/thumbnailprovider.h"

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/preferences.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "iconthemefixture.h"
#include "poolblocker.h"
#include "processes.h"
#include "temptree.h"
#include "treeguitest.h"
#include "timerclock.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using OB::Path;
using OB::PathInfo;
using OB::ThumbnailProvider;
using OB::Test::PoolBlocker;

namespace {

// The same number always gives an equal info, which is what makes a second request hit the cache.
// The tests create no such file, so pass a large enough picture when no load is wanted.
PathInfo itemInfo(int number)
{
    return PathInfo(Path::fromString(QStringLiteral("/pics/%1.png").arg(number), false), 100, 5000, 0x81A4);
}

// Each call makes a pixmap with a cacheKey() of its own, while copies share it; the tests use this
// to tell which picture came back.
QPixmap pixmapOf(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::darkCyan);
    return pixmap;
}

// Taken before and after a load: a folder that an extraction leaves behind makes the two lists
// differ.
QStringList temporaryFolderEntries()
{
    return QDir(OB::CorePreferences::temporaryDir().toString()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Looks at the centre pixel only, with some tolerance for scaling and rendering.
bool isMostlyBlue(const QPixmap& pixmap)
{
    const QColor centre = pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
    return centre.blue() > 200 && centre.red() < 60 && centre.green() < 60;
}

// A few steps of a tenth of a second, then a file "done" in the folder of
// the test: an extraction that goes on until it is stopped.
QByteArray lingering(const QString& done)
{
    // 250 steps of 0.1 s make at least 25 s, so "done" appears only if nobody stops the script.
    // The path stands in single quotes and must not contain one.
    return "i=0; while [ $i -lt 250 ]; do sleep 0.1; i=$((i+1)); done; touch '" + done.toUtf8() + "'; exit 0";
}

}

class ThumbnailProviderTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // The provider's clock, in seconds. It starts well above 0 because a last use of 0 marks an
    // entry that nobody has asked for since its load.
    qint64 m_now = 1000000;
    std::unique_ptr<ThumbnailProvider> m_provider;

    void makeProvider()
    {
        // The old provider must be gone before the new one is built; the assignment alone would
        // construct the second while the first still exists.
        m_provider.reset();
        m_provider = std::make_unique<ThumbnailProvider>([this] { return m_now; });
    }

    // Refers to the provider's own list, so it must not be kept across makeProvider() or a reset.
    const QList<ThumbnailProvider::ThumbnailEntry>& entries() const { return m_provider->entries(); }

    // Entries of pictures that already reach the size: cached without loads.
    void fill(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            ThumbnailProvider::getThumbnailAsync(itemInfo(i), QSize(8, 8), 1.0, pixmapOf(QSize(8, 8)), true);
    }

    // Every load finished and its answer delivered.
    void finishLoads()
    {
        // Both steps are needed: the pool threads only post their answers, and sendPostedEvents()
        // then delivers them to the provider, which emits thumbnailReady.
        m_provider->pool()->waitForDone();
        QCoreApplication::sendPostedEvents(m_provider.get(), QEvent::MetaCall);
    }

    // A zip holding "photo.png" and "report.pdf", both blue all over, made
    // with the real archiver; listed through the archiver the test put in
    // place, which may lie about the sizes.
    OB::CachedArchive makeArchive()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::blue);
        if (!m_tree->makeDir(QStringLiteral("src")) || !image.save(m_tree->path(QStringLiteral("src/photo.png"))))
            return OB::CachedArchive();
        {
            // The block ends the painter and then the writer, so the PDF is complete on disk
            // before the archiver reads it.
            QPdfWriter writer(m_tree->path(QStringLiteral("src/report.pdf")));
            // Without margins the blue reaches the whole page.
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            painter.fillRect(painter.viewport(), Qt::blue);
        }
        const QString archive = m_tree->path(QStringLiteral("received.zip"));
        // Run inside "src" so that the names in the archive carry no folder; archived() looks for
        // them directly under the archive's root.
        if (OB::Test::runArchiver({"a", archive, "photo.png", "report.pdf"}, m_tree->path(QStringLiteral("src"))) != 0)
            return OB::CachedArchive();
        return OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
    }

    // The size in the result is the one the listing states, which need not be that of the packed
    // file.
    PathInfo archived(const OB::CachedArchive& listing, const QString& name) const
    {
        const Path root = Path::archiveRoot(Path(m_tree->path(QStringLiteral("received.zip"))));
        return OB::ArchiveUtils::getFilePathInfo(root.childFile(name), listing.archiveItems());
    }

    // Size and time are fixed and not read from the disk, so the same name gives an equal info
    // whatever the picture. A failed save gives a null info.
    PathInfo imageFile(const QString& name, const QSize& size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (!image.save(m_tree->path(name)))
            return PathInfo();
        return PathInfo(Path::fromString(m_tree->path(name), false), 1, 1, 0x81A4);
    }

private slots:
    // Entries above three quarters of the limit are updated where they
    // stand; older ones move to the end and leave a slot.
    void hitKeepsOrMovesTheEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("inPlace");
        // The rows fit a limit of 500, three quarters of which is 375: index 376 lies above and
        // stays, 375 itself already moves.
        QTest::newRow("376") << 376 << true;
        QTest::newRow("375") << 375 << false;
        QTest::newRow("0") << 0 << false;
    }

    void hitKeepsOrMovesTheEntry()
    {
        QFETCH(int, index);
        QFETCH(bool, inPlace);
        fill(0, 400);
        QCOMPARE(entries().size(), 400);
        // Moves the clock so that a refreshed last use differs from the one fill() left.
        m_now += 10;
        const QPixmap picture = pixmapOf(QSize(8, 8));
        QCOMPARE(ThumbnailProvider::getThumbnailAsync(itemInfo(index), QSize(8, 8), 1.0, picture, true).cacheKey(),
                 picture.cacheKey());
        if (inPlace) {
            QCOMPARE(entries().size(), 400);
            QCOMPARE(entries().at(index).info, itemInfo(index));
            QCOMPARE(entries().at(index).lastUse, m_now);
        } else {
            // The slot stays in the list and counts, so the entries behind it keep their index:
            // 400 become 401.
            QCOMPARE(entries().size(), 401);
            QVERIFY(entries().at(index).isSlot());
            QCOMPARE(entries().last().info, itemInfo(index));
            QCOMPARE(entries().last().lastUse, m_now);
            QVERIFY(entries().last().done);
        }
    }

    void squeezeKeepsTheMostRecent()
    {
        // The count runs 450, then 451 as item 10 moves to the end and leaves a slot, then 499
        // with items 450 to 497.
        fill(0, 450);
        // A hit low in the list leaves a slot, which the squeeze skips.
        fill(10, 1);
        fill(450, 48);
        QCOMPARE(entries().size(), 499);
        // The 500th entry triggers the squeeze to nine tenths, 450. Of the 499 real entries the 49
        // oldest go: items 0 to 49 without 10. Items 50 to 449 then take the indexes 0 to 399,
        // item 10 follows at 400, and 450 to 498 fill the rest.
        fill(498, 1);
        QCOMPARE(entries().size(), 450);
        QCOMPARE(entries().first().info, itemInfo(50));
        QCOMPARE(entries().at(449).info, itemInfo(498));
        // Item 10 was asked again after item 449, so it survives.
        QCOMPARE(entries().at(400).info, itemInfo(10));
        for (const auto& entry : entries())
            QVERIFY(!entry.isSlot());
    }

    void largerRequestLoadsOnceAndKeepsTheSmallPicture()
    {
        const PathInfo info = imageFile(QStringLiteral("big.png"), QSize(200, 200));
        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        QVERIFY(ThumbnailProvider::getThumbnailAsync(info, QSize(32, 32), 1.0, QPixmap(), false).isNull());
        finishLoads();
        QCOMPARE(ready.count(), 1);
        const QPixmap small = ready.at(0).at(1).value<QPixmap>();
        QCOMPARE(small.size(), QSize(32, 32));

        // With the pool held, the larger load cannot finish, so the loop sees the state in
        // between: the small picture is returned and the entry is not done.
        PoolBlocker blocker;
        for (int i = 0; i < 3; ++i) {
            const QPixmap answer = ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, small, false);
            QCOMPARE(answer.cacheKey(), small.cacheKey());
            QVERIFY(!entries().last().done);
        }
        blocker.release();
        finishLoads();
        // Three requests for the larger size added one answer to the first one, so they shared a
        // single load.
        QCOMPARE(ready.count(), 2);
        QCOMPARE(ready.at(1).at(1).value<QPixmap>().size(), QSize(64, 64));
        QCOMPARE(ready.at(1).at(2).toSize(), QSize(64, 64));
        // The caller still passes the small picture, but the finished entry wins.
        QCOMPARE(ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, small, false).size(), QSize(64, 64));
    }

    // One side that reaches the requested size is enough, as a picture that keeps its proportions
    // seldom fills both.
    void callerPictureThatReachesTheSizeIsKept_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("loads");
        QTest::newRow("width reaches") << QSize(32, 10) << 0;
        QTest::newRow("height reaches") << QSize(10, 32) << 0;
        QTest::newRow("neither") << QSize(31, 31) << 1;
    }

    void callerPictureThatReachesTheSizeIsKept()
    {
        QFETCH(QSize, picture);
        QFETCH(int, loads);
        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        const QPixmap current = pixmapOf(picture);
        // Even when a load is needed, the caller's picture is returned and cached until the answer
        // comes.
        QCOMPARE(ThumbnailProvider::getThumbnailAsync(itemInfo(1), QSize(32, 32), 1.0, current, false).cacheKey(),
                 current.cacheKey());
        QCOMPARE(entries().size(), 1);
        QCOMPARE(entries().first().pixmap.cacheKey(), current.cacheKey());
        QCOMPARE(entries().first().done, loads == 0);
        // The file does not exist, and the load still gives exactly one answer.
        finishLoads();
        QCOMPARE(ready.count(), loads);
    }

    void touchedFileMisses()
    {
        fill(1, 1);
        PathInfo touched = itemInfo(1);
        touched.timestamp += 1;
        // Keeps the load from finishing, so that the new entry can be seen while it is not done.
        PoolBlocker blocker;
        QVERIFY(ThumbnailProvider::getThumbnailAsync(touched, QSize(8, 8), 1.0, QPixmap(), false).isNull());
        QCOMPARE(entries().size(), 2);
        QCOMPARE(entries().last().info, touched);
        QVERIFY(!entries().last().done);
        QVERIFY(entries().first().done);
    }

    // An entry goes only when it has been idle longer than the lifetime: 30 minutes are 1800 s, so
    // 1800 is kept and 1801 is dropped. A lifetime of -1 switches expiry off.
    void expiryDropsEntriesUnusedForTheLifetime_data()
    {
        QTest::addColumn<int>("lifetime");
        QTest::addColumn<qint64>("idle");
        QTest::addColumn<bool>("kept");
        QTest::newRow("never") << -1 << qint64(10) * 365 * 24 * 3600 << true;
        QTest::newRow("30 min, 1800 s") << 30 << qint64(1800) << true;
        QTest::newRow("30 min, 1801 s") << 30 << qint64(1801) << false;
        QTest::newRow("default, 3601 s") << 60 << qint64(3601) << false;
    }

    void expiryDropsEntriesUnusedForTheLifetime()
    {
        QFETCH(int, lifetime);
        QFETCH(qint64, idle);
        QFETCH(bool, kept);
        OB::Preferences::thumbnailLifetimeMinutes.setValue(lifetime);
        fill(0, 3);
        m_now += idle;
        // Item 2 is used again after the idle time. Its index is low, so it moves to the end and
        // leaves a slot at 2, which is why only 0 and 1 are checked for expiry.
        fill(2, 1);
        // Expiry runs on a timer and not on requests; one minute makes it fire once.
        QCOMPARE(OB::Test::TimerClock::advance(m_provider.get(), 60000), 1);
        QCOMPARE(entries().at(0).isSlot(), !kept);
        QCOMPARE(entries().at(1).isSlot(), !kept);
        // Asked again just now.
        QCOMPARE(entries().last().info, itemInfo(2));
    }

    // A finished load that no view asks for again has no last use.
    void unrequestedLoadExpires()
    {
        const PathInfo info = imageFile(QStringLiteral("a.png"), QSize(20, 20));
        QVERIFY(ThumbnailProvider::getThumbnailAsync(info, QSize(32, 32), 1.0, QPixmap(), false).isNull());
        finishLoads();
        // Only a request sets the last use, not the arrival of the picture. Measured from 0, the
        // entry has been idle for 1000000 s, far beyond the default hour.
        QCOMPARE(entries().last().lastUse, 0);
        OB::Test::TimerClock::advance(m_provider.get(), 60000);
        QVERIFY(entries().last().isSlot());
    }

    // When no thread is free, a try-only request hands back the caller's picture and leaves no
    // entry, so a later request starts afresh.
    void busyPoolWithTryOnlyCachesNothing()
    {
        PoolBlocker blocker;
        const QPixmap current = pixmapOf(QSize(4, 4));
        QCOMPARE(ThumbnailProvider::getThumbnailAsync(itemInfo(1), QSize(32, 32), 1.0, current, true).cacheKey(),
                 current.cacheKey());
        QVERIFY(entries().isEmpty());
    }

    // A view that paints on each answer, with one pool thread: loads refused
    // while that thread was busy are asked for again once it is free,
    // although no answer comes to cause a paint.
    void refusedLoadsAreAskedForAgain()
    {
        const QSize size(16, 16);
        QList<PathInfo> infos;
        for (int i = 0; i < 3; ++i)
            infos.append(imageFile(QStringLiteral("r%1.png").arg(i), QSize(40, 40)));
        QList<QPixmap> shown(infos.size());
        // Each paint passes in what the last one showed and keeps the answer, as a view does.
        const auto paint = [&] {
            for (qsizetype i = 0; i < infos.size(); ++i)
                shown[i] = ThumbnailProvider::getThumbnailAsync(infos.at(i), size, 1.0, shown.at(i), true);
        };
        // Context of both connections. It is declared after the variables that paint refers to, so
        // it is destroyed first and no call can reach them afterwards.
        QObject view;
        connect(m_provider.get(), &ThumbnailProvider::thumbnailReady, &view, paint);
        // No load was accepted, so no thumbnailReady can arrive; this signal alone starts the
        // first paint after the release.
        connect(m_provider.get(), &ThumbnailProvider::askAgain, &view, paint);
        PoolBlocker blocker;
        paint();
        QVERIFY(entries().isEmpty());
        blocker.release();
        // Runs the event loop until every picture reaches 16 pixels on one side, which the 40 by
        // 40 files allow.
        QTRY_VERIFY(std::all_of(shown.cbegin(), shown.cend(), [&](const QPixmap& pixmap) {
            return pixmap.width() >= size.width() || pixmap.height() >= size.height();
        }));
    }

    void smallLimitIsRaised()
    {
        // Set before the provider is made, so that it starts from this value; 50 is raised to the
        // minimum of 100.
        OB::Preferences::thumbnailCacheLimit.setValue(50);
        makeProvider();
        QCOMPARE(m_provider->cacheLimit(), 100);
        ThumbnailProvider::setCacheLimit(1000);
        QCOMPARE(m_provider->cacheLimit(), 1000);
        // A change of the preferences makes the provider read the limit again, which discards the
        // 1000 set directly.
        emit OB::Preferences::instance()->changed();
        QCOMPARE(m_provider->cacheLimit(), 100);
        fill(0, 99);
        QCOMPARE(entries().size(), 99);
        // The entry that reaches the limit triggers the squeeze: 99 stay as they are, the 100th
        // brings the list down to 90.
        fill(99, 1);
        QCOMPARE(entries().size(), 90);
    }

    // A file that gives a picture smaller than asked for (a corrupt one gets
    // its system icon) is loaded once: each answer makes the views ask again.
    void littlePictureIsNotLoadedAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("corrupt") << QStringLiteral("corrupt.png");
        QTest::newRow("one pixel") << QStringLiteral("dot.png");
    }

    void littlePictureIsNotLoadedAgain()
    {
        QFETCH(QString, name);
        // The eight bytes of a PNG signature and six of rubbish: the file passes for a PNG by its
        // start but cannot be decoded.
        QVERIFY(m_tree->makeFile(QStringLiteral("corrupt.png"), QByteArray("\x89PNG\r\n\x1a\nbroken", 14)));
        imageFile(QStringLiteral("dot.png"), QSize(1, 1));
        const PathInfo info(Path::fromString(m_tree->path(name), false), 1, 1, 0x81A4);
        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        QPixmap shown;
        // Each round hands back the picture it got, still too small for 64 by 64. If size alone
        // decided, every round would load again and ready would count four.
        for (int repaint = 0; repaint < 4; ++repaint) {
            shown = ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, shown, true);
            finishLoads();
        }
        QCOMPARE(ready.count(), 1);
        // A new time loads again.
        const PathInfo touched(info.path, 1, 2, 0x81A4);
        ThumbnailProvider::getThumbnailAsync(touched, QSize(64, 64), 1.0, QPixmap(), true);
        finishLoads();
        QCOMPARE(ready.count(), 2);
    }

    // Loads still waiting when the provider is destroyed must neither crash nor be answered later.
    void destructionWaitsAndDropsLateAnswers()
    {
        int answers = 0;
        QObject receiver;
        connect(m_provider.get(), &ThumbnailProvider::thumbnailReady, &receiver, [&answers] { ++answers; });
        {
            PoolBlocker blocker;
            for (int i = 0; i < 5; ++i) {
                const PathInfo info = imageFile(QStringLiteral("a%1.png").arg(i), QSize(50, 50));
                ThumbnailProvider::getThumbnailAsync(info, QSize(10, 10), 1.0, QPixmap(), false);
            }
            QCOMPARE(entries().size(), 5);
            // Released just before the reset, so the five loads are waiting or running while the
            // provider is being destroyed.
            blocker.release();
            m_provider.reset();
        }
        // Gives answers that were posted too late a chance to arrive, which would raise the count.
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
        // A new provider hears nothing of the old one's loads.
        makeProvider();
        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        QCoreApplication::processEvents();
        QCOMPARE(ready.count(), 0);
    }

    // Received archives: the listing gives each file's size, and a file too
    // large is never extracted for a look at it; one within the limit is.
    void archivedGiantIsNeverExtracted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << QStringLiteral("report.pdf");
        QTest::newRow("png") << QStringLiteral("photo.png");
    }

    void archivedGiantIsNeverExtracted()
    {
        QFETCH(QString, name);
        OB::Test::IconThemeFixture theme;
        QVERIFY(theme.isValid());
        // Runs on every way out, including the early return of a failed check, so later tests do
        // not inherit the fake archiver.
        const auto resetArchiver = qScopeGuard([] { OB::SevenZipArchiver::setDefaultProgram(QString()); });
        const QString marker = m_tree->path(QStringLiteral("extracting"));
        // The cast comes before the shift because 6 GiB does not fit into 32 bits.
        const qint64 giant = qint64(6) << 30;
        // The fake program states the given size for the files and leaves the marker when it is
        // asked to extract.
        OB::SevenZipArchiver::setDefaultProgram(
            OB::Test::writeSizeListingArchiver(m_tree->path(QStringLiteral("fake7z")), giant, marker));
        const PathInfo info = archived(makeArchive(), name);
        QCOMPARE(info.size, giant);
        // Taken after the archive was made and listed, so only what the preview itself leaves
        // behind can change the list.
        const QStringList before = temporaryFolderEntries();

        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        QVERIFY(ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, QPixmap(), false).isNull());
        // The view still gets an answer, just not the picture: the marker is missing and the
        // centre is not blue.
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!isMostlyBlue(ready.at(0).at(1).value<QPixmap>()));
        QCOMPARE(temporaryFolderEntries(), before);

        // Listed within the limit, the same file is extracted on a pool
        // thread and shows itself; its folder goes again.
        OB::SevenZipArchiver::setDefaultProgram(
            OB::Test::writeSizeListingArchiver(m_tree->path(QStringLiteral("fake7z")), 5000, marker));
        // Listed anew, since the size comes from the listing and the archiver now states 5000.
        const PathInfo small = archived(makeArchive(), name);
        QCOMPARE(small.size, 5000);
        ThumbnailProvider::getThumbnailAsync(small, QSize(64, 64), 1.0, QPixmap(), false);
        QTRY_COMPARE(ready.count(), 2);
        QVERIFY(QFile::exists(marker));
        QVERIFY(isMostlyBlue(ready.at(1).at(1).value<QPixmap>()));
        QCOMPARE(temporaryFolderEntries(), before);
    }

    // An extraction that the listing called small ends when the file grows
    // past the limit, and one under way ends when the provider stops: the
    // archiver is stopped, not waited for, and its folder goes.
    void extractionForAPreviewIsStopped_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::newRow("grows past the limit") << true;
        QTest::newRow("provider stops") << false;
    }

    void extractionForAPreviewIsStopped()
    {
        QFETCH(bool, grows);
        const auto resetArchiver = qScopeGuard([] { OB::SevenZipArchiver::setDefaultProgram(QString()); });
        const QString marker = m_tree->path(QStringLiteral("extracting"));
        const QString done = m_tree->path(QStringLiteral("done"));
        // Either 4096 bytes more than the limit, although the listing said 5000, or a few bytes
        // that stay far below it. Both then go on with the long wait of lingering().
        const QByteArray writing = grows ? "head -c " + QByteArray::number(OB::ImageUtils::archivedPreviewSizeLimit + 4096)
                                               + " /dev/zero > photo.png; "
                                         : "printf partial > photo.png; ";
        OB::SevenZipArchiver::setDefaultProgram(OB::Test::writeSizeListingArchiver(
            m_tree->path(QStringLiteral("fake7z")), 5000, marker, writing + lingering(done)));
        const PathInfo info = archived(makeArchive(), QStringLiteral("photo.png"));
        QVERIFY(!info.isNull());
        const QStringList before = temporaryFolderEntries();

        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, QPixmap(), false);
        // The marker shows that the extraction has begun; stopping earlier would only test a load
        // that never started.
        QTRY_VERIFY(QFile::exists(marker));
        if (grows) {
            QTRY_COMPARE(ready.count(), 1);
            QVERIFY(!isMostlyBlue(ready.at(0).at(1).value<QPixmap>()));
        } else {
            // Returns only when the pool has no running thread, so the checks after it need no
            // waiting.
            m_provider->stop();
            QVERIFY(m_provider->isStopping());
            QCOMPARE(m_provider->pool()->activeThreadCount(), 0);
            // A stopped provider starts nothing more.
            QVERIFY(ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, QPixmap(), false).isNull());
            QCOMPARE(m_provider->pool()->activeThreadCount(), 0);
        }
        // The script creates this file as its last step, so its absence shows that the script was
        // not allowed to run to its end.
        QVERIFY(!QFile::exists(done));
        QCOMPARE(temporaryFolderEntries(), before);
    }

    // PDF files whose pages take their helpers long: while their loads wait,
    // the toolkit's own drawing on the GUI thread does not wait for them (a
    // large SVG icon, turned into a pixmap on threads of the toolkit's global
    // pool), and when the provider stops, as the program quits, the helpers
    // end at once.
    void slowLoadsNeverHoldTheToolkitsDrawing()
    {
        // As many loads as the global pool has threads: if they ran there, they would fill it and
        // the drawing below would have to wait.
        const int loads = QThreadPool::globalInstance()->maxThreadCount();
        const QString helpers = m_tree->path(QStringLiteral("helpers"));
        QVERIFY(QDir().mkpath(helpers));
        // Each helper leaves a file named after its process id. The exec keeps that id for the
        // sleep, so the id names the process that must end later.
        const QString helper = OB::Test::writeScript(m_tree->path(QStringLiteral("slow-pdf-preview")),
                                                     "echo $$ > '" + helpers.toUtf8() + "'/$$\nexec sleep 60\n");
        OB::ImageUtils::setPdfPreviewProgram(helper, OB::Test::waitTimeoutMs);
        const auto resetProgram = qScopeGuard([] { OB::ImageUtils::setPdfPreviewProgram(QString()); });
        for (int i = 0; i < loads; ++i) {
            const QString name = QStringLiteral("slow%1.pdf").arg(i);
            QVERIFY(m_tree->makeFile(name, "%PDF-1.4 shading that takes minutes"));
            const PathInfo info(Path::fromString(m_tree->path(name), false), 35, 1, 0x81A4);
            ThumbnailProvider::getThumbnailAsync(info, QSize(64, 64), 1.0, QPixmap(), false);
        }
        // The provider's own pool may have fewer threads than there are loads, and the rest wait
        // without a helper.
        const int started = qMin(loads, m_provider->pool()->maxThreadCount());
        QTRY_COMPARE(QDir(helpers).entryList(QDir::Files).size(), started);
        QList<qint64> running;
        for (const QString& pid : QDir(helpers).entryList(QDir::Files))
            running.append(pid.toLongLong());

        const QByteArray circle("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                "<circle cx='8' cy='8' r='7' fill='black'/></svg>");
        // Large enough for the toolkit to share the work among threads of its global pool. The
        // checks that follow would fail if it had waited for the helpers.
        const QPixmap icon = OB::IconProvider::createPixmap(QString::fromLatin1(circle), Qt::blue, 1024, 1.0);
        QCOMPARE(icon.size(), QSize(1024, 1024));
        // Drawn while every helper still works.
        for (qint64 pid : running)
            QVERIFY2(!OB::Test::processEnded(pid), "the drawing waited for the thumbnail loads");

        m_provider->stop();
        // Checked without waiting: the helpers must already have ended when stop() returns,
        // although each would sleep for a minute.
        for (qint64 pid : running)
            QVERIFY(OB::Test::processEnded(pid));
    }

    void syncThumbnailFallsBackToTheSystemIcon()
    {
        OB::Test::IconThemeFixture theme;
        QVERIFY(theme.isValid());
        const PathInfo picture = imageFile(QStringLiteral("p.png"), QSize(40, 20));
        const QPixmap preview = ThumbnailProvider::getThumbnailSync(picture, QSize(20, 20), 2.0);
        // The requested size counts device pixels: 40 by 20 is fitted into 20 by 20 as 20 by 10,
        // and the ratio of 2.0 is only recorded on the pixmap, not multiplied in.
        QCOMPARE(preview.size(), QSize(20, 10));
        QCOMPARE(preview.devicePixelRatio(), 2.0);
        QVERIFY(m_tree->makeFile(QStringLiteral("broken.txt"), "not a picture"));
        const PathInfo text(Path::fromString(m_tree->path(QStringLiteral("broken.txt")), false), 13, 1, 0x81A4);
        const QPixmap icon = ThumbnailProvider::getThumbnailSync(text, QSize(30, 24), 1.0);
        // The icon is square, so the smaller side of 30 by 24 decides.
        QCOMPARE(icon.size(), QSize(24, 24));
        QCOMPARE(icon.toImage().pixelColor(12, 12), OB::Test::IconThemeFixture::textColor());
        // Neither synchronous call leaves an entry in the cache.
        QVERIFY(entries().isEmpty());
    }

protected:
    void initFunction() override
    {
        // Set back before the provider is made, since the tests move the clock.
        m_now = 1000000;
        TreeGuiTest::initFunction();
        makeProvider();
    }

    void cleanupFunction() override
    {
        // The provider goes before the base cleans up, so no load is still running at that point.
        m_provider.reset();
        TreeGuiTest::cleanupFunction();
    }
};

OB_GUI_TEST_MAIN(ThumbnailProviderTest)

#include "tst_thumbnailprovider.moc"
