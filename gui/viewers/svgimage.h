#pragma once

#include "gui/viewers/baseimage.h"

class QSvgRenderer;

namespace OB {

// A vector picture, rendered anew for each size asked for.
class SvgImage : public BaseImage
{
    Q_OBJECT

public:
    // Sides above this are refused: they would make one enormous pixmap.
    static constexpr int maximumSide = 10000;

    SvgImage(const Path& path, QObject* parent);

    QPixmap getPixmap(const QSize& size) const override;
    // Draws the part alone, so that no zoom makes a pixmap larger than it.
    QPixmap getPixmapPart(const QSize& wholeSize, const QRect& part) const override;

private:
    QSvgRenderer* m_renderer;
    mutable QPixmap m_cache;
};

}
