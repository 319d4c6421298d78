#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/result.h"
#include "core/tasks/archives/archiveitem.h"
#include "core/tasks/archives/cachedarchive.h"

namespace OB {

class ArchiveItemIndex;
class ArchiverCallback;

// Between flat archive records and the paths and path infos that the rest of
// the system works with, plus the two small archiver runs that need no task.
// Static functions without state; the runs block the calling thread until
// the archiver has ended.
class ArchiveUtils
{
public:
    ArchiveUtils() = delete;

    // --- Archiver runs; each blocks until the archiver has ended ---

    // Lists the archive (its file or its archive root) into a listing that
    // carries the outcome; a failed listing has no records. Single-stream
    // compressed files get the plain listing, all others the technical one.
    static CachedArchive loadArchive(Path path, ArchiverCallback* callback);
    // Adds the items to the archive file, named relative to the base folder.
    static Result compressItems(const Path& archive, const PathInfos& infos, const Path& baseDir,
                                ArchiverCallback* callback);
    // Extracts one archived file into the folder, below its folders inside the
    // archive ('docs/a.txt' lands at targetDir/docs/a.txt). Succeeds only when
    // a regular file landed there, not a link and nothing reached through one.
    static Result extractFile(const Path& item, const Path& targetDir, ArchiverCallback* callback);
    // What an extraction into `dir` left at `relative`, found without following
    // links: the item itself (`reached`), or else the first part on the way
    // that is no real folder; null when a part is missing.
    static PathInfo extractedItem(const Path& dir, const RelativePath& relative, bool& reached);

    // --- Folder structure of a record list ---
    // A folder that no record names but deeper records do (an implicit
    // folder) has size, time and mode 0. Without an index each call works one
    // out for its single answer; CachedArchive keeps one per listing.

    // The info of a file that has a record of its own, else null.
    static PathInfo getFilePathInfo(const Path& path, const ArchiveItems& items);
    // The info of an archived file, folder or the archive root, else null.
    // Folders never carry their record's time or mode.
    static PathInfo getPathInfo(const Path& path, const ArchiveItems& items);
    // The items directly in the folder, unsorted and with duplicates as the
    // records have them; with `withSelf` also the folder itself.
    static PathInfos getChildPathInfos(const Path& dir, const ArchiveItems& items, bool withSelf);
    // The records in the folder at any depth, its own record included.
    static ArchiveItems getDependentArchiveItems(const ArchiveItems& items, const Path& dir);

    // The same answers from an index of the same records, in time of the
    // answer instead of the archive.
    static PathInfo getFilePathInfo(const Path& path, const ArchiveItems& items, const ArchiveItemIndex& index);
    static PathInfo getPathInfo(const Path& path, const ArchiveItems& items, const ArchiveItemIndex& index);
    static PathInfos getChildPathInfos(const Path& dir, const ArchiveItems& items, const ArchiveItemIndex& index,
                                       bool withSelf);

    // --- Records of one item ---

    // The records sorted by path (records of one path in their order), for
    // recordsAt().
    static ArchiveItems sortedByPath(ArchiveItems items);
    // Of records sorted so, those of the item at `path` (its path inside the
    // archive, no '/' at the ends): its own, as a file or as a folder, then
    // every record below it. Two listings that give the same records for an
    // item hold the same item, as far as they tell.
    static ArchiveItems recordsAt(const ArchiveItems& sorted, const QString& path);

    // The mode bits of a record's attributes: from a ten-byte permission text
    // after the first blank ("D_ drwxr-xr-x"), else 0. Only a link gets a file
    // type; folders are told by their path.
    static quint16 modeFromAttributes(const QByteArray& attributes);
};

}
