#include "gui/viewers/animatedrasterimage.h"

#include "gui/foundation/imageutils.h"
#include "gui/viewers/svgimage.h"

#include <QElapsedTimer>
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
        if (ImageUtils::decodedBytes(reader) > ImageUtils::shownByteLimit) {
            setTooLarge(true);
            setDefaultSize(filled);
            return;
        }
    }
    m_data.seek(0);
    m_movie.setDevice(&m_data);
    m_movie.jumpToFrame(0);
    setDefaultSize(m_movie.currentImage().size());
    connect(&m_movie, &QMovie::frameChanged, this, &AnimatedRasterImage::refreshRequested);
    // Played here, frame by frame, at a bounded pace rather than by the
    // movie's own timer, which follows any pause the file gives.
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &AnimatedRasterImage::showNextFrame);
    m_loopsLeft = m_movie.loopCount();
    if (m_movie.frameCount() != 1 && m_movie.isValid())
        scheduleNextFrame(0);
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

void AnimatedRasterImage::showNextFrame()
{
    // The view draws the frame while the movie tells of it: the time counts
    // both.
    QElapsedTimer spent;
    spent.start();
    const int before = m_movie.currentFrameNumber();
    m_movie.jumpToNextFrame();
    if (m_movie.currentFrameNumber() == before || m_movie.currentFrameNumber() == 0) {
        if (m_loopsLeft == 0)
            return;
        if (m_loopsLeft > 0)
            --m_loopsLeft;
        if (!m_movie.jumpToFrame(0))
            return;
    }
    scheduleNextFrame(spent.elapsed());
}

void AnimatedRasterImage::scheduleNextFrame(qint64 spentMs)
{
    int delay = qMax(m_movie.nextFrameDelay(), shortestDelayMs);
    delay = int(qMin<qint64>(qMax<qint64>(delay, spentMs * costFactor), 60000));
    m_frameTimer.start(delay);
}

}
