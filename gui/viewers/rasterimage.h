#pragma once

#include "gui/viewers/baseimage.h"

namespace OB {

// A bitmap picture. The full-size pixmap is read once and kept, so zooming
// and panning never read the file again. A picture of more pixels than the
// limit is not read at all.
class RasterImage : public BaseImage
{
    Q_OBJECT

public:
    RasterImage(const Path& path, QObject* parent);

    QPixmap getPixmap(const QSize& size) const override;

private:
    mutable QPixmap m_cache;
};

}
