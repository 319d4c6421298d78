/*
 * Loads an SVG file into a renderer once, then draws it over a transparency grid, either whole or
 * as a cut-out of a larger size. Only the whole picture is cached.
 */
#include "gui/viewers/svgimage.h"

#include "gui/foundation/imageutils.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace OB {

SvgImage::SvgImage(const Path& path, QObject* parent)
    : BaseImage(path, parent)
    , m_renderer(new QSvgRenderer(this))
{
    QFile file;
    if (ImageUtils::openForReading(path, file))
        m_renderer->load(file.readAll());
    if (m_renderer->isValid())
        setDefaultSize(m_renderer->defaultSize());
    setScalable(true);
}

QPixmap SvgImage::getPixmap(const QSize& size) const
{
    if (size.width() < 1 || size.height() < 1 || size.width() > maximumSide || size.height() > maximumSide)
        return QPixmap();
    if (!m_renderer->isValid())
        return QPixmap();
    if (m_cache.size() != size) {
        // The proportions are kept: a picture of 100 x 50 asked for at 200 x 200 is drawn at 200 x
        // 100. A very thin one can round to an empty size: 1000 x 1 in 100 x 100 gives a height of
        // 0.
        const QSize drawn = m_renderer->defaultSize().scaled(size, Qt::KeepAspectRatio);
        if (drawn.isEmpty())
            return QPixmap();
        QImage image(drawn, QImage::Format_ARGB32);
        ImageUtils::drawTransparencyGrid(image);
        QPainter painter(&image);
        m_renderer->render(&painter);
        painter.end();
        m_cache = QPixmap::fromImage(image);
    }
    return m_cache;
}

QPixmap SvgImage::getPixmapPart(const QSize& wholeSize, const QRect& part) const
{
    const QRect drawn = part.intersected(QRect(QPoint(0, 0), wholeSize));
    if (!m_renderer->isValid() || drawn.isEmpty() || drawn.width() > maximumSide || drawn.height() > maximumSide)
        return QPixmap();
    QImage image(drawn.size(), QImage::Format_ARGB32);
    ImageUtils::drawTransparencyGrid(image);
    QPainter painter(&image);
    // Moves the part's corner to the image's origin: with a part at (300, 200), that point of the
    // whole picture lands on (0, 0).
    painter.translate(-drawn.topLeft());
    m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(wholeSize)));
    painter.end();
    return QPixmap::fromImage(image);
}

}
