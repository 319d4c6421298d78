#include "gui/foundation/imageutils.h"
#include "gui/operations/transformimagesworker.h"
#include "gui/viewers/animatedrasterimage.h"
#include "gui/viewers/imageview.h"
#include "gui/viewers/rasterimage.h"
#include "gui/viewers/svgimage.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"

#include "guitestmain.h"
#include "pngtesting.h"
#include "treeguitest.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>

#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using OB::ImageUtils;
using OB::Path;
using OB::Test::blackPng;

namespace {

const QColor grey(192, 192, 192);
const QColor white(255, 255, 255);

// One frame, one white pixel.
const QByteArray onePixelGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

// A JPEG made upright by turning it a quarter clockwise (orientation 6).
QByteArray withQuarterTurn(const QByteArray& jpeg)
{
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// `count` frames of one pixel, each shown for `hundredths` of a second.
QByteArray framesGif(int count, int hundredths)
{
    // Header and screen of one pixel, two colours.
    QByteArray gif = QByteArray::fromHex("474946383961" "01000100" "800000" "ffffff000000");
    // The frame's pause, then the picture: descriptor and data.
    const QByteArray frame = QByteArray::fromHex("21f90400") + char(hundredths & 0xff) + char(hundredths >> 8)
                             + QByteArray::fromHex("0000" "2c" "00000000" "01000100" "00" "02" "024401" "00");
    for (int i = 0; i < count; ++i)
        gif += frame;
    return gif + QByteArray::fromHex("3b");
}

QSize sizeOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QSize() : pixmap.size();
}


// A GIF whose one white pixel is drawn on a screen of the size.
QByteArray gifOnScreen(int width, int height)
{
    QByteArray gif = onePixelGif;
    gif[6] = char(width & 0xff);
    gif[7] = char(width >> 8);
    gif[8] = char(height & 0xff);
    gif[9] = char(height >> 8);
    return gif;
}

qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// In a child whose address space may grow by `room` only (as "ulimit -v"
// sets it): the viewer fits the picture into its window or refuses it, and
// the transformation makes a small image of it or refuses. The code tells the
// first step that went wrong.
int readHugePictureWithLittleRoom(const Path& picture, const Path& target, bool readable, bool transformed,
                                  qint64 room)
{
    const qint64 used = addressSpaceInUse();
    if (used < 0)
        return 1;
    const rlimit limit{rlim_t(used + room), rlim_t(used + room)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    OB::ImageView view(nullptr);
    view.resize(800, 600);
    if (view.openImage(picture, false) != readable)
        return 3;
    if (readable ? view.zoomFactor() > 0.1 : !view.isTooLarge())
        return 4;
    if (!transformed)
        return 0;
    OB::TransformImageParams params;
    params.unit = 1;
    QString failure;
    if (OB::TransformImagesWorker::saveImage(picture, target, params, nullptr, &failure) != readable)
        return 5;
    if (readable ? QImageReader(target.toString()).size() != QSize(100, 100)
                 : !failure.startsWith(QStringLiteral("The image is too large")))
        return 6;
    return 0;
}
}

class ImageSourcesTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    Path file(const QString& name) const { return Path::fromString(m_tree->path(name), false); }

