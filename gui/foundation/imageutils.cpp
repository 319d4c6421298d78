/*
 * Turns files into pictures that fit a given size, with bounds on the memory and time spent. A
 * preview request goes to a local file directly, or first extracts an archived one into a
 * temporary folder that lasts until the picture is decoded; PDF files are drawn by a helper
 * program, the rest by QImageReader. Before decoding, the size the reader declares is turned into
 * a byte estimate and checked against a limit. Failures and refusals come back as null pixmaps,
 * and the caller's stop check can end the longer steps.
 */
#include "gui/foundation/imageutils.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/paths/scopeditemdeleter.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/foundation/decodebudget.h"
#include "gui/foundation/pdfhelper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <optional>

#include <sys/stat.h>

namespace OB {

namespace {

// The picture's own size when it fits, else the largest size of its shape
// that fits; never empty.
QSize fittedSize(const QSize& picture, const QSize& box)
{
    // A small picture is never enlarged here, unlike in loadPixmap().
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    // Integer scaling can lose a side: 4000 × 10 in a box of 100 × 100 gives 100 × 0, which
    // becomes 100 × 1.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage overCheckeredGrid(const QImage& image, double dpr)
{
    QImage result(image.size(), QImage::Format_RGB32);
    const int square = qMax(1, qRound(6 * dpr));
    QPainter painter(&result);
    result.fill(Qt::white);
    const QColor dark(204, 204, 204);
    // Even rows start one square in and odd rows at the edge, so the dark squares alternate. At
    // ratio 2 a square is 12 pixels wide.
    for (int y = 0; y < result.height(); y += square) {
        for (int x = (y / square) % 2 == 0 ? square : 0; x < result.width(); x += 2 * square)
            painter.fillRect(x, y, square, square, dark);
    }
    painter.drawImage(0, 0, image);
    return result;
}

QImage readImage(QFile& file, const QString& extension, const QSize& box, double dpr,
                 const ImageUtils::StopCheck& stopped)
{
    QImageReader reader(&file, extension.toLatin1());
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (!declared.isValid())
        return QImage();
    // The scaled size applies before the picture is turned upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // A 4000 × 3000 picture to be turned into a 300 × 400 box is measured against 400 × 300,
    // decoded at that size and comes out as 300 × 400.
    const QSize scaled = fittedSize(declared, turned ? box.transposed() : box);

    // Vector pictures are drawn at the asked size, whatever they declare.
    const bool vector = reader.format().startsWith("svg");
    // Declared out here so that the share lasts until the function returns, through decoding,
    // scaling and drawing over the grid.
    std::optional<DecodeBudget::Share> share;
    if (!vector) {
        const qint64 bytes = ImageUtils::decodedBytes(reader, scaled);
        if (bytes > ImageUtils::shownByteLimit)
            return QImage();
        // Scaling down makes a copy of the picture in a format it scales in.
        share.emplace(scaled == declared ? bytes : 2 * bytes, stopped);
        // Without a share nothing is decoded, and the caller gets no preview.
        if (!share->isHeld())
            return QImage();
    }
    if (scaled != declared)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // A reader that ignores the scaled size (or a picture turned upright)
    // still has to fit.
    const QSize fitted = fittedSize(image.size(), box);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = overCheckeredGrid(image, dpr);
    return image;
}

// The PDF preview program and its time limit; tests may set others.
struct PdfPreviewProgram
{
    QString program;
    int timeLimitMs = ImageUtils::pdfPreviewTimeLimitMs;
};

PdfPreviewProgram& pdfPreviewProgramOverride()
{
    // One value for the whole program; with an empty name pdfPreviewProgram() looks beside the
    // executable.
    static PdfPreviewProgram chosen;
    return chosen;
}

// The first page, drawn by the PDF helper program from the file opened here.
// It is stopped when nobody waits for the picture any more or when it takes
// longer than the limit.
QImage renderFirstPdfPage(QFile& file, const QSize& box, const ImageUtils::StopCheck& stopped)
{
    // Each side is capped by itself, and the same capped size then goes into the arguments, the
    // output limit and the reading of the picture, which have to agree.
    const QSize size = box.boundedTo(QSize(PdfHelper::largestPreviewSide, PdfHelper::largestPreviewSide));
    if (size.isEmpty())
        return QImage();
    QByteArray output;
    const PdfHelper::Outcome outcome =
        PdfHelper::run(ImageUtils::pdfPreviewProgram(), file.handle(), PdfHelper::previewArguments(size),
                       pdfPreviewProgramOverride().timeLimitMs, PdfHelper::pictureOutputSize(size), stopped, &output);
    // Output counts only after a run that ended as Done; whatever a stopped or failed one wrote is
    // dropped.
    return outcome == PdfHelper::Outcome::Done ? PdfHelper::picture(output, size) : QImage();
}

// An extraction for a preview ends when nobody waits for it, and when the
// file grows past the limit whatever the listing said. It asks for no
// password: an encrypted file gets no preview.
class PreviewExtraction : public ArchiverCallback
{
public:
    PreviewExtraction(const Path& extracted, const ImageUtils::StopCheck& stopped)
        : m_extracted(FileNameCodec::encode(extracted.toString()))
        , m_stopped(stopped)
    {
    }

    bool isAborted() const override
    {
        // Once true the answer stays true, so the check after the extraction agrees with what the
        // archiver was told during it.
        if (m_aborted)
            return true;
        struct stat status;
        // A file that does not exist yet makes lstat() fail, which is no reason to stop. A
        // symbolic link is measured itself, not its target.
        m_aborted = (m_stopped && m_stopped())
                    || (::lstat(m_extracted.constData(), &status) == 0
                        && status.st_size > ImageUtils::archivedPreviewSizeLimit);
        return m_aborted;
    }

private:
    QByteArray m_extracted;
    ImageUtils::StopCheck m_stopped;
    mutable bool m_aborted = false;
};

QPixmap loadLocalPreview(const Path& path, const QSize& size, double dpr, const ImageUtils::StopCheck& stopped)
{
    QFile file;
    if (!ImageUtils::openForReading(path, file))
        return QPixmap();
    // The extension alone chooses between the PDF helper and the image reader; it also goes to the
    // reader as the format name.
    const QString extension = path.fileExtension().toLower();
    const QImage image = extension == QLatin1String("pdf") ? renderFirstPdfPage(file, size, stopped)
                                                           : readImage(file, extension, size, dpr, stopped);
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

}

QPixmap ImageUtils::loadImagePreview(const PathInfo& item, const QSize& size, double devicePixelRatio,
                                     const StopCheck& stopped)
{
    const Path& path = item.path;
    if (path.isNull() || size.isEmpty())
        return QPixmap();
    if (!path.isArchived())
        return loadLocalPreview(path, size, devicePixelRatio, stopped);
    // The listing tells the size: a large file is never extracted for a look.
    if (item.size > archivedPreviewSizeLimit || item.size < 0)
        return QPixmap();

    const Path parent = CorePreferences::temporaryDir();
    const Path tempDir = parent.isNull() ? Path() : FileSystem::makeUniqueDir(parent, QStringLiteral("preview-{}"));
    if (tempDir.isNull()) {
        Logger::warning(QStringLiteral("no temporary folder for the preview of %1").arg(path.toString()));
        return QPixmap();
    }
    // Declared before the extraction, so each return below cleans up. The last one is covered as
    // well, since the pixmap is complete before the deleter runs.
    const ScopedItemDeleter deleter(tempDir);
    // Must name the place the extraction writes to, because the callback watches this file's size
    // and the preview is read from it.
    const Path extracted = tempDir.child(path.relativeArchivePart());
    PreviewExtraction callback(extracted, stopped);
    const Result result = ArchiveUtils::extractFile(path, tempDir, &callback);
    // Asked before the result, so that a stop is not logged as a failure. It also measures the
    // file once more and so catches one that passed the limit at the very end.
    if (callback.isAborted())
        return QPixmap();
    if (!result.isOk()) {
        Logger::warning(
            QStringLiteral("failed to extract %1 for its preview: %2").arg(path.toString(), result.errorMessage()));
        return QPixmap();
    }
    return loadLocalPreview(extracted, size, devicePixelRatio, stopped);
}

QString ImageUtils::pdfPreviewProgram()
{
    const QString& chosen = pdfPreviewProgramOverride().program;
    if (!chosen.isEmpty())
        return chosen;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ombrix-pdf-preview");
    // Empty when no executable lies there.
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

void ImageUtils::setPdfPreviewProgram(const QString& program, int timeLimitMs)
{
    pdfPreviewProgramOverride() = {program, timeLimitMs};
}

bool ImageUtils::openForReading(const Path& path, QFile& file)
{
    FileHandle handle = FileHandle::openRegularFile(FileNameCodec::encode(path.toString()));
    if (!handle.isValid())
        return false;
    // From here on the descriptor has no owner until QFile takes it over with AutoCloseHandle; if
    // that fails, the FileHandle below closes it.
    const int fd = handle.release();
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    FileHandle closer(fd);
    return false;
}

// The size of the canvas the decoder has to fill, which for a GIF can exceed the size the reader
// reports.
QSize ImageUtils::filledSize(const QImageReader& reader)
{
    QSize size = reader.size();
    QIODevice* device = reader.device();
    if (!device || device->isSequential())
        return size;
    // The reader goes on from this position later, so it is put back after the peek at the header.
    const qint64 position = device->pos();
    if (!device->seek(0))
        return size;
    const QByteArray head = device->read(10);
    device->seek(position);
    if (head.size() == 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a"))) {
        // A GIF keeps its canvas width in bytes 6 and 7 and the height in 8 and 9, low byte first:
        // 0x40 0x01 is 0x0140, or 320. The larger value wins on each side.
        const auto little = [&head](int at) { return int(uchar(head.at(at))) | int(uchar(head.at(at + 1))) << 8; };
        size = size.isValid() ? size.expandedTo(QSize(little(6), little(8))) : QSize(little(6), little(8));
    }
    return size;
}

int ImageUtils::bytesPerPixel(const QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        return 4;
    const QPixelFormat pixel = QImage::toPixelFormat(format);
    // More than 8 bits a channel are shown and scaled in 16 bits a channel.
    const bool deep = pixel.typeInterpretation() == QPixelFormat::UnsignedShort
                      || pixel.typeInterpretation() == QPixelFormat::FloatingPoint;
    // Never below 4, since shallow formats may be widened for showing: 8-bit grey counts as 4,
    // while a 128-bit floating-point format counts its full 16.
    return qMax(deep ? 8 : 4, (pixel.bitsPerPixel() + 7) / 8);
}

// Estimates the memory of the decoded picture before it is scaled to the given size. Zero means
// that no size is known; readImage() and loadPixmap() turn such pictures away beforehand.
qint64 ImageUtils::decodedBytes(const QImageReader& reader, const QSize& size)
{
    QSize decoded = filledSize(reader);
    if (!decoded.isValid())
        return 0;
    // Its reader lets the decoder scale by powers of two on the way.
    if (reader.format() == "jpeg" && size.isValid() && !size.isEmpty()) {
        // The tighter side decides. 4000 × 3000 shown at 400 × 300 leaves room for 10, so the
        // divisor is 8 and the decoder makes 500 × 375; at 4 bytes a pixel that is 750,000 bytes
        // instead of 48 million.
        const int room = qMin(decoded.width() / size.width(), decoded.height() / size.height());
        const int divisor = room >= 8 ? 8 : room >= 4 ? 4 : room >= 2 ? 2 : 1;
        decoded = QSize((decoded.width() + divisor - 1) / divisor, (decoded.height() + divisor - 1) / divisor);
    }
    return pixelCount(decoded) * bytesPerPixel(reader);
}

bool ImageUtils::readsWithinLimit(const QImageReader& reader, const QSize& size)
{
    // Both ends count: an enlarged result can outgrow the decoded picture, and a small result can
    // need a large one on the way.
    return pixelCount(size) * bytesPerPixel(reader) <= readByteLimit && decodedBytes(reader, size) <= readByteLimit;
}

QSize ImageUtils::imageSize(const QImageReader& reader)
{
    const QSize size = reader.size();
    // The size as seen upright. Rotate90 is a bit that Rotate270 and the mirrored quarter turns
    // contain too, so one test finds each turn that swaps the sides.
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
}

void ImageUtils::drawTransparencyGrid(QImage& image)
{
    const QColor grey(Qt::lightGray);
    const QBrush greyBrush(grey);
    // Light grey is 192; one and a half times that passes 255 and is capped there, which gives
    // white.
    const QBrush whiteBrush(grey.lighter(150));
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // Too low a resolution would give squares of no size.
    const int side = qMax(1, int(dpr * image.physicalDpiX() / 14));
    QPainter painter(&image);
    // Running up to and including the quotient covers the partial squares at the right and bottom
    // edges.
    for (int i = 0; i <= image.width() / side; ++i) {
        for (int j = 0; j <= image.height() / side; ++j)
            painter.fillRect(i * side, j * side, side, side, (i + j) % 2 != 0 ? whiteBrush : greyBrush);
    }
}

bool ImageUtils::supportsTransparency(const Path& path)
{
    static const QStringList extensions{
        QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("ico"), QStringLiteral("gif")};
    // Judged by extension, not by content: other files get no grid in loadPixmap().
    return extensions.contains(path.fileExtension().toLower());
}

QPixmap ImageUtils::loadPixmap(const Path& path, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    QFile file;
    if (!openForReading(path, file))
        return QPixmap();
    QImageReader reader(&file);
    // The scaled size applies before the picture is turned upright.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isEmpty())
        return QPixmap();
    // Small pictures grow as well: 16 × 16 asked for at 64 × 64 is read at 64 × 64. That is why
    // the next check measures the scaled size besides the decoded one.
    const QSize scaled = declared.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (pixelCount(scaled) * bytesPerPixel(reader) > shownByteLimit || decodedBytes(reader, scaled) > shownByteLimit)
        return QPixmap();
    reader.setScaledSize(scaled);
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    if (!supportsTransparency(path))
        return QPixmap::fromImage(image);
    // Takes the size of the image as read, which is already upright, so the two cover each other
    // exactly.
    QImage grid(image.size(), QImage::Format_ARGB32);
    drawTransparencyGrid(grid);
    QPainter painter(&grid);
    painter.drawImage(0, 0, image);
    // The painter has to finish with the grid before it is converted.
    painter.end();
    return QPixmap::fromImage(grid);
}

}
