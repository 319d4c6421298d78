#pragma once

#include "core/paths/path.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace OB {

// Whether a path is one of a list of paths or lies inside one of its
// folders: one lookup for the path and one per folder above it, however many
// paths the list holds (removing thousands of rows from a long list). The
// paths are found by their names, whose hash reads one name, not the chain.
class PathCover
{
public:
    explicit PathCover(const Paths& paths);

    bool covers(const Path& path) const;
    // The positions in the list of the paths that cover the path, ascending.
    QList<qsizetype> coveringPaths(const Path& path) const;

private:
    // The paths of a name, each with its position in the list.
    QHash<QString, QList<std::pair<Path, qsizetype>>> m_byName;
    bool m_hasFolders = false;
};

}
