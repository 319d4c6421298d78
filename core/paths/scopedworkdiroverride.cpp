#include "core/paths/scopedworkdiroverride.h"

#include <QDir>

namespace OB {

ScopedWorkDirOverride::ScopedWorkDirOverride(const QString& dir)
    : m_previousDir(QDir::currentPath())
{
    // A folder that cannot be entered leaves the working folder as it was.
    QDir::setCurrent(dir);
}

ScopedWorkDirOverride::~ScopedWorkDirOverride()
{
    QDir::setCurrent(m_previousDir);
}

}
