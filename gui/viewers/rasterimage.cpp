#include "gui/viewers/rasterimage.h"

#include "gui/foundation/imageutils.h"

#include <QFile>
#include <QImageReader>

namespace OB {

RasterImage::RasterImage(const Path& path, QObject* parent)
    : BaseImage(path, parent)
{
    QFile file;
    if (!ImageUtils::openForReading(path, file))
        return;
    const QImageReader reader(&file);
    setDefaultSize(ImageUtils::imageSize(reader));
    setTooLarge(ImageUtils::pixelCount(ImageUtils::filledSize(reader)) > ImageUtils::pixelLimit);
}

QPixmap RasterImage::getPixmap(const QSize& size) const
{
    if (size.width() < 1 || size.height() < 1 || isTooLarge())
        return QPixmap();
    if (m_cache.isNull()) {
        QPixmap pixmap = ImageUtils::loadPixmap(filePath(), size);
        if (pixmap.size() == defaultSize())
            m_cache = pixmap;
        return pixmap;
    }
    if (m_cache.width() == size.width())
        return m_cache;
    // Shrinking is worth the smooth filter; enlarging shows the pixels.
    const Qt::TransformationMode mode =
        m_cache.width() > size.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
    return m_cache.scaled(size, Qt::KeepAspectRatio, mode);
}

}
