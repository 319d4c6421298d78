/*
 * Checks image previews end to end: each test puts a real file, archive or script into a temporary
 * tree, has ImageUtils::loadImagePreview run on a thread of the global pool, and compares the
 * resulting pixmap's size, ratio, colours or nullness. Most go through one helper that blocks
 * until the pool is idle, while the tests that pass a stop check start the task themselves. The
 * global pool, the toolkit's allocation limit, the decode budget and the PDF preview program are
 * shared by the whole process, so a test that changes one of the last three has to put it back for
 * those that follow.
 */
#include "gui/foundation/imageutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/decodebudget.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "messagelog.h"
#include "pngtesting.h"
#include "testfiles.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

using OB::ImageUtils;
using OB::Path;
using OB::Test::blackPng;

namespace {

Path filePath(const QString& text)
{
    return Path::fromString(text, false);
}

// The preview made on a thread of the global pool, as thumbnails are.
QPixmap previewOnPool(const Path& path, const QSize& size, double dpr)
{
    // The task writes this local through a reference, so the function must not return before the
    // task has ended.
    QPixmap preview;
    // Listed as small: the size matters only inside an archive.
    const OB::PathInfo item(path, 1, 1, 0x81A4);
    QThreadPool::globalInstance()->start([&] { preview = ImageUtils::loadImagePreview(item, size, dpr); });
    // Waits for everything in the global pool, not just this task; after it, the result can be
    // read without a lock.
    QThreadPool::globalInstance()->waitForDone();
    return preview;
}

// Names only, in QDir's default sorted order, so that a list taken before a preview can be
// compared directly with one taken after it.
QStringList temporaryEntries()
{
    return QDir(OB::CorePreferences::temporaryDir().toString()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

}

// Qt Test runs a slot once for each row that its namesake ending in _data adds, and QFETCH reads
// that row's columns by name.
class ImageUtilsTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:

private slots:
    void fitsKeepingShapeAndRatio_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QSize>("expected");
        // The box is in device pixels: 400 x 200 shrinks by 4 to 100 x 50, and the ratio of 2 is
        // set on the pixmap without doubling its size.
        QTest::newRow("wide") << QSize(400, 200) << QSize(100, 100) << 2.0 << QSize(100, 50);
        QTest::newRow("tall") << QSize(100, 300) << QSize(60, 60) << 1.0 << QSize(20, 60);
        QTest::newRow("not enlarged") << QSize(10, 8) << QSize(100, 100) << 1.5 << QSize(10, 8);
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(96, 96) << 1.0 << QSize(1, 1);
        // Scaled by 1/20 the height would be 0.1 pixel; a side never drops below 1, or the preview
        // would be empty.
        QTest::newRow("thin line kept") << QSize(1000, 2) << QSize(50, 50) << 1.0 << QSize(50, 1);
    }

    void fitsKeepingShapeAndRatio()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(double, dpr);
        QFETCH(QSize, expected);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString name = m_tree->path(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
        QVERIFY(image.save(name, "JPEG"));
        const QPixmap preview = previewOnPool(filePath(name), box, dpr);
        QCOMPARE(preview.size(), expected);
        QCOMPARE(preview.devicePixelRatio(), dpr);
        const QColor centre = preview.toImage().pixelColor(expected.width() / 2, expected.height() / 2);
        // JPEG is lossy, so the colour is tested against bounds rather than for equality with pure
        // red.
        QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
    }

