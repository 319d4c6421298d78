/*
 * Writes a resized, turned or converted copy of each source image to the target with the same
 * index. start() runs the batch and sends the closing signals, execute() walks the lists, and the
 * static saveImage() does the work for one image without needing a worker object. saveImage()
 * settles the size, decodes, turns, encodes into memory and replaces the target last, so an
 * earlier failure leaves the target untouched. Reasons for failure come back as text and go out
 * together in one signal.
 */
#include "gui/operations/transformimagesworker.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"
#include "core/services/reportthrottle.h"
#include "gui/foundation/imageutils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QTransform>

#include <cerrno>
#include <cmath>

namespace OB {

namespace {

// Built on first use and shared by all workers of the process; the reference lets setImageHook()
// assign to the object that execute() calls. No lock guards it, so set it while no batch is
// running.
std::function<void(qsizetype)>& imageHook()
{
    static std::function<void(qsizetype)> hook;
    return hook;
}

bool isQuarterTurn(int transformation)
{
    return transformation == QImageIOHandler::TransformationRotate90
           || transformation == QImageIOHandler::TransformationRotate270;
}

// Halves go away from zero: 50 percent of 25 pixels is 12.5 and becomes 13.
int roundedToInt(double value)
{
    return int(std::lround(value));
}

QImage transformed(const QImage& image, int transformation)
{
    switch (transformation) {
    case QImageIOHandler::TransformationMirror:
        return image.mirrored(true, false);
    case QImageIOHandler::TransformationFlip:
        return image.mirrored(false, true);
    case QImageIOHandler::TransformationRotate180:
        // Right angles move whole pixels, so the fast mode loses nothing to smoothing.
        return image.transformed(QTransform().rotate(180), Qt::FastTransformation);
    case QImageIOHandler::TransformationRotate90:
        return image.transformed(QTransform().rotate(90), Qt::FastTransformation);
    case QImageIOHandler::TransformationRotate270:
        return image.transformed(QTransform().rotate(270), Qt::FastTransformation);
    default:
        return image;
    }
}

}

TransformImagesWorker::TransformImagesWorker(const Paths& sources, const Paths& targets,
                                             const TransformImageParams& params)
    : m_sources(sources)
    , m_targets(targets)
    , m_params(params)
{
}

// Width and height refer to the image after its turn. A 4000x3000 image rotated by 90 counts as
// 3000x4000, so 50 percent gives 1500x2000. In pixels, a wanted 800x600 with the ratio kept is a
// box to fit into and gives 450x600.
QSize TransformImagesWorker::targetDimensions(const QSize& size, const TransformImageParams& params)
{
    const QSize shown = isQuarterTurn(params.transformation) ? size.transposed() : size;
    QSize wanted(params.width, params.height);
    if (params.unit == 0)
        wanted = QSize(roundedToInt(params.width / 100.0 * shown.width()), roundedToInt(params.height / 100.0 * shown.height()));
    return params.keepAspectRatio ? shown.scaled(wanted, Qt::KeepAspectRatio) : wanted;
}

bool TransformImagesWorker::saveImage(const Path& source, const Path& target, const TransformImageParams& params,
                                      QWidget*, QString* failure)
{
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return false;
    };
    QFile file;
    if (!ImageUtils::openForReading(source, file)) {
        // The system's reason, but for what is no regular file.
        const int error = errno;
        return fail(error != 0 && error != EINVAL
                        ? tr("The image cannot be read.") + QLatin1Char(' ') + FileSystem::errorText(error)
                        : tr("The image cannot be read."));
    }
    // The decoder reads from the file what it needs, within its limit: the
    // file is never read whole into memory first.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return fail(tr("The image cannot be read."));
    const QString tooLarge = tr("The image is too large: %1 pixels.");
    const bool svg = source.fileExtension().toLower() == QLatin1String("svg");
    // A drawing is read whole by its renderer: only one within the limit.
    if (svg && file.size() > ImageUtils::readByteLimit)
        return fail(tr("The image is too large: %1.").arg(CorePreferences::formatSize(file.size())));

    // The turn comes after decoding, so a quarter turn swaps the sides back here: a final
    // 1500x2000 means decoding to 2000x1500.
    QSize dims = targetDimensions(ImageUtils::imageSize(reader), params);
    if (isQuarterTurn(params.transformation))
        dims.transpose();
    // Reached by small percentages: 1 percent of 40 pixels rounds to 0.
    if (dims.isEmpty())
        return fail(tr("The new image would have no pixels."));
    if (ImageUtils::pixelCount(dims) > ImageUtils::pixelLimit)
        return fail(tooLarge.arg(CorePreferences::formatDimensions(dims)));

