#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/result.h"
#include "core/tasks/archives/archiveitem.h"

#include <QMetaType>
#include <QPair>

#include <memory>

namespace OB {

// One listing of an archive: its records in the archiver's order, the outcome
// of the listing and the size and time the archive file had then. A value:
// copies share everything, also the folder structure that the first query
// works out, so a copy is cheap and may go to any thread.
class CachedArchive
{
public:
    // The null entry: no root, no records, "Unknown error.".
    CachedArchive();
    // The path is the archive file or its archive root. The file's size and
    // time are read when the listing is usable, else both stay 0 so that the
    // entry is out of date at once.
    CachedArchive(const Path& path, const ArchiveItems& items, Result status);
    // With the size and time the file had before it was listed, so that a
    // change made while the archiver ran makes the entry out of date, and
    // its stamp then (links followed), the version listed.
    CachedArchive(const Path& path, const ArchiveItems& items, Result status, qint64 fileSize, qint64 timestamp,
                  const FileSystem::Stamp& version = FileSystem::Stamp());

    bool isNull() const;
    // Whether another copy shares this listing.
    bool isShared() const { return m_data.use_count() > 1; }
    const ArchiveItems& archiveItems() const;
    Path archiveRoot() const;
    Path archiveFile() const;
    Result status() const;
    // The records can be used: success, or a warning that comes with them.
    bool isValid() const;
    qint64 fileSize() const;
    qint64 timestamp() const;
    // The archive file's stamp (links followed) from before it was listed:
    // what a plan made from this listing holds for. Null for a listing that
    // cannot be used.
    const FileSystem::Stamp& version() const;
    // The archive file's size or time differs from the recorded ones (also
    // when it is gone). One status call, no archiver run.
    bool needsRefresh() const;

    PathInfo getFilePathInfo(const Path& path) const;
    PathInfo getPathInfo(const Path& path) const;
    PathInfos getChildPathInfos(const Path& dir, bool withSelf) const;
    // An item given as the archive root's text followed by its path inside.
    PathInfo getPathInfoFromStr(const QString& text) const;

private:
    struct Data;

    CachedArchive(const Path& path, const ArchiveItems& items, Result status, QPair<qint64, qint64> stats,
                  const FileSystem::Stamp& version);

    std::shared_ptr<const Data> m_data;
};

}

Q_DECLARE_METATYPE(OB::CachedArchive)
