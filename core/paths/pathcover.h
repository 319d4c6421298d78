#pragma once

#include "core/paths/path.h"

#include <QHash>
#include <QList>
#include <QString>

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

private:
    // The paths of each name.
    QHash<QString, QList<Path>> m_byName;
    bool m_hasFolders = false;
};

}
