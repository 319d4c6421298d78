/*
 * Implements a listing value whose copies all point at one shared, constant data block. The public
 * constructors lead to a private one that fills the block once, or to a common null block.
 * Afterwards the accessors just read it, and the path queries pass its records, along with an
 * index built on first use, to ArchiveUtils. Staleness is judged by comparing the recorded size
 * and time with what the file system reports now.
 */
#include "core/tasks/archives/cachedarchive.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/tasks/archives/archiveitemindex.h"
#include "core/tasks/archives/archiveutils.h"

#include <mutex>

namespace OB {

namespace {

// Success, or a warning that comes with usable records.
bool isUsable(const Result& status)
{
    return status.isOk() || status.isWarning();
}

QPair<qint64, qint64> currentStats(const Path& path, const Result& status)
{
    // Going through the archive root first lets the path be either the archive file or its root;
    // both end at the same file.
    return isUsable(status) ? FileSystem::pathStats(Path::archiveRoot(path).archiveFile().toString())
                            : QPair<qint64, qint64>(0, 0);
}

FileSystem::Stamp currentVersion(const Path& path, const Result& status)
{
    return isUsable(status) ? FileSystem::stamp(Path::archiveRoot(path).archiveFile().toString(), true)
                            : FileSystem::Stamp();
}

}

struct CachedArchive::Data
{
    Path root;
    ArchiveItems items;
    // A block that no listing has filled counts as unusable, so isValid() is false for the null
    // entry.
    Result status{Result::UnknownError};
    qint64 size = 0;
    qint64 timestamp = 0;
    FileSystem::Stamp version;

    // Worked out by the first query on any copy; it points into `items`.
    mutable std::once_flag indexOnce;
    mutable std::unique_ptr<ArchiveItemIndex> index;

    // Queries may come from several threads through different copies: call_once lets one of them
    // build the index while the others wait. The index stays correct because `items` neither moves
    // nor changes once the block is shared.
    const ArchiveItemIndex& itemIndex() const
    {
        std::call_once(indexOnce, [this] { index = std::make_unique<ArchiveItemIndex>(items); });
        return *index;
    }
};

CachedArchive::CachedArchive()
{
    // Null entries are made often (empty slots, failed look-ups): they share one.
    static const std::shared_ptr<const Data> nullData = std::make_shared<Data>();
    // The static holds a reference of its own, so isShared() is true for a default-constructed
    // entry.
    m_data = nullData;
}

CachedArchive::CachedArchive(const Path& path, const ArchiveItems& items, Result status)
    : CachedArchive(path, items, status, currentStats(path, status), currentVersion(path, status))
{
}

CachedArchive::CachedArchive(const Path& path, const ArchiveItems& items, Result status, qint64 fileSize,
                             qint64 timestamp, const FileSystem::Stamp& version)
    : CachedArchive(path, items, status, {fileSize, timestamp}, version)
{
}

CachedArchive::CachedArchive(const Path& path, const ArchiveItems& items, Result status,
                             QPair<qint64, qint64> stats, const FileSystem::Stamp& version)
{
    auto data = std::make_shared<Data>();
    data->root = Path::archiveRoot(path);
    data->items = items;
    data->status = status;
    // A failed listing is out of date at once, so the next request lists again.
    if (isUsable(status)) {
        data->size = stats.first;
        data->timestamp = stats.second;
        data->version = version;
    }
    // From here on the block is const for each copy; only the mutable index is still to be filled
    // in.
    m_data = std::move(data);
}

bool CachedArchive::isNull() const
{
    return m_data->root.isNull();
}

const ArchiveItems& CachedArchive::archiveItems() const
{
    return m_data->items;
}

Path CachedArchive::archiveRoot() const
{
    return m_data->root;
}

Path CachedArchive::archiveFile() const
{
    return m_data->root.archiveFile();
}

Result CachedArchive::status() const
{
    return m_data->status;
}

bool CachedArchive::isValid() const
{
    return isUsable(m_data->status);
}

qint64 CachedArchive::fileSize() const
{
    return m_data->size;
}

qint64 CachedArchive::timestamp() const
{
    return m_data->timestamp;
}

const FileSystem::Stamp& CachedArchive::version() const
{
    return m_data->version;
}

bool CachedArchive::needsRefresh() const
{
    // The stamp takes no part here. An unusable listing recorded 0 and 0, so a file of 500 bytes
    // already differs by its size.
    const auto [size, timestamp] = FileSystem::pathStats(archiveFile().toString());
    return size != m_data->size || timestamp != m_data->timestamp;
}

PathInfo CachedArchive::getFilePathInfo(const Path& path) const
{
    return ArchiveUtils::getFilePathInfo(path, m_data->items, m_data->itemIndex());
}

PathInfo CachedArchive::getPathInfo(const Path& path) const
{
    return ArchiveUtils::getPathInfo(path, m_data->items, m_data->itemIndex());
}

PathInfos CachedArchive::getChildPathInfos(const Path& dir, bool withSelf) const
{
    return ArchiveUtils::getChildPathInfos(dir, m_data->items, m_data->itemIndex(), withSelf);
}

PathInfo CachedArchive::getPathInfoFromStr(const QString& text) const
{
    const QString rootText = m_data->root.asString();
    // This check must come before sliced(), which needs a start within the text. With a root text
    // of 12 characters, a text of 20 leaves its last 8 as the path inside.
    if (isNull() || !PathUtils::pathContainedInDirPathStr(text, rootText))
        return PathInfo();
    return getPathInfo(m_data->root.child(RelativePath(text.sliced(rootText.size()))));
}

}
