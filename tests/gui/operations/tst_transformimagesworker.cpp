/*
 * Runs the image transforming worker against real files in a temporary tree and checks what ends
 * up on disk. Tests call the size calculation and the single-image save directly where one picture
 * is enough; batch tests build a worker from parallel lists of sources and targets and watch its
 * signals. Small helpers draw a picture with a marked corner, craft a JPEG with an orientation tag
 * and read results back, so a turn, a size or a failure can be read from pixels, modes and names.
 * The image hook is shared by the whole worker class, so one set by a test has to be cleared
 * before another runs.
 */
#include "gui/operations/transformimagesworker.h"

#include "core/paths/path.h"

#include "guitestmain.h"
#include "smallvolume.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <QScopeGuard>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using OB::Path;
using OB::TransformImageParams;
using OB::TransformImagesWorker;

// Lets the parameters travel as a QVariant, which the data columns and QFETCH need for a type of
// one's own.
Q_DECLARE_METATYPE(TransformImageParams)

namespace {

// The numbers are passed on as they are. The rows below use unit 0 for percent and 1 for pixels,
// and transformation numbers equal to Qt's QImageIOHandler::Transformation values: 3 is a half
// turn, 4 is 90 degrees clockwise, 7 is 90 degrees counter-clockwise.
TransformImageParams makeParams(int transformation, int unit, int width, int height, bool keep = true, int quality = 80)
{
    TransformImageParams result;
    result.keepAspectRatio = keep;
    result.transformation = transformation;
    result.unit = unit;
    result.width = width;
    result.height = height;
    result.quality = quality;
    return result;
}

// 40 x 30, white, with a red block at the top left corner: where the block
// lands tells which way the picture turned.
QImage marked()
{
    // The sides differ so that a quarter turn shows in the size alone: 40 x 30 becomes 30 x 40.
    QImage image(40, 30, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white has to be painted before the block.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 10, 10, Qt::red);
    return image;
}

// Ranges instead of an exact colour, because a picture that went through JPEG comes back slightly
// altered.
bool isRed(const QColor& color)
{
    return color.red() > 200 && color.green() < 80 && color.blue() < 80;
}

// A JPEG whose file says its picture is stored turned: orientation 6, to be
// shown rotated 90 degrees clockwise.
QByteArray jpegWithOrientation(const QImage& image)
{
    // Encodes the picture first, then splices a hand-built Exif segment into the finished bytes.
    // Returns an empty array if encoding fails, which callers have to check.
    QByteArray data;
    {
        // The inner scope ends the writer and closes the buffer before the bytes are used.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(95);
        if (!writer.write(image))
            return {};
    }
    // A big-endian TIFF header whose last four bytes give the offset of the first directory: 8,
    // right behind the header. Lengths are spelled out here and below because the literals contain
    // zero bytes, at which a plain conversion would stop.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                       // one entry
    // A SHORT fills only the first two of the four value bytes, so 6 is written as 00 06 00 00.
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // orientation, SHORT, 1, 6
    tiff += QByteArray(4, '\0');                           // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    QByteArray length(2, '\0');
    // The segment length counts its own two bytes but not the marker. Here the payload is 6 + 26 =
    // 32 bytes, so 34 is stored, in big-endian order as JPEG demands.
    qToBigEndian(quint16(payload.size() + 2), length.data());
    segment += length + payload;
    // The segment goes right behind the two-byte start-of-image marker, ahead of the segments the
    // encoder wrote.
    return data.left(2) + segment + data.mid(2);
}

}

