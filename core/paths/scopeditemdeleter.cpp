/*
 * Deletes the held path on destruction; the path is read only then, so the last one set counts.
 */
#include "core/paths/scopeditemdeleter.h"

#include "core/paths/filesystem.h"

#include <QDebug>

namespace OB {

ScopedItemDeleter::ScopedItemDeleter(const Path& path)
    : m_path(path)
{
}

ScopedItemDeleter::~ScopedItemDeleter()
{
    if (!m_path.isNull() && !FileSystem::forceDeletePath(m_path.toString()))
        qWarning() << "failed to delete" << m_path.toString();
}

}
