/*
 * Builds an index of the listed paths by name once, then answers each query by walking from the
 * path up through its parents, so a listed folder answers for everything below it.
 */
#include "core/paths/pathcover.h"

namespace OB {

PathCover::PathCover(const Paths& paths)
{
    m_byName.reserve(paths.size());
    for (const Path& path : paths) {
        m_byName[path.name()].append(path);
        m_hasFolders = m_hasFolders || path.isDir();
    }
}

bool PathCover::covers(const Path& path) const
{
    for (Path at = path; !at.isNull(); at = at.parent()) {
        const auto found = m_byName.constFind(at.name());
        // Equal names in different folders share one entry, so the full path decides.
        if (found != m_byName.constEnd() && found->contains(at))
            return true;
        // With no folder in the list nothing can contain the path, so looking up the path itself
        // was enough.
        if (!m_hasFolders)
            return false;
    }
    return false;
}

}
