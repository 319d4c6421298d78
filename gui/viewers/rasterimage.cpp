#include "gui/viewers/rasterimage.h"

#include "gui/foundation/imageutils.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

namespace OB {

namespace {

// In device pixels: the most a window fitted to a screen can show.
QSize largestScreenSize()
{
    QSize largest(1, 1);
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->geometry().size() * screen->devicePixelRatio());
    return largest;
}

}

RasterImage::RasterImage(const Path& path, QObject* parent)
    : BaseImage(path, parent)
{
    QFile file;
    if (!ImageUtils::openForReading(path, file))
        return;
    const QImageReader reader(&file);
    setDefaultSize(ImageUtils::imageSize(reader));
    // Even at the smallest size its reader can decode it at.
    setTooLarge(ImageUtils::decodedBytes(reader, QSize(1, 1)) > ImageUtils::shownByteLimit);
}

QSize RasterImage::decodeSize(const QSize& size) const
{
    const QSize whole = defaultSize();
    const QSize wanted = whole.scaled(size.expandedTo(largestScreenSize()), Qt::KeepAspectRatio);
    return wanted.width() >= whole.width() || wanted.height() >= whole.height() ? whole : wanted.expandedTo(QSize(1, 1));
}

QPixmap RasterImage::getPixmap(const QSize& size) const
{
    if (size.width() < 1 || size.height() < 1 || isTooLarge() || defaultSize().isEmpty())
        return QPixmap();
    // Drawn in 32 bits: no request makes more than a decode may.
    if (ImageUtils::pixelCount(size) * 4 > ImageUtils::shownByteLimit)
        return QPixmap();
    if (m_cache.isNull() || (m_cache.width() < size.width() && m_cache.size() != defaultSize())) {
        const QSize decoded = decodeSize(size);
        if (decoded.width() > m_cache.width() && (m_failedWidth == 0 || decoded.width() < m_failedWidth)) {
            const QPixmap pixmap = ImageUtils::loadPixmap(filePath(), decoded);
            if (pixmap.isNull())
                m_failedWidth = decoded.width();
            else
                m_cache = pixmap;
        }
    }
    if (m_cache.isNull() || m_cache.width() == size.width())
        return m_cache;
    // Shrinking is worth the smooth filter; enlarging shows the pixels.
    const Qt::TransformationMode mode =
        m_cache.width() > size.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
    return m_cache.scaled(size, Qt::KeepAspectRatio, mode);
}

}
