#pragma once

#include "gui/viewers/baseimage.h"

namespace OB {

// A bitmap picture, decoded once and kept: at its own size, or, when that is
// larger than the largest screen, first at the size that fills that screen,
// so that fitting it into a window of any size never decodes the file again.
// Only a request for more than the kept picture has (a zoom past it) decodes
// the file once more, at its own size. A picture whose decoding would hold
// more than the shown limit is not read at all.
class RasterImage : public BaseImage
{
    Q_OBJECT

public:
    RasterImage(const Path& path, QObject* parent);

    QPixmap getPixmap(const QSize& size) const override;

private:
    // The size to decode at for a request of `size`.
    QSize decodeSize(const QSize& size) const;

    mutable QPixmap m_cache;
    // The widest decode that failed: not tried again.
    mutable int m_failedWidth = 0;
};

}