// Each test slot with a twin ending in _data runs once per row of that twin. Tests name files
// relative to the temporary tree, and the helpers turn those names into full paths.
class TestTransformImagesWorker : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    Path file(const QString& name) const { return Path::fromString(m_tree->path(name), false); }

    // The format is given, so the content is PNG whatever the extension says.
    bool savePng(const QString& name, const QImage& image) const { return image.save(m_tree->path(name), "PNG"); }

    QImage read(const QString& name) const
    {
        QImageReader reader(m_tree->path(name));
        // Turns the picture by its orientation tag, as a viewer would. A test that must see the
        // stored pixels has to load the bytes another way.
        reader.setAutoTransform(true);
        return reader.read();
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray bytes(const QString& name) const
    {
        QFile f(m_tree->path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

protected:
    void cleanupFunction() override
    {
        // The hook belongs to the class and outlives any worker. The one set by the batch test
        // holds a reference to a local variable, so keeping it would leave it dangling for the
        // next test.
        TransformImagesWorker::setImageHook({});
        OB::Test::TreeGuiTest::cleanupFunction();
    }

private slots:
    void targetDimensions_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<TransformImageParams>("params");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("half") << QSize(4000, 3000) << makeParams(0, 0, 50, 50) << QSize(2000, 1500);
        // Scaling gives 2000 x 1500, and the quarter turn then swaps the sides.
        QTest::newRow("half, turned clockwise") << QSize(4000, 3000) << makeParams(4, 0, 50, 50) << QSize(1500, 2000);
        QTest::newRow("half, turned counter-clockwise")
            << QSize(4000, 3000) << makeParams(7, 0, 50, 50) << QSize(1500, 2000);
        QTest::newRow("half, turned upside down") << QSize(4000, 3000) << makeParams(3, 0, 50, 50) << QSize(2000, 1500);
        // The box limits the longer side: 4000 to 800 is a fifth, and a fifth of 3000 is 600.
        QTest::newRow("pixels, aspect kept") << QSize(4000, 3000) << makeParams(0, 1, 800, 800) << QSize(800, 600);
        QTest::newRow("pixels, stretched")
            << QSize(4000, 3000) << makeParams(0, 1, 800, 800, false) << QSize(800, 800);
        QTest::newRow("percent, stretched") << QSize(100, 100) << makeParams(0, 0, 50, 20, false) << QSize(50, 20);
        // Half of 3 is 1.5 and half of 5 is 2.5; they become 2 and 3, so neither truncation nor
        // rounding to even would pass.
        QTest::newRow("percent rounds halves up") << QSize(3, 5) << makeParams(0, 0, 50, 50, false) << QSize(2, 3);
        QTest::newRow("larger, aspect kept") << QSize(40, 30) << makeParams(0, 1, 400, 400) << QSize(400, 300);
    }

    void targetDimensions()
    {
        QFETCH(QSize, source);
        QFETCH(TransformImageParams, params);
        QFETCH(QSize, expected);
        QCOMPARE(TransformImagesWorker::targetDimensions(source, params), expected);
    }

    void writesTheTurnedPicture_data()
    {
        QTest::addColumn<int>("transformation");
        QTest::addColumn<QSize>("size");
        // Where the marked corner ends up.
        QTest::addColumn<QPoint>("corner");
        // The sizes are those after the turn, and each corner point is the outermost pixel of its
        // corner, so being off by one side fails.
        QTest::newRow("none") << 0 << QSize(40, 30) << QPoint(0, 0);
        QTest::newRow("mirror") << 1 << QSize(40, 30) << QPoint(39, 0);
        QTest::newRow("flip") << 2 << QSize(40, 30) << QPoint(0, 29);
        QTest::newRow("180") << 3 << QSize(40, 30) << QPoint(39, 29);
        QTest::newRow("90 clockwise") << 4 << QSize(30, 40) << QPoint(29, 0);
        QTest::newRow("90 counter-clockwise") << 7 << QSize(30, 40) << QPoint(0, 39);
    }

    void writesTheTurnedPicture()
    {
        QFETCH(int, transformation);
        QFETCH(QSize, size);
        QFETCH(QPoint, corner);
        QVERIFY(savePng("a.png", marked()));
        // At 100 percent nothing is scaled, so any change of size comes from the turn.
        QVERIFY(TransformImagesWorker::saveImage(file("a.png"), file("b.png"), makeParams(transformation, 0, 100, 100),
                                                 nullptr));
        const QImage written = read("b.png");
        QCOMPARE(written.size(), size);
        QVERIFY2(isRed(written.pixelColor(corner)), qPrintable(written.pixelColor(corner).name()));
    }

    void fileOrientationIsApplied()
    {
        const QByteArray jpeg = jpegWithOrientation(marked());
        QVERIFY(!jpeg.isEmpty());
        QVERIFY(m_tree->makeFile("turned.jpg", jpeg));
        QVERIFY(TransformImagesWorker::saveImage(file("turned.jpg"), file("upright.png"), makeParams(0, 0, 100, 100),
                                                 nullptr));
        // Loaded without the automatic turn that read() applies: the pixels themselves must be
        // upright, not merely tagged. The block, stored at x and y 0 to 9, must now cover x 20 to
        // 29 and y 0 to 9, and the points tested lie well inside their areas, away from blurred
        // edges.
        QImage plain;
        QVERIFY(plain.loadFromData(bytes("upright.png"), "PNG"));
        QCOMPARE(plain.size(), QSize(30, 40));
        // Turned clockwise, the top left corner goes to the top right.
        QVERIFY(isRed(plain.pixelColor(27, 2)));
        QVERIFY(!isRed(plain.pixelColor(2, 2)));
    }

    void qualityReachesTheWriter()
    {
        QImage noisy(64, 64, QImage::Format_RGB32);
        // Pixels that vary this strongly compress badly, so quality makes a large difference in
        // size. A flat picture would give two files of nearly equal length.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
        QVERIFY(savePng("noisy.png", noisy));
        QVERIFY(TransformImagesWorker::saveImage(file("noisy.png"), file("low.jpg"), makeParams(0, 0, 100, 100, true, 10),
                                                 nullptr));
        QVERIFY(TransformImagesWorker::saveImage(file("noisy.png"), file("high.jpg"), makeParams(0, 0, 100, 100, true, 90),
                                                 nullptr));
        QVERIFY(bytes("low.jpg").size() * 2 < bytes("high.jpg").size());
    }

    // An image that fails leaves what stood at its target as it was.
    void failureKeepsTheTarget_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<TransformImageParams>("params");
        QTest::newRow("no writer for the extension") << "a.png" << "old.xyz" << makeParams(0, 0, 50, 50);
        // Holds a copy of a readable PNG, so only the missing writer can make it fail, and source
        // and target are the same file.
        QTest::newRow("no writer, onto itself") << "in-place.xyz" << "in-place.xyz" << makeParams(0, 0, 50, 50);
        QTest::newRow("unreadable source") << "broken.png" << "old.png" << makeParams(0, 0, 50, 50);
        // Zero by zero pixels without keeping the aspect ratio leaves no picture to write.
        QTest::newRow("empty size") << "a.png" << "old.png" << makeParams(0, 1, 0, 0, false);
    }

    void failureKeepsTheTarget()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(TransformImageParams, params);
        // All the files are made for each row, whether it uses them or not, so one list of names
        // fits them all at the end.
        QVERIFY(savePng("a.png", marked()));
        QVERIFY(m_tree->makeFile("broken.png", "no picture"));
        QVERIFY(m_tree->makeFile("old.xyz", "old content"));
        QVERIFY(m_tree->makeFile("old.png", "old content"));
        QFile::copy(m_tree->path("a.png"), m_tree->path("in-place.xyz"));
        const QByteArray before = bytes(target);
        QVERIFY(!TransformImagesWorker::saveImage(file(source), file(target), params, nullptr));
        QCOMPARE(bytes(target), before);
        // Nothing half-made is left beside it.
        QCOMPARE(OB::Test::TempTree::entryNames(m_tree->root()),
                 (QStringList{"a.png", "broken.png", "in-place.xyz", "old.png", "old.xyz"}));
    }

    // The new picture takes the place of what stood at the target as that
    // would change: a file keeps its mode, a link stays and its file gets the
    // picture, a new file is 0666 less the umask. A folder is never replaced.
    void targetsStayWhatTheyWere_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("mode");
        QTest::newRow("nothing") << "nothing" << true << 0644;
        QTest::newRow("file of its own mode") << "file" << true << 0604;
        QTest::newRow("link") << "link" << true << 0604;
        QTest::newRow("folder") << "folder" << false << 0755;
    }

    void targetsStayWhatTheyWere()
    {
        QFETCH(QString, standing);
        QFETCH(bool, written);
        QFETCH(int, mode);
        // The expected mode of a new file depends on the umask: 0666 less 022 is 0644. The guard
        // puts the old mask back even when a failed check returns early.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QVERIFY(savePng("a.png", marked()));
        QVERIFY(m_tree->makeFile("file.png", "old", 0604));
        if (standing == QLatin1String("file"))
            QVERIFY(m_tree->makeFile("b.png", "old", 0604));
        else if (standing == QLatin1String("link"))
            QVERIFY(m_tree->makeSymlink("b.png", "file.png"));
        else if (standing == QLatin1String("folder"))
            QVERIFY(m_tree->makeFile("b.png/inside", "kept"));
        QString failure;
        QCOMPARE(TransformImagesWorker::saveImage(file("a.png"), file("b.png"), makeParams(0, 0, 50, 50), nullptr,
                                                  &failure),
                 written);
        // For a link the mode of interest is that of the file it points to, which must keep its
        // 0604.
        const QString shown = standing == QLatin1String("link") ? m_tree->path("file.png") : m_tree->path("b.png");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(shown).constData(), &st), 0);
        // Drops the file type bits and keeps the permission bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
        if (!written) {
            QCOMPARE(failure, QStringLiteral("A folder has the target's name."));
            QCOMPARE(m_tree->read("b.png/inside"), QByteArray("kept"));
            return;
        }
        QCOMPARE(read("b.png").size(), QSize(20, 15));
        // A link replaced by a regular file would still show the right picture, so the link itself
        // is checked too.
        QCOMPARE(QFileInfo(m_tree->path("b.png")).isSymLink(), standing == QLatin1String("link"));
    }

    void batchTellsTheImagesThatFailed()
    {
        QVERIFY(savePng("a.png", marked()));
        QVERIFY(m_tree->makeFile("broken.png", "no picture"));
        // Source and target are paired by position. The second fails in reading and the third for
        // its extension, so a batch that gave up at the first failure would report only one.
        TransformImagesWorker worker({file("a.png"), file("broken.png"), file("a.png")},
                                     {file("b.png"), file("c.png"), file("d.xyz")}, makeParams(0, 0, 50, 50));
        QSignalSpy failed(&worker, &TransformImagesWorker::imagesFailed);
        QSignalSpy finished(&worker, &TransformImagesWorker::finished);
        // Called directly, start() runs the batch on this thread, so the signals have been counted
        // when it returns and no event loop is needed.
        worker.start();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(failed.count(), 1);
        // One signal carries all failures: the sources in batch order first, then the reasons at
        // the same positions.
        QCOMPARE(failed.first().at(0).toStringList(),
                 (QStringList{file("broken.png").toNativePath(), file("a.png").toNativePath()}));
        QCOMPARE(failed.first().at(1).toStringList(),
                 (QStringList{QStringLiteral("The image cannot be read."),
                              QStringLiteral("Images cannot be written as \"xyz\".")}));
        QVERIFY(QFile::exists(m_tree->path("b.png")));
    }

    // A volume without room left says so, in the system's words.
    void fullVolumeSaysWhy()
    {
        OB::Test::SmallVolume volume(256 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(savePng("a.png", marked()));
        const int filler = ::open(QFile::encodeName(volume.path(QStringLiteral("filler"))).constData(),
                                  O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(filler >= 0);
        const QByteArray block(4096, 'x');
        // A short write still counts as progress; the loop ends only when nothing more can be
        // written.
        while (::write(filler, block.constData(), size_t(block.size())) > 0) {
        }
        // Saved at once, since close() may change errno. The check on it proves that the volume is
        // full and that writing did not stop for another reason.
        const int error = errno;
        ::close(filler);
        QCOMPARE(error, ENOSPC);
        QString failure;
        QVERIFY(!TransformImagesWorker::saveImage(file("a.png"), Path::fromString(volume.path(QStringLiteral("b.png")), false),
                                                  makeParams(0, 0, 50, 50), nullptr, &failure));
        QCOMPARE(failure, QStringLiteral("The target cannot be written. ") + qt_error_string(ENOSPC) + QLatin1Char('.'));
        QVERIFY(!QFile::exists(volume.path(QStringLiteral("b.png"))));
    }

    // The decoder reads from the source what it needs: a huge file named
    // like a picture is not read into memory whole first. Measured by the
    // peak of this process's memory, set back to what it holds now.
    void hugeSourceIsNotReadWhole()
    {
        // A sparse file has this length without taking the disk space, and its content is no
        // picture, so the save must fail.
        const qint64 size = qint64(768) * 1024 * 1024;
        QVERIFY(m_tree->makeSparseFile("huge.png", size));
        // Reads the peak resident memory in KiB from the VmHWM line: the label's six characters
        // go, then the number before the unit is taken. Gives -1 if there is no such value.
        const auto peakKiB = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
            return qint64(-1);
        };
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 here makes the kernel lower the recorded peak to the present use. Without it,
        // a peak from earlier tests could hide the growth looked for.
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        // QFile buffers what is written, so the file must be closed before the first measurement
        // for the reset to have reached the kernel.
        clear.close();
        const qint64 before = peakKiB();
        QVERIFY(before > 0);
        QString failure;
        QVERIFY(!TransformImagesWorker::saveImage(file("huge.png"), file("out.png"), makeParams(0, 0, 50, 50), nullptr,
                                                  &failure));
        QCOMPARE(failure, QStringLiteral("The image cannot be read."));
        // The limit is 128 MiB in KiB, a sixth of the file's size: room for ordinary allocations,
        // but not for the whole file.
        QVERIFY2(peakKiB() - before < 128 * 1024, qPrintable(QString::number(peakKiB() - before)));
    }

    void transformsInPlace()
    {
        QVERIFY(savePng("a.png", marked()));
        // Source and target are one file, so the picture has to be read before its place is taken.
        QVERIFY(TransformImagesWorker::saveImage(file("a.png"), file("a.png"), makeParams(0, 0, 50, 50), nullptr));
        QCOMPARE(read("a.png").size(), QSize(20, 15));
    }

    void svgKeepsItsTransparency()
    {
        QVERIFY(m_tree->makeFile("dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                            "<circle cx='5' cy='5' r='4' fill='blue'/></svg>"));
        QVERIFY(TransformImagesWorker::saveImage(file("dot.svg"), file("dot.png"), makeParams(0, 0, 200, 200), nullptr));
        const QImage written = read("dot.png");
        QCOMPARE(written.size(), QSize(40, 20));
        QVERIFY(written.hasAlphaChannel());
        // Doubled, the circle has its centre at 10, 10 and a radius of 8. The top right corner
        // lies outside it and must stay clear; the centre must be nearly opaque.
        QCOMPARE(qAlpha(written.pixel(39, 0)), 0);
        QVERIFY(qAlpha(written.pixel(10, 10)) > 200);
    }

    // Interrupted while the third of five images is under way: it is
    // finished, the two after it are not started.
    void batchRunsOnItsThreadAndStopsBetweenImages()
    {
        OB::Paths sources;
        OB::Paths targets;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(savePng(QStringLiteral("%1.png").arg(i), marked()));
            sources.append(file(QStringLiteral("%1.png").arg(i)));
            targets.append(file(QStringLiteral("out-%1.png").arg(i)));
        }
        // Written by the worker's thread and read by this one, hence atomic.
        std::atomic<QThread*> ranOn{nullptr};
        TransformImagesWorker::setImageHook([&ranOn](qsizetype index) {
            ranOn = QThread::currentThread();
            // Asks the worker's own thread to stop from within the third image, index 2. This
            // fixes the moment exactly, which a request from the test's thread could not.
            if (index == 2)
                QThread::currentThread()->requestInterruption();
        });
        // Made without a parent, as an object with one cannot be moved to another thread.
        auto* worker = new TransformImagesWorker(sources, targets, makeParams(0, 0, 50, 50));
        QThread thread;
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &TransformImagesWorker::start);
        connect(worker, &TransformImagesWorker::finished, &thread, &QThread::quit);
        // Deletion is tied to the end of the thread, so the worker pointer must not be used once
        // the thread has finished.
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QSignalSpy progress(worker, &TransformImagesWorker::progressReported);
        thread.start();
        // The quit arrives queued, as in the program: the event loop must turn.
        QTRY_VERIFY(thread.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(ranOn.load(), &thread);
        // Indexes 0 to 2 must exist, including the one during which the stop was asked for; 3 and
        // 4 must not.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFile::exists(targets.at(i).toString()), i < 3);
        QVERIFY(!progress.isEmpty());
        const QList<QVariant> last = progress.last();
        // Both values are 5 although only three images were written: the last report of an
        // interrupted batch still stands at the full count.
        QCOMPARE(last.value(1).toLongLong(), 5);
        QCOMPARE(last.value(2).toLongLong(), 5);
    }
};

// The class is declared in a source file, so the output of moc for it has to be included at the
// end, after the declaration.
OB_GUI_TEST_MAIN(TestTransformImagesWorker)

#include "tst_transformimagesworker.moc"
