/*
 * Keeps one record per archive file, from which later lookups and stamp comparisons are answered;
 * an archive without a record passes the comparison.
 */
#include "core/tasks/plannedarchives.h"

namespace OB {

void PlannedArchives::note(const CachedArchive& listing)
{
    if (listing.isNull() || !listing.isValid() || m_archives.contains(listing.archiveFile()))
        return;
    // Inserting into a QHash replaces an existing entry, so the contains() test above is what
    // preserves the first listing.
    m_archives.insert(listing.archiveFile(), Planned{listing, listing.version()});
}

CachedArchive PlannedArchives::listing(const Path& archiveFile) const
{
    return m_archives.value(archiveFile).listing;
}

bool PlannedArchives::holds(const Path& archiveFile, const FileSystem::Stamp& now) const
{
    const auto planned = m_archives.constFind(archiveFile);
    return planned == m_archives.cend() || planned->version == now;
}

void PlannedArchives::changed(const Path& archiveFile, const FileSystem::Stamp& made)
{
    const auto planned = m_archives.find(archiveFile);
    if (planned != m_archives.end())
        planned->version = made;
}

}
