/*
 * Tests how a pixmap's size relates to a box and draws one centred in a rectangle.
 */
#include "core/paths/coreutils.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace OB {

// --- Pixmaps ---

bool CoreUtils::matchesBoundary(const QPixmap& pixmap, const QSize& box)
{
    // One side must fill the box and the other must fit: for 100x80, 100x60 passes and 100x90 does
    // not.
    return (pixmap.width() == box.width() && pixmap.height() <= box.height())
        || (pixmap.height() == box.height() && pixmap.width() <= box.width());
}

bool CoreUtils::atBoundaryOrBigger(const QPixmap& pixmap, const QSize& box)
{
    return pixmap.width() >= box.width() || pixmap.height() >= box.height();
}

void CoreUtils::paintCenteredPixmap(QPainter* painter, const QPixmap& pixmap, const QRect& rect)
{
    // Pixmap sizes count device pixels: 200 at ratio 2 takes up 100.
    const qreal ratio = pixmap.devicePixelRatio();
    const int x = rect.left() + int(std::lround((rect.width() - pixmap.width() / ratio) * 0.5));
    const int y = rect.top() + int(std::lround((rect.height() - pixmap.height() / ratio) * 0.5));
    painter->drawPixmap(QPoint(x, y), pixmap);
}

}
