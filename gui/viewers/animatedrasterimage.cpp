#include "gui/viewers/animatedrasterimage.h"

#include "gui/viewers/imageutils.h"
#include "gui/viewers/svgimage.h"

#include <QFile>

namespace OB {

AnimatedRasterImage::AnimatedRasterImage(const Path& path, QObject* parent)
    : BaseImage(path, parent)
{
    QFile file;
    if (ImageUtils::openForReading(path, file))
        m_data.setData(file.readAll());
    m_data.open(QIODevice::ReadOnly);
    m_movie.setDevice(&m_data);
    m_movie.jumpToFrame(0);
    setDefaultSize(m_movie.currentImage().size());
    m_movie.start();
    connect(&m_movie, &QMovie::frameChanged, this, &AnimatedRasterImage::refreshRequested);
}

QPixmap AnimatedRasterImage::getPixmap(const QSize& size) const
{
    if (size.width() < 1 || size.height() < 1 || size.width() > SvgImage::maximumSide
        || size.height() > SvgImage::maximumSide)
        return QPixmap();
    const QPixmap frame = m_movie.currentPixmap();
    if (frame.isNull())
        return frame;
    return frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}
