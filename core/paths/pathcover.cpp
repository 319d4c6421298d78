#include "core/paths/pathcover.h"

#include <algorithm>

namespace OB {

PathCover::PathCover(const Paths& paths)
{
    m_byName.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_byName[paths.at(i).name()].append({paths.at(i), i});
        m_hasFolders = m_hasFolders || paths.at(i).isDir();
    }
}

bool PathCover::covers(const Path& path) const
{
    for (Path at = path; !at.isNull(); at = at.parent()) {
        const auto found = m_byName.constFind(at.name());
        if (found != m_byName.constEnd()) {
            for (const auto& [candidate, position] : *found) {
                if (candidate == at)
                    return true;
            }
        }
        if (!m_hasFolders)
            return false;
    }
    return false;
}

QList<qsizetype> PathCover::coveringPaths(const Path& path) const
{
    QList<qsizetype> positions;
    for (Path at = path; !at.isNull(); at = at.parent()) {
        const auto found = m_byName.constFind(at.name());
        if (found != m_byName.constEnd()) {
            for (const auto& [candidate, position] : *found) {
                if (candidate == at)
                    positions.append(position);
            }
        }
        if (!m_hasFolders)
            break;
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

}
