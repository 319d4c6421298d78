/*
 * Scales a list of images, mirrors or turns them if asked, and writes each result to the target at
 * the same index. start() runs the batch in the calling thread through execute(), which reports
 * progress and hands each pair to saveImage(). That reads the source into memory, scales it, then
 * transforms it, encodes it in the format of the target's extension, and only then replaces the
 * target.
 */
#include "gui/viewers/transformimagesworker.h"

#include "core/paths/coreutils.h"
#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "gui/viewers/imageutils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QTransform>

#include <fcntl.h>

#include <cmath>

namespace OB {

namespace {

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

int roundedToInt(double value)
{
    // Halves go away from zero: 50% of 3 pixels is 1.5 and becomes 2, where a plain cast would
    // give 1.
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
        // Turns by multiples of 90 degrees only move whole pixels, so the fast mode loses nothing.
        return image.transformed(QTransform().rotate(180), Qt::FastTransformation);
    case QImageIOHandler::TransformationRotate90:
        return image.transformed(QTransform().rotate(90), Qt::FastTransformation);
    case QImageIOHandler::TransformationRotate270:
        return image.transformed(QTransform().rotate(270), Qt::FastTransformation);
    default:
        return image;
    }
}

// The encoded image goes to a new file beside the target that then takes the
// target's place: a write that fails leaves the old file as it was.
bool writeInPlaceOf(const Path& target, const QByteArray& data)
{
    const Path folder = target.parent();
    const QString name = FileSystem::generateUniqueName(folder, QStringLiteral(".transform-{}.part"));
    const Path part = folder.childFile(name);
    // There is no O_CREAT, so the open relies on generateUniqueName() having left a file under
    // that name.
    FileHandle handle(::open(FileNameCodec::encode(part.toString()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    const bool written = handle.isValid() && handle.writeAll(data.constData(), data.size()) && handle.close();
    if (!written || !FileSystem::forceMoveItem(part, target, true)) {
        FileSystem::removeFile(part);
        return false;
    }
    return true;
}

}

TransformImagesWorker::TransformImagesWorker(const Paths& sources, const Paths& targets,
                                             const TransformImageParams& params)
    : m_sources(sources)
    , m_targets(targets)
    , m_params(params)
{
}

QSize TransformImagesWorker::targetDimensions(const QSize& size, const TransformImageParams& params)
{
    // Width and height mean the image as seen after the turn, so a quarter turn swaps the sides
    // before percentages or proportions are worked out: 400x300 turned by 90 degrees at 50% counts
    // as 300x400 and gives 150x200.
    const QSize shown = isQuarterTurn(params.transformation) ? size.transposed() : size;
    QSize wanted(params.width, params.height);
    if (params.unit == 0)
        wanted = QSize(roundedToInt(params.width / 100.0 * shown.width()), roundedToInt(params.height / 100.0 * shown.height()));
    // The wanted size is a box to fit in: 400x300 kept in proportion within 100x100 gives 100x75.
    return params.keepAspectRatio ? shown.scaled(wanted, Qt::KeepAspectRatio) : wanted;
}

bool TransformImagesWorker::saveImage(const Path& source, const Path& target, const TransformImageParams& params,
                                      QWidget*)
{
    QFile file;
    if (!ImageUtils::openForReading(source, file))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;

    QSize dims = targetDimensions(ImageUtils::imageSize(reader), params);
    // Scaling comes before the turn, so the size is swapped back: 150x200 becomes 200x150 here,
    // and transformed() turns the image into 150x200.
    if (isQuarterTurn(params.transformation))
        dims.transpose();

    QImage image;
    if (source.fileExtension().toLower() == QLatin1String("svg")) {
        if (dims.isEmpty())
            return false;
        // Drawn at the wanted size: sharper than scaling a raster of it.
        image = QImage(dims, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves
        // gaps.
        image.fill(Qt::transparent);
        QSvgRenderer renderer(bytes);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(dims)));
    } else {
        const QImage read = reader.read();
        if (read.isNull())
            return false;
        image = read.scaled(dims, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = transformed(image, params.transformation);
    // An empty size makes scaled() return a null image, which ends here before the target is
    // touched.
    if (image.isNull())
        return false;

    const QByteArray format = target.fileExtension().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return false;
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    writer.setQuality(params.quality);
    if (!writer.write(image))
        return false;
    output.close();
    return writeInPlaceOf(target, encoded);
}

void TransformImagesWorker::setImageHook(std::function<void(qsizetype)> hook)
{
    imageHook() = std::move(hook);
}

void TransformImagesWorker::start()
{
    m_reportTimer.start();
    execute();
    // Sent outside the time limit of reportProgress(), and after an interruption too, so the full
    // count and finished() arrive either way.
    emit progressReported(QString(), m_sources.size(), m_sources.size());
    emit finished();
}

void TransformImagesWorker::execute()
{
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        // Checked between images only, so one already begun is completed.
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        reportProgress(m_sources.at(i), i, m_sources.size());
        if (imageHook())
            imageHook()(i);
        // A failed image is skipped without a word.
        saveImage(m_sources.at(i), m_targets.value(i), m_params, nullptr);
    }
}

void TransformImagesWorker::reportProgress(const Path& source, qint64 done, qint64 total)
{
    // The timer restarts only when a report goes out, so quick images pass unreported until more
    // than the delay has gone by.
    if (m_reportTimer.elapsed() <= CoreUtils::reportDelayMilliseconds())
        return;
    emit progressReported(tr("Transforming %1").arg(source.toNativePath()), done, total);
    m_reportTimer.restart();
}

}
