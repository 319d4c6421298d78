#pragma once

#include "core/paths/path.h"

#include <QPixmap>
#include <QSize>

namespace OB {

// Reading images at the size they are wanted.
class ImageUtils
{
public:
    ImageUtils() = delete;

    // A preview of an image or PDF file (also inside an archive) that fits the
    // size in device pixels and carries the ratio; null when the file cannot be
    // read. Safe on worker threads.
    static QPixmap loadImagePreview(const Path& path, const QSize& size, double devicePixelRatio);
};

}