    // The name's bytes are not UTF-8; the file is found all the same.
    void readsNamesThatAreNotUtf8()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(image.save(&buffer, "PNG"));
        const QByteArray name = OB::Test::TempTree::invalidUtf8Name() + ".png";
        QVERIFY(m_tree->makeFileRaw(name, png));
        // The raw bytes must survive decoding to a QString and the way back to a file name, or the
        // file would not be found and the preview's size would be empty instead of 20 x 10.
        const Path path = filePath(OB::FileNameCodec::decode(m_tree->rawPath(name)));
        QCOMPARE(previewOnPool(path, QSize(20, 20), 1.0).size(), QSize(20, 10));
    }

    void transparencyLiesOverACheckeredGrid()
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QVERIFY(image.save(m_tree->path(QStringLiteral("clear.png"))));
        // The box equals the picture's size, so nothing is scaled and the grid's pixels can be
        // checked exactly.
        const QPixmap preview = previewOnPool(filePath(m_tree->path(QStringLiteral("clear.png"))), QSize(64, 64), 1.0);
        QCOMPARE(preview.size(), QSize(64, 64));
        const QImage result = preview.toImage();
        QVERIFY(!result.hasAlphaChannel());
        QSet<QRgb> colours;
        for (int x = 0; x < 64; ++x)
            colours.insert(result.pixel(x, 0));
        QCOMPARE(colours.size(), 2);
        // Neighbouring rows of squares alternate.
        QCOMPARE(result.pixel(0, 0), result.pixel(12, 0));
        // Squares with a side of 6 fit both checks: 12 pixels to the right is two squares on and
        // the same colour, 6 pixels down is one row on and the other colour.
        QVERIFY(result.pixel(0, 0) != result.pixel(0, 6));
    }

    void pdfGivesItsFirstPageOnWhite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << QStringLiteral("doc.pdf");
        QTest::newRow("upper case") << QStringLiteral("X.PDF");
    }

    void pdfGivesItsFirstPageOnWhite()
    {
        QFETCH(QString, name);
        {
            // The inner scope ends the painter first and then the writer, which completes the PDF
            // on disk before the preview reads it.
            QPdfWriter writer(m_tree->path(name));
            // Without margins the viewport is the whole page, so the blue half starts at the
            // page's edge and ends at its middle.
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            const QRect page = painter.viewport();
            // The left half of page 1 blue, the rest left empty; page 2 red.
            painter.fillRect(QRect(page.topLeft(), QSize(page.width() / 2, page.height())), Qt::blue);
            writer.newPage();
            painter.fillRect(page, Qt::red);
        }
        const QPixmap preview = previewOnPool(filePath(m_tree->path(name)), QSize(140, 140), 2.0);
        // A4 upright, drawn at the size asked for.
        QCOMPARE(preview.height(), 140);
        // A4 is 210 x 297 mm, and 140 * 210 / 297 is 98.99, rounded to 99. The middle is thus near
        // x = 49, with the samples at 20 and 80 well to either side of it.
        QCOMPARE(preview.width(), 99);
        QCOMPARE(preview.devicePixelRatio(), 2.0);
        const QImage image = preview.toImage();
        QCOMPARE(image.pixelColor(20, 70), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(80, 70), QColor(Qt::white));
    }

    // The archive is made at test time with the archiver the program uses.
    void archivedImageIsExtractedAndTheFolderRemoved()
    {
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(m_tree->makeDir(QStringLiteral("src/pics")));
        QVERIFY(image.save(m_tree->path(QStringLiteral("src/pics/inner.png"))));
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        // Run from inside src, so that the entry is stored as pics/inner.png, the path asked for
        // below.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "pics"}, m_tree->path(QStringLiteral("src"))), 0);
        // Taken after the archiver has run and just before the preview, so that a difference later
        // can be put down to the extraction.
        const QStringList before = temporaryEntries();

        const Path root = Path::archiveRoot(filePath(archive));
        const QPixmap preview = previewOnPool(root.childDir(QStringLiteral("pics")).childFile(QStringLiteral("inner.png")),
                                              QSize(60, 60), 1.0);
        QCOMPARE(preview.size(), QSize(60, 20));
        QCOMPARE(preview.toImage().pixelColor(30, 10), QColor(Qt::blue));
        QCOMPARE(temporaryEntries(), before);

        // A failed extraction is logged and leaves nothing behind either.
        OB::Test::MessageLog log;
        // The log is set up only after the successful preview, so the single warning expected
        // belongs to this failed one.
        QVERIFY(previewOnPool(root.childFile(QStringLiteral("missing.png")), QSize(60, 60), 1.0).isNull());
        QCOMPARE(log.messages(QtWarningMsg).size(), 1);
        QCOMPARE(temporaryEntries(), before);
    }

    // Previews never decode what a header claims beyond their limit in
    // bytes, pixels times the bytes of each: with the toolkit's own limit
    // lifted, nothing else would stop them.
    void declaredSizeBeyondTheLimitIsRefused_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<int>("bitDepth");
        // An invalid size stands for a refusal: the test then expects a null pixmap.
        QTest::addColumn<QSize>("expected");
        QTest::newRow("within") << QSize(3000, 1500) << 8 << QSize(96, 48);
        // 900 million pixels: even at one byte each that is 900 MB, more than the 512 MB refused
        // in the last row.
        QTest::newRow("thirty thousand square") << QSize(30000, 30000) << 8 << QSize();
        // 128 MB decoded.
        QTest::newRow("16 bits, four thousand square") << QSize(4000, 4000) << 16 << QSize(96, 96);
        // 512 MB decoded, from a file of half a megabyte.
        QTest::newRow("16 bits, eight thousand square") << QSize(8000, 8000) << 16 << QSize();
    }

    void declaredSizeBeyondTheLimitIsRefused()
    {
        QFETCH(QSize, declared);
        QFETCH(int, bitDepth);
        QFETCH(QSize, expected);
        const int previousLimit = QImageReader::allocationLimit();
        // Zero switches the toolkit's limit off, so a refusal has to come from the preview code
        // itself.
        QImageReader::setAllocationLimit(0);
        const QString name = m_tree->path(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
        // makeFile takes a name relative to the tree, hence only the last part of the full path.
        QVERIFY(m_tree->makeFile(QFileInfo(name).fileName(),
                                 blackPng(declared.width(), declared.height(), 3, bitDepth)));
        const QPixmap preview = previewOnPool(filePath(name), QSize(96, 96), 1.0);
        // Restored before the comparisons, because a failed one returns from the function at once.
        QImageReader::setAllocationLimit(previousLimit);
        QCOMPARE(preview.isNull(), expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(preview.size(), expected);
    }

    // The pool's previews share one budget of bytes: a decode waits for its
    // share, and one that is no longer wanted gives up waiting.
    void previewWaitsForItsShareOfTheBudget_data()
    {
        QTest::addColumn<bool>("budgetHeld");
        QTest::newRow("budget free") << false;
        QTest::newRow("budget held") << true;
    }

    void previewWaitsForItsShareOfTheBudget()
    {
        QFETCH(bool, budgetHeld);
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_tree->path(QStringLiteral("a.png"))));
        const OB::PathInfo item(filePath(m_tree->path(QStringLiteral("a.png"))), 1, 1, 0x81A4);
        // Optional, so that the share is taken in one row only and can be given back at a chosen
        // point; its destructor also returns it if a comparison fails first.
        std::optional<OB::DecodeBudget::Share> held;
        if (budgetHeld)
            held.emplace(OB::DecodeBudget::total, OB::ImageUtils::StopCheck());
        QCOMPARE(OB::DecodeBudget::inUse(), budgetHeld ? OB::DecodeBudget::total : 0);
        // Stopped before it starts: a free share is taken all the same.
        std::atomic<bool> asked = false;
        QPixmap preview;
        QThreadPool::globalInstance()->start([&] {
            // The check says stop from the first call. With the budget free it is never called and
            // the preview is made; with the budget held it is called, and the preview comes back
            // null.
            preview = ImageUtils::loadImagePreview(item, QSize(60, 60), 1.0, [&asked] {
                asked = true;
                return true;
            });
        });
        // The whole budget is still held here, so a decode that did not give up would keep this
        // wait from ever ending.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(preview.isNull(), budgetHeld);
        QCOMPARE(bool(asked), budgetHeld);
        held.reset();
        // Zero in both rows: neither the finished decode nor the abandoned wait has kept a share.
        QCOMPARE(OB::DecodeBudget::inUse(), 0);
    }

    // PDF pages are drawn by a program of their own that reads the file as
    // its input, and that is stopped, not waited for, when the preview is no
    // longer wanted or takes longer than its limit.
    void pdfPreviewProgramIsStopped_data()
    {
        QTest::addColumn<bool>("stoppedByCaller");
        QTest::newRow("no longer wanted") << true;
        QTest::newRow("past the time limit") << false;
    }

    void pdfPreviewProgramIsStopped()
    {
        QFETCH(bool, stoppedByCaller);
        const QByteArray hostile("%PDF-1.4 a page that takes minutes");
        QVERIFY(m_tree->makeFile(QStringLiteral("doc.pdf"), hostile));
        const QString seen = m_tree->path(QStringLiteral("seen"));
        const QString drawing = m_tree->path(QStringLiteral("drawing"));
        const QString done = m_tree->path(QStringLiteral("done"));
        // Five seconds of drawing, then an end of its own.
        const QString fake = OB::Test::writeScript(m_tree->path(QStringLiteral("fake-pdf-preview")),
            "cat > '" + seen.toUtf8() + "'\necho $$ > '" + drawing.toUtf8()
                + "'\ni=0; while [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\ntouch '" + done.toUtf8() + "'\n");
        // When the caller stops the program, the limit is the tests' general timeout, so that it
        // does not step in first; otherwise 300 ms runs out long before the script's 50 sleeps of
        // 0.1 s.
        ImageUtils::setPdfPreviewProgram(fake, stoppedByCaller ? OB::Test::waitTimeoutMs : 300);
        // Runs on every way out of the function, including the early return of a failed check, so
        // later tests do not get the fake program.
        const auto resetProgram = qScopeGuard([] { ImageUtils::setPdfPreviewProgram(QString()); });
        const OB::PathInfo item(filePath(m_tree->path(QStringLiteral("doc.pdf"))), hostile.size(), 1, 0x81A4);
        std::atomic<bool> stop = false;
        std::atomic<bool> ended = false;
        QPixmap preview;
        // Not started through previewOnPool, which would block until the task ended: this thread
        // has to set the flag while the program is running.
        QThreadPool::globalInstance()->start([&] {
            preview = ImageUtils::loadImagePreview(item, QSize(60, 60), 1.0, [&stop] { return stop.load(); });
            ended = true;
        });
        // The script creates this file only after cat has reached the end of its input, so from
        // here on the copy is complete and the program is in its loop.
        QTRY_VERIFY(QFile::exists(drawing));
        if (stoppedByCaller)
            stop = true;
        QTRY_VERIFY(ended);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(preview.isNull());
        // The script makes this file as its last step, so its absence shows that the program was
        // cut short.
        QVERIFY(!QFile::exists(done));
        QCOMPARE(OB::Test::readFile(seen), hostile);
    }

    void unreadableFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("corrupt") << QStringLiteral("corrupt.png");
        QTest::newRow("missing") << QStringLiteral("missing.png");
        QTest::newRow("fifo") << QStringLiteral("fifo.png");
        QTest::newRow("folder") << QStringLiteral("folder.png");
        QTest::newRow("empty pdf") << QStringLiteral("empty.pdf");
    }

    void unreadableFilesGiveNothing()
    {
        QFETCH(QString, name);
        // The length is given explicitly: 8 bytes of PNG signature and 10 of text. The file starts
        // like a PNG, but no valid chunk follows.
        QVERIFY(m_tree->makeFile(QStringLiteral("corrupt.png"), QByteArray("\x89PNG\r\n\x1a\nnot really", 18)));
        QVERIFY(m_tree->makeFifo(QStringLiteral("fifo.png")));
        // A folder whose name ends like an image's: the extension alone must not be enough to get
        // a preview.
        QVERIFY(m_tree->makeDir(QStringLiteral("folder.png")));
        QVERIFY(m_tree->makeFile(QStringLiteral("empty.pdf")));
        // A FIFO is not opened: nobody would ever write to it.
        QVERIFY(previewOnPool(filePath(m_tree->path(name)), QSize(32, 32), 1.0).isNull());
    }

protected:
    void initFunction() override
    {
        TreeGuiTest::initFunction();
    }

};

// The class with Q_OBJECT is defined in a source file, not a header, so its generated moc code has
// to be included after it.
OB_GUI_TEST_MAIN(ImageUtilsTest)

#include "tst_imageutils.moc"