    QImage image;
    if (svg) {
        // Drawn at the wanted size: sharper than scaling a raster of it.
        if (!file.seek(0))
            return fail(tr("The image cannot be read."));
        const QByteArray bytes = file.readAll();
        // A new QImage holds undefined pixels, so it is cleared before drawing; what the drawing
        // leaves bare stays transparent.
        image = QImage(dims, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(bytes);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(dims)));
    } else {
        // A smaller picture is decoded at its size, not whole and then
        // shrunk. The reader scales before it turns a picture stored turned.
        const bool storedTurned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // The scaled size applies to the pixels as stored. A file stored as 4000x3000 but shown as
        // 3000x4000 needs 2000x1500 here to come out as 1500x2000. The flag test also matches 270,
        // whose value 7 contains the bit of 90.
        const QSize stored = storedTurned ? dims.transposed() : dims;
        const QSize declared = reader.size();
        // Both sides must fit. If one grows, or the format declares no size and reader.size() is
        // -1x-1, the picture is decoded whole and scaled below.
        const bool shrinks = stored.width() <= declared.width() && stored.height() <= declared.height();
        if (!ImageUtils::readsWithinLimit(reader, shrinks ? stored : declared))
            return fail(tooLarge.arg(CorePreferences::formatDimensions(ImageUtils::filledSize(reader))));
        if (shrinks && stored != declared)
            reader.setScaledSize(stored);
        image = reader.read();
        if (image.isNull())
            return fail(tr("The image cannot be read."));
        // Covers enlargements and decoders that did not deliver the scaled size. The ratio can be
        // ignored because dims already respects it.
        if (image.size() != dims)
            image = image.scaled(dims, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = transformed(image, params.transformation);
    // Also catches a failed allocation in the drawing or scaling above, since a null image stays
    // null through the turn.
    if (image.isNull())
        return fail(tr("There is not enough memory for the image."));

    // The target's extension alone picks the format, so naming the target differently is what
    // converts an image.
    const QByteArray format = target.fileExtension().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return fail(tr("Images cannot be written as \"%1\".").arg(QString::fromLatin1(format)));
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    writer.setQuality(params.quality);
    if (!writer.write(image))
        return fail(tr("The image cannot be written: %1").arg(writer.errorString()));
    output.close();
    if (FileSystem::isDir(target.toString()))
        return fail(tr("A folder has the target's name."));
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    if (FileSystem::replaceFileContent(target, encoded) != ErrorCode::Success) {
        // The system's reason: no room left, a volume that may not be written.
        const int error = errno;
        return fail(error != 0 ? tr("The target cannot be written.") + QLatin1Char(' ') + FileSystem::errorText(error)
                               : tr("The target cannot be written."));
    }
    return true;
}

void TransformImagesWorker::setImageHook(std::function<void(qsizetype)> hook)
{
    imageHook() = std::move(hook);
}

void TransformImagesWorker::start()
{
    m_throttle.restart();
    execute();
    // Bypasses the throttle so that the last report cannot be held back. It gives the full count
    // after an interruption too, so it does not tell whether every image was done.
    emit progressReported(QString(), m_sources.size(), m_sources.size());
    emit finished();
}

void TransformImagesWorker::execute()
{
    QStringList failed;
    QStringList reasons;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        // Checked between images: one already begun is finished and its target written.
        if (QThread::currentThread()->isInterruptionRequested())
            break;
        reportProgress(m_sources.at(i), i, m_sources.size());
        if (imageHook())
            imageHook()(i);
        QString reason;
        // Failures do not stop the loop. Both lists grow together, so a reason has the index of
        // its image.
        if (!saveImage(m_sources.at(i), m_targets.value(i), m_params, nullptr, &reason)) {
            failed.append(FileNameCodec::displayText(m_sources.at(i).toNativePath()));
            reasons.append(reason);
        }
    }
    if (!failed.isEmpty())
        emit imagesFailed(failed, reasons);
}

void TransformImagesWorker::reportProgress(const Path& source, qint64 done, qint64 total)
{
    if (m_throttle.holds())
        return;
    emit progressReported(tr("Transforming %1").arg(FileNameCodec::displayText(source.toNativePath())), done, total);
    // Restarted after a report that went out, not after one held back, so frequent calls cannot
    // postpone the next report.
    m_throttle.restart();
}

}
