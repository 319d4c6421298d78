#include "core/paths/pathmapping.h"

namespace OB {

Path PathMapping::applyTo(const Path& path) const
{
    for (const Pair& pair : m_pairs) {
        const Path& from = pair.first;
        const Path& to = pair.second;
        // Items inside an archive follow their archive file.
        if (path.isArchived() && path.archiveFile() == from)
            return path.rebased(Path::archiveRoot(from), Path::archiveRoot(to));
        if (path.isChildOf(from)) {
            // An item inside an archive below the folder: the same item inside
            // the archive at its new place.
            if (path.isArchived() && !from.isArchived())
                return Path::archiveRoot(path.archiveFile().rebased(from, to)).child(path.relativeArchivePart());
            return path.rebased(from, to);
        }
        if (path == from)
            return path.renamed(to.name());
    }
    return Path();
}

}
