/*
 * Keeps the path and draws a part by cutting it from the whole.
 */
#include "gui/viewers/baseimage.h"

namespace OB {

BaseImage::BaseImage(const Path& path, QObject* parent)
    : QObject(parent)
    , m_filePath(path)
{
}

QPixmap BaseImage::getPixmapPart(const QSize& wholeSize, const QRect& part) const
{
    return getPixmap(wholeSize).copy(part);
}

}