    Path savedImage(const QString& name, const QImage& image, const char* format = nullptr)
    {
        const bool saved = image.save(m_tree->path(name), format);
        return saved ? file(name) : Path();
    }

private slots:
    void transparencyGoesByLowerCaseExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("PNG in capitals") << "a.PNG" << true;
        QTest::newRow("svg") << "a.svg" << true;
        QTest::newRow("ico") << "a.ico" << true;
        QTest::newRow("gif") << "a.Gif" << true;
        QTest::newRow("jpeg") << "a.jpg" << false;
        QTest::newRow("no extension") << "png" << false;
    }

    void transparencyGoesByLowerCaseExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, transparent);
        QCOMPARE(ImageUtils::supportsTransparency(file(name)), transparent);
    }

    void gridStartsGreyAndAlternates_data()
    {
        QTest::addColumn<int>("dotsPerMeter");
        QTest::addColumn<int>("side");
        QTest::newRow("96 dpi, squares of 6") << 3780 << 6;
        QTest::newRow("192 dpi, squares of 13") << 7560 << 13;
        // Below 14 dpi the computed side would be 0.
        QTest::newRow("tiny resolution, squares of 1") << 100 << 1;
    }

    void gridStartsGreyAndAlternates()
    {
        QFETCH(int, dotsPerMeter);
        QFETCH(int, side);
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        ImageUtils::drawTransparencyGrid(image);
        QCOMPARE(image.pixelColor(0, 0), grey);
        QCOMPARE(image.pixelColor(side - 1, side - 1), grey);
        QCOMPARE(image.pixelColor(side, 0), white);
        QCOMPARE(image.pixelColor(0, side), white);
        QCOMPARE(image.pixelColor(side, side), grey);
        // The last row and column are cut by the edge, not left empty.
        QCOMPARE(image.pixelColor(39, 29).alpha(), 255);
    }

    void loadsFittedToTheBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("shrunk") << QSize(200, 100) << QSize(50, 50) << QSize(50, 25);
        QTest::newRow("enlarged") << QSize(20, 10) << QSize(100, 100) << QSize(100, 50);
        QTest::newRow("empty box") << QSize(20, 10) << QSize(0, 10) << QSize();
    }

    void loadsFittedToTheBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        const Path path = savedImage(QStringLiteral("a.png"), image);
        QCOMPARE(sizeOf(ImageUtils::loadPixmap(path, box)), expected);
    }

    void quarterTurnedJpegIsUpright()
    {
        QImage stored(200, 100, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QPainter(&stored).fillRect(0, 0, 100, 100, Qt::red);
        QVERIFY(!savedImage(QStringLiteral("plain.jpg"), stored, "JPEG").isNull());
        QFile source(m_tree->path(QStringLiteral("plain.jpg")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(m_tree->makeFile(QStringLiteral("turned.jpg"), withQuarterTurn(source.readAll())));
        const Path turned = file(QStringLiteral("turned.jpg"));

        QFile device(m_tree->path(QStringLiteral("turned.jpg")));
        QVERIFY(device.open(QIODevice::ReadOnly));
        const QImageReader reader(&device);
        QCOMPARE(ImageUtils::imageSize(reader), QSize(100, 200));

        const QPixmap pixmap = ImageUtils::loadPixmap(turned, QSize(200, 100));
        QCOMPARE(sizeOf(pixmap), QSize(50, 100));
        // Turned clockwise, the left (red) half is on top.
        const QImage shown = pixmap.toImage();
        QVERIFY2(shown.pixelColor(25, 10).red() > 200 && shown.pixelColor(25, 10).blue() < 60,
                 qPrintable(shown.pixelColor(25, 10).name()));
        QVERIFY2(shown.pixelColor(25, 90).blue() > 200, qPrintable(shown.pixelColor(25, 90).name()));
    }

    void gridShowsOnlyBehindKindsWithTransparency_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("grid");
        QTest::newRow("png") << "clear.png" << QByteArray("PNG") << true;
        // The same transparent picture stored under another extension.
        QTest::newRow("png named bmp") << "clear.bmp" << QByteArray("PNG") << false;
    }

    void gridShowsOnlyBehindKindsWithTransparency()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, grid);
        QImage image(30, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const Path path = savedImage(name, image, format.constData());
        const QImage shown = ImageUtils::loadPixmap(path, QSize(30, 30)).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.pixelColor(0, 0) == grey, grid);
    }

    // Names with a line break and with bytes that are not UTF-8.
    void readsAwkwardNames_data()
    {
        QTest::addColumn<QByteArray>("rawName");
        QTest::newRow("line break") << QByteArray("two\nlines.png");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.png");
    }

    void readsAwkwardNames()
    {
        QFETCH(QByteArray, rawName);
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        {
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
        }
        QVERIFY(m_tree->makeFileRaw(rawName, png));
        const Path path = file(OB::FileNameCodec::decode(rawName));
        QCOMPARE(sizeOf(ImageUtils::loadPixmap(path, QSize(12, 8))), QSize(12, 8));
        const OB::RasterImage raster(path, nullptr);
        QCOMPARE(raster.defaultSize(), QSize(12, 8));
    }

    void rasterSourceKeepsTheFullPicture()
    {
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        const Path path = savedImage(QStringLiteral("a.png"), image);
        const OB::RasterImage raster(path, nullptr);
        QCOMPARE(raster.defaultSize(), QSize(100, 50));
        QVERIFY(!raster.isScalable());
        QVERIFY(raster.getPixmap(QSize(0, 10)).isNull());

        QCOMPARE(sizeOf(raster.getPixmap(QSize(100, 50))), QSize(100, 50));
        // From now on the file is not read again.
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("a.png"))));
        QCOMPARE(sizeOf(raster.getPixmap(QSize(40, 40))), QSize(40, 20));
        QCOMPARE(sizeOf(raster.getPixmap(QSize(300, 300))), QSize(300, 150));
        // The same width comes back as it is, whatever the height.
        QCOMPARE(sizeOf(raster.getPixmap(QSize(100, 10))), QSize(100, 50));
    }

    // A picture larger than the screen is decoded once at the screen's size:
    // fitting it into windows of any size takes it from there. Only more than
    // that reads the file again, at its own size.
    void rasterSourceDecodesOnceForEveryWindow()
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const QSize whole(screen.width() * 3, screen.width() * 3 / 2);
        QImage image(whole, QImage::Format_RGB32);
        image.fill(Qt::red);
        const Path path = savedImage(QStringLiteral("wide.png"), image);
        const OB::RasterImage raster(path, nullptr);
        QCOMPARE(raster.defaultSize(), whole);
        QCOMPARE(sizeOf(raster.getPixmap(QSize(400, 400))), QSize(400, 200));
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("wide.png"))));
        for (const QSize& window : {QSize(600, 600), QSize(300, 900), screen, QSize(120, 60)})
            QCOMPARE(sizeOf(raster.getPixmap(window)), whole.scaled(window, Qt::KeepAspectRatio));

        // The whole picture, for a zoom past the screen, reads the file again.
        QVERIFY(!savedImage(QStringLiteral("wide.png"), image).isNull());
        QCOMPARE(sizeOf(raster.getPixmap(whole)), whole);
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("wide.png"))));
        QCOMPARE(sizeOf(raster.getPixmap(whole / 2)), whole / 2);
    }

    void unreadableFilesGiveNoPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("defaultSize");
        QTest::newRow("raster") << "bad.png" << QSize();
        QTest::newRow("vector") << "bad.svg" << QSize();
        QTest::newRow("animated") << "bad.gif" << QSize(0, 0);
    }

    void unreadableFilesGiveNoPicture()
    {
        QFETCH(QString, name);
        QFETCH(QSize, defaultSize);
        QVERIFY(m_tree->makeFile(name, "not a picture"));
        const Path path = file(name);
        std::unique_ptr<OB::BaseImage> source;
        if (name.endsWith(QLatin1String(".svg")))
            source = std::make_unique<OB::SvgImage>(path, nullptr);
        else if (name.endsWith(QLatin1String(".gif")))
            source = std::make_unique<OB::AnimatedRasterImage>(path, nullptr);
        else
            source = std::make_unique<OB::RasterImage>(path, nullptr);
        QCOMPARE(source->defaultSize(), defaultSize);
        QVERIFY(source->getPixmap(QSize(50, 50)).isNull());
        QVERIFY(ImageUtils::loadPixmap(path, QSize(50, 50)).isNull());
    }

    // A thin drawing, so that the largest side allowed stays a small pixmap.
    void vectorSourceRefusesHugeSides_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("largest side") << QSize(10000, 10000) << QSize(10000, 100);
        QTest::newRow("one more") << QSize(10001, 100) << QSize();
        QTest::newRow("empty") << QSize(0, 100) << QSize();
    }

    void vectorSourceRefusesHugeSides()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.svg"),
                                 "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='1'>"
                                 "<rect width='100' height='1' fill='red'/></svg>"));
        const OB::SvgImage svg(file(QStringLiteral("a.svg")), nullptr);
        QCOMPARE(svg.defaultSize(), QSize(100, 1));
        QVERIFY(svg.isScalable());
        QCOMPARE(sizeOf(svg.getPixmap(size)), expected);
    }

    // Small files that declare large pictures are read at the size needed,
    // within less memory than the whole picture takes, or refused.
    void hugePicturesAreReadWithinTheirRoom_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        // The transformation, a task the user starts, may read up to twice
        // what the viewer shows.
        QTest::addColumn<bool>("transformed");
        // 256 MiB whole; its reader decodes it at a smaller size.
        QTest::newRow("colour PNG of 8000 x 8000") << "large.png" << blackPng(8000, 8000, 3) << true << true;
        // A gigabyte whole, past the limit: its reader would decode all of it
        // even to give a small picture.
        QTest::newRow("grey PNG of 16000 x 16000") << "huge.png" << blackPng(16000, 16000, 1) << false << true;
        // Its reader can only read it whole.
        QTest::newRow("PPM") << "huge.ppm" << QByteArray("P6\n16000 16000\n255\n") + QByteArray(64, '\0')
                             << false << true;
        // Every frame is drawn on the whole screen it declares.
        QTest::newRow("GIF of a huge screen") << "huge.gif" << gifOnScreen(16000, 16000) << false << true;
        // Shown in pixels of eight bytes: 512 MB whole, which its reader holds
        // even to give a small picture.
        QTest::newRow("16-bit grey PNG of 8000 x 8000")
            << "deep.png" << blackPng(8000, 8000, 1, 16) << false << false;
    }

    void hugePicturesAreReadWithinTheirRoom()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFETCH(bool, transformed);
        QVERIFY(content.size() < 2 * 1024 * 1024);
        QVERIFY(m_tree->makeFile(name, content));
        // As the program sets the toolkit's own limit.
        QImageReader::setAllocationLimit(int(ImageUtils::readByteLimit / (1024 * 1024)));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(readHugePictureWithLittleRoom(file(name), file(QStringLiteral("small.png")), readable,
                                                  transformed, qint64(200) * 1024 * 1024));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the child was killed: it ran out of its room");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Each frame stays for the pause the file gives it (a fiftieth of a
    // second at the shortest), and for longer when it costs much to show: at
    // least four times what decoding and drawing it took.
    void animatedSourceBoundsItsCost_data()
    {
        QTest::addColumn<int>("drawingMs");
        QTest::addColumn<int>("least");
        QTest::newRow("cheap frames") << 0 << OB::AnimatedRasterImage::shortestDelayMs;
        QTest::newRow("costly frames") << 30 << 30 * OB::AnimatedRasterImage::costFactor;
    }

    void animatedSourceBoundsItsCost()
    {
        QFETCH(int, drawingMs);
        QFETCH(int, least);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.gif"), framesGif(3000, 2)));
        OB::AnimatedRasterImage gif(file(QStringLiteral("a.gif")), nullptr);
        QCOMPARE(gif.defaultSize(), QSize(1, 1));
        QVERIFY(gif.nextFrameDelay() >= OB::AnimatedRasterImage::shortestDelayMs);
        // The view draws each frame as it comes.
        connect(&gif, &OB::AnimatedRasterImage::refreshRequested, this, [drawingMs] { QThread::msleep(drawingMs); });
        QSignalSpy frames(&gif, &OB::AnimatedRasterImage::refreshRequested);
        QVERIFY(frames.wait(OB::Test::waitTimeoutMs));
        QVERIFY2(gif.nextFrameDelay() >= least, qPrintable(QString::number(gif.nextFrameDelay())));
        // A picture of one frame does not play.
        QVERIFY(m_tree->makeFile(QStringLiteral("b.gif"), onePixelGif));
        QCOMPARE(OB::AnimatedRasterImage(file(QStringLiteral("b.gif")), nullptr).nextFrameDelay(), -1);
    }

    void animatedSourcePlaysTheFrames()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.gif"), onePixelGif));
        const OB::AnimatedRasterImage gif(file(QStringLiteral("a.gif")), nullptr);
        QCOMPARE(gif.defaultSize(), QSize(1, 1));
        QCOMPARE(sizeOf(gif.getPixmap(QSize(30, 20))), QSize(20, 20));
        QVERIFY(gif.getPixmap(QSize(10001, 20)).isNull());
    }
};

OB_GUI_TEST_MAIN(ImageSourcesTest)

#include "tst_imagesources.moc"
