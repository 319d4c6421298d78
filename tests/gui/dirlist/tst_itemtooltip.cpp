#include "gui/dirlist/itemtooltip.h"

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/foundation/thumbnailprovider.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "poolblocker.h"
#include "treeguitest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>
#include <QToolTip>

#include <memory>

using OB::DirContentInfo;
using OB::ItemToolTip;
using OB::Path;
using OB::PathInfo;
using OB::ThumbnailProvider;

namespace {

const QString previewMarkup = QStringLiteral("<img src='data:image/png;base64, ");
const QPoint tipAt(10, 10);

}

// The tool tip of a listed item: its preview comes from the thumbnail
// provider's threads, never from the GUI thread, and only while the tip
// still shows that item.
class TestItemToolTip : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    std::unique_ptr<ThumbnailProvider> m_provider;

    PathInfo picture(const QString& name)
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (!image.save(m_tree->path(name)))
            return PathInfo();
        return OB::FileSystem::getPathInfo(Path::fromString(m_tree->path(name), false));
    }

protected:
    void initFunction() override
    {
        TreeGuiTest::initFunction();
        m_provider = std::make_unique<ThumbnailProvider>();
    }

    void cleanupFunction() override
    {
        QToolTip::hideText();
        m_provider.reset();
        TreeGuiTest::cleanupFunction();
    }

private slots:
    // The pool is held: the tip shows at once without the picture, which
    // follows when a pool thread has made it. A tip that went on to another
    // item meanwhile keeps that item's text.
    void previewFollowsFromThePool_data()
    {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("still on the item") << false;
        QTest::newRow("moved on") << true;
    }

    void previewFollowsFromThePool()
    {
        QFETCH(bool, movedOn);
        const PathInfo photo = picture(QStringLiteral("photo.png"));
        QVERIFY(!photo.isNull());
        QVERIFY(m_tree->makeFile(QStringLiteral("notes.txt"), "words"));
        const PathInfo notes = OB::FileSystem::getPathInfo(Path::fromString(m_tree->path(QStringLiteral("notes.txt")), false));
        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        OB::Test::PoolBlocker blocker;

        ItemToolTip::show(tipAt, photo, DirContentInfo(), true);
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(!QToolTip::text().contains(QStringLiteral("<img")), qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().contains(QStringLiteral("photo.png")));
        if (movedOn)
            ItemToolTip::show(tipAt, notes, DirContentInfo(), true);
        const QString shown = QToolTip::text();

        blocker.release();
        QTRY_COMPARE(ready.count(), 1);
        if (movedOn) {
            QCoreApplication::processEvents();
            QCOMPARE(QToolTip::text(), shown);
        } else {
            QTRY_VERIFY2(QToolTip::text().contains(previewMarkup), qPrintable(QToolTip::text()));
            QCOMPARE(QToolTip::text().count(QStringLiteral("<img ")), 1);
        }
    }

    // Resting on a file of a received archive whose listing gives 6 GiB
    // extracts nothing: the tip shows, no archiver extracts, and the
    // temporary folder stays as it was.
    void archivedGiantIsNotExtracted_data()
    {
        QTest::addColumn<QString>("name");
        // A picture inside an archive has no preview in its information at
        // all; a PDF asks the thumbnail provider for one.
        QTest::addColumn<bool>("asked");
        QTest::newRow("pdf") << QStringLiteral("report.pdf") << true;
        QTest::newRow("png") << QStringLiteral("photo.png") << false;
    }

    void archivedGiantIsNotExtracted()
    {
        QFETCH(QString, name);
        QFETCH(bool, asked);
        QVERIFY(m_tree->makeDir(QStringLiteral("src")));
        QVERIFY(!picture(QStringLiteral("src/photo.png")).isNull());
        {
            QPdfWriter writer(m_tree->path(QStringLiteral("src/report.pdf")));
            QPainter painter(&writer);
            painter.fillRect(painter.viewport(), Qt::blue);
        }
        const QString archive = m_tree->path(QStringLiteral("received.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", archive, "photo.png", "report.pdf"}, m_tree->path(QStringLiteral("src"))),
                 0);
        const auto resetArchiver = qScopeGuard([] { OB::SevenZipArchiver::setDefaultProgram(QString()); });
        const QString marker = m_tree->path(QStringLiteral("extracting"));
        const qint64 giant = qint64(6) << 30;
        OB::SevenZipArchiver::setDefaultProgram(
            OB::Test::writeSizeListingArchiver(m_tree->path(QStringLiteral("fake7z")), giant, marker));
        const OB::CachedArchive listing = OB::ArchiveUtils::loadArchive(Path(archive), nullptr);
        const PathInfo item =
            OB::ArchiveUtils::getFilePathInfo(Path::archiveRoot(Path(archive)).childFile(name), listing.archiveItems());
        QCOMPARE(item.size, giant);
        const QDir temporary(OB::CorePreferences::temporaryDir().toString());
        const QStringList before = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QSignalSpy ready(m_provider.get(), &ThumbnailProvider::thumbnailReady);
        ItemToolTip::show(tipAt, item, DirContentInfo(), true);
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(name));
        if (asked)
            QTRY_COMPARE(ready.count(), 1);
        else
            QVERIFY(m_provider->entries().isEmpty());
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

OB_GUI_TEST_MAIN(TestItemToolTip)

#include "tst_itemtooltip.moc"
