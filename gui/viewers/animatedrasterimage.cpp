#include "gui/viewers/animatedrasterimage.h"

#include "gui/foundation/imageutils.h"
#include "gui/viewers/svgimage.h"

#include <QFile>
#include <QImageReader>

namespace OB {

AnimatedRasterImage::AnimatedRasterImage(const Path& path, QObject* parent)
    : BaseImage(path, parent)
{
    QFile file;
    if (ImageUtils::openForReading(path, file))
        m_data.setData(file.readAll());
    m_data.open(QIODevice::ReadOnly);
    {
        // The movie would draw every frame on the whole declared screen.
        QImageReader reader(&m_data);
        const QSize filled = ImageUtils::filledSize(reader);
        if (ImageUtils::pixelCount(filled) > ImageUtils::pixelLimit) {
            setTooLarge(true);
            setDefaultSize(filled);
            return;
        }
    }
    m_data.seek(0);
    m_movie.setDevice(&m_data);
    m_movie.jumpToFrame(0);
    setDefaultSize(m_movie.currentImage().size());
    m_movie.start();
    connect(&m_movie, &QMovie::frameChanged, this, &AnimatedRasterImage::refreshRequested);
}

QPixmap AnimatedRasterImage::getPixmap(const QSize& size) const
{
    if (isTooLarge() || size.width() < 1 || size.height() < 1 || size.width() > SvgImage::maximumSide
        || size.height() > SvgImage::maximumSide)
        return QPixmap();
    const QPixmap frame = m_movie.currentPixmap();
    if (frame.isNull())
        return frame;
    return frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}
