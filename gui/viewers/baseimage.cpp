#include "gui/viewers/baseimage.h"

namespace OB {

BaseImage::BaseImage(const Path& path, QObject* parent)
    : QObject(parent)
    , m_filePath(path)
{
}

}
