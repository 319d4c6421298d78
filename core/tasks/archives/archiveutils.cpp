/*
 * Runs the archiver for listing, packing and single-file extraction, and answers path questions
 * from the records it listed. Paths inside an archive are turned into their relative text, which
 * ArchiveItemIndex maps to record numbers or folders; createPathInfo() then makes the result. An
 * index must come from the same record list that is passed with it, because its numbers are used
 * directly as positions in that list. Folders without a record are made up with zero size, time
 * and mode. recordsAt() works without an index but needs a list ordered by sortedByPath().
 */
#include "core/tasks/archives/archiveutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archiveitemindex.h"
#include "core/tasks/archives/sevenziparchiver.h"

#include <QCoreApplication>

#include <algorithm>

namespace OB {

namespace {

// A record as the child `name` of `parent`.
PathInfo createPathInfo(const Path& parent, const QString& name, const ArchiveItem& item)
{
    // The record's trailing separator decides whether the child path is a folder.
    return PathInfo(parent.child(name, item.path.endsWith(Path::separator())), item.size, item.getTimestamp(),
                    ArchiveUtils::modeFromAttributes(item.attributes));
}

PathInfo implicitFolderInfo(const Path& dir)
{
    return PathInfo(dir, 0, 0, 0);
}

// Single-stream compressed files, whose technical listing names no items.
bool usesPlainListing(const Path& archiveFile)
{
    // Kept in lower case, because the extension is lowered before the comparison.
    static const QStringList extensions{QStringLiteral("xz"), QStringLiteral("gz"), QStringLiteral("txz"),
        QStringLiteral("bz2"), QStringLiteral("tbz2"), QStringLiteral("gzip"), QStringLiteral("bzip2"),
        QStringLiteral("tbzip2"), QStringLiteral("tbz"), QStringLiteral("lzma"), QStringLiteral("z"),
        QStringLiteral("taz"), QStringLiteral("tpz")};
    return extensions.contains(archiveFile.fileExtension().toLower());
}

// Names inside an archive that could lead out of the folder they are extracted to.
bool isSafeRelativePath(const RelativePath& relative)
{
    // Checked on the split parts, so a part that itself contains a separator is refused as well;
    // it would name more than one level.
    if (relative.isNull())
        return false;
    for (const QString& part : relative.parts()) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(Path::separator()))
            return false;
    }
    return true;
}

Result extractionRefused(const Path& file)
{
    return Result(Result::ArchiverFailed,
                  QCoreApplication::translate("QObject", "The extracted item is not a regular file.\n\nFile: %1")
                      .arg(FileNameCodec::displayText(file.toFormattedPath())));
}

// Where a child's name starts in a record's path below the folder of text R.
qsizetype childNameStart(const QString& dirText)
{
    // One more than the folder's text, to step over the separator: below "docs" the name in
    // "docs/a.txt" starts at 5. Root records have nothing before the name.
    return dirText.isEmpty() ? 0 : dirText.size() + 1;
}

}

// --- Archiver runs ---

CachedArchive ArchiveUtils::loadArchive(Path path, ArchiverCallback* callback)
{
    // Brought back to the archive file first, since size, time and version are read from that file
    // and the archiver opens it.
    if (path.isArchiveRoot())
        path = path.archiveFile();
    // An archive stored inside another one is no file that the archiver can
    // open; the path value cannot address its content either.
    if (path.isArchived())
        return CachedArchive(path, ArchiveItems(), Result(Result::InvalidArchive));

    // Taken before the run: a file changed while it is listed is listed again.
    const auto [size, timestamp] = FileSystem::pathStats(path.toString());
    const FileSystem::Stamp version = FileSystem::stamp(path.toString(), true);
    SevenZipArchiver archiver(callback);
    const ArchiveItems items =
        usesPlainListing(path) ? archiver.loadArchiveItemsSimple(path) : archiver.loadArchiveItems(path);
    // The status goes in with the items, so a failed listing is returned as an entry with its
    // error.
    return CachedArchive(path, items, archiver.status(), size, timestamp, version);
}

Result ArchiveUtils::compressItems(const Path& archive, const PathInfos& infos, const Path& baseDir,
                                   ArchiverCallback* callback)
{
    Paths paths;
    paths.reserve(infos.size());
    for (const PathInfo& info : infos)
        paths.append(info.path);
    SevenZipArchiver archiver(callback);
    // Looked up before the change begins, because it decides between updating an archive and
    // creating one.
    const bool exists = FileSystem::exists(archive.toString());
    ArchiveChange change(archiver, archive, exists ? ArchiveChange::Kind::Update : ArchiveChange::Kind::Create);
    // Its caller holds the user's input meanwhile: it never waits for a task.
    change.setWaits(false);
    // The order is fixed: nothing is compressed unless begin() succeeds, and commit() is reached
    // only after a successful compression.
    if (change.begin() && archiver.compressItems(archive, paths, baseDir, CompressOptions()))
        change.commit();
    return archiver.status();
}

Result ArchiveUtils::extractFile(const Path& item, const Path& targetDir, ArchiverCallback* callback)
{
    const RelativePath relative = item.relativeArchivePart();
    // Checked before the archiver starts, so a refused name writes nothing to the target folder.
    if (!item.isArchived() || !isSafeRelativePath(relative))
        return Result(Result::InvalidArchive);

    SevenZipArchiver archiver(callback);
    if (!archiver.extractItems(item.archiveFile(), Paths{item}, targetDir))
        return archiver.status();
    // Asked before the disk is looked at, so that a left-out link is reported as such and not as a
    // missing file.
    if (archiver.leftOutAny())
        return archiver.refusedLinksStatus();

    // Every folder on the way must be a real folder and the item a regular
    // file, so that whoever opens it reads what the archive holds and nothing
    // that a link in the archive points to.
    bool reached = false;
    const PathInfo info = extractedItem(targetDir, relative, reached);
    if (info.isNull())
        return Result(Result::PathDoesNotExist);
    // 0x8000 is the type of a regular file in a Unix mode. A folder, a link or another special
    // file in the item's place is refused, as is a walk that stopped early.
    if (!reached || (info.mode & 0xF000) != 0x8000) {
        // Only a link is removed again; other refused items stay where they were extracted.
        if (info.isSymLink())
            FileSystem::removeFile(info.path);
        return extractionRefused(info.path);
    }
    return archiver.status();
}

PathInfo ArchiveUtils::extractedItem(const Path& dir, const RelativePath& relative, bool& reached)
{
    // Tells the two meanings of a returned info apart: true for the item itself, false for the
    // place where the walk stopped. For "a/b/c.txt" with "b" being a link, the info of "b" comes
    // back with false.
    reached = false;
    Path current = dir;
    const QStringList& parts = relative.parts();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool isLast = i == parts.size() - 1;
        // The parts before the last are addressed as folders, the last one as a file.
        current = current.child(parts.at(i), !isLast);
        const PathInfo info = FileSystem::getPathInfo(current);
        // Stops at the first part that is missing or not a folder (type 0x4000), so the walk does
        // not go on through a link.
        if (info.isNull() || isLast || (info.mode & 0xF000) != 0x4000) {
            reached = isLast && !info.isNull();
            return info;
        }
    }
    return PathInfo();
}

// --- Folder structure of a record list ---

PathInfo ArchiveUtils::getFilePathInfo(const Path& path, const ArchiveItems& items)
{
    // The overloads without an index build one for a single call, at the cost of a pass over the
    // records. Callers with several questions about one list should keep an index and use the
    // other overloads.
    return getFilePathInfo(path, items, ArchiveItemIndex(items));
}

PathInfo ArchiveUtils::getPathInfo(const Path& path, const ArchiveItems& items)
{
    return getPathInfo(path, items, ArchiveItemIndex(items));
}

PathInfos ArchiveUtils::getChildPathInfos(const Path& dir, const ArchiveItems& items, bool withSelf)
{
    return getChildPathInfos(dir, items, ArchiveItemIndex(items), withSelf);
}

ArchiveItems ArchiveUtils::getDependentArchiveItems(const ArchiveItems& items, const Path& dir)
{
    if (!dir.isArchived())
        return ArchiveItems();
    if (dir.isArchiveRoot())
        return items;
    // Taken as a folder whatever its flag, so that "docs" never picks up "docsextra".
    const QString prefix = dir.relativeArchivePart().toString() + Path::separator();
    // The folder's own record "docs/" begins with the prefix and is included, while a file record
    // "docs" is not.
    ArchiveItems result;
    for (const ArchiveItem& item : items) {
        if (item.path.startsWith(prefix))
            result.append(item);
    }
    return result;
}

// --- Folder structure from an index ---

PathInfo ArchiveUtils::getFilePathInfo(const Path& path, const ArchiveItems& items, const ArchiveItemIndex& index)
{
    if (!path.isArchived() || path.isArchiveRoot())
        return PathInfo();
    // Takes the first record with exactly this text; a folder known only through deeper records
    // gives the null info.
    const int record = index.firstRecord(path.relativeArchivePart().toString());
    return record < 0 ? PathInfo() : createPathInfo(path.parent(), path.name(), items.at(record));
}

PathInfo ArchiveUtils::getPathInfo(const Path& path, const ArchiveItems& items, const ArchiveItemIndex& index)
{
    if (!path.isArchived())
        return PathInfo();
    if (path.isArchiveRoot())
        return PathInfo(path, 0, 0, 0);
    const QString text = path.relativeArchivePart().toString();
    // A record with exactly this text is preferred to a folder of the same name, which is asked
    // for only when there is none.
    const int record = index.firstRecord(text);
    if (record >= 0)
        return createPathInfo(path.parent(), path.name(), items.at(record));
    if (index.folder(text))
        return implicitFolderInfo(path.parent().childDir(path.name()));
    return PathInfo();
}

PathInfos ArchiveUtils::getChildPathInfos(const Path& dir, const ArchiveItems& items, const ArchiveItemIndex& index,
                                          bool withSelf)
{
    PathInfos result;
    if (!dir.isArchived())
        return result;
    const bool isRoot = dir.isArchiveRoot();
    const QString text = dir.relativeArchivePart().toString();
    // The root has no key in the index and must be fetched separately.
    const ArchiveItemIndex::Folder* folder = isRoot ? &index.rootFolder() : index.folder(text);
    if (!folder)
        return result;

    bool selfAdded = false;
    // No record describes the root itself, so its info is made up and placed first.
    if (withSelf && isRoot) {
        result.append(implicitFolderInfo(dir));
        selfAdded = true;
    }
    // The extra place is for a folder info that may be added at the very end.
    result.reserve(result.size() + folder->entries.size() + folder->implicitNames.size() + 1);
    const qsizetype start = childNameStart(text);
    for (const ArchiveItemIndex::Entry& entry : folder->entries) {
        const ArchiveItem& item = items.at(entry.record);
        // The folder's own record is named through the parent, as its path holds no child name to
        // cut out. It is passed over unless the caller wants the folder itself.
        if (entry.isSelf) {
            if (withSelf) {
                result.append(createPathInfo(dir.parent(), dir.name(), item));
                selfAdded = true;
            }
            continue;
        }
        // The end leaves out the folder mark: "docs/sub/" listed in "docs" is cut from 5 to 8,
        // which gives "sub".
        const qsizetype end = item.path.endsWith(Path::separator()) ? item.path.size() - 1 : item.path.size();
        result.append(createPathInfo(dir, item.path.sliced(start, end - start), item));
    }
    for (const QStringView name : folder->implicitNames)
        result.append(implicitFolderInfo(dir.childDir(name.toString())));
    // Reached by folders that only deeper records name; their own info is made up and comes last.
    if (withSelf && !selfAdded && !result.isEmpty())
        result.append(implicitFolderInfo(dir));
    return result;
}

// --- Records as path infos ---

quint16 ArchiveUtils::modeFromAttributes(const QByteArray& attributes)
{
    // The Unix part must be exactly ten characters after the first blank. "D_ drwxr-xr-x" has its
    // blank at 2 and 13 - 2 - 1 = 10 characters follow; the plain listing's "D...." has no blank
    // and gives 0.
    const qsizetype blank = attributes.indexOf(' ');
    if (blank < 0 || attributes.size() - blank - 1 != 10)
        return 0;
    const char* permissions = attributes.constData() + blank + 1;
    // Of the file types only a link is recorded; a folder or a regular file keeps type 0.
    quint16 mode = permissions[0] == 'l' ? 0xA000 : 0;
    static constexpr char letters[] = "rwxrwxrwx";
    // The nine letters map to the bits from 0x100 down to 0x001, so "rwxr-xr-x" gives 0x1ED and
    // "lrwxrwxrwx" gives 0xA1FF in total. A letter other than the expected one leaves its bit
    // clear.
    for (int i = 0; i < 9; ++i) {
        if (permissions[i + 1] == letters[i])
            mode |= quint16(0x100 >> i);
    }
    return mode;
}

ArchiveItems ArchiveUtils::sortedByPath(ArchiveItems items)
{
    // A stable sort keeps records with the same path in their listed order.
    std::stable_sort(items.begin(), items.end(),
                     [](const ArchiveItem& a, const ArchiveItem& b) { return a.path < b.path; });
    return items;
}

ArchiveItems ArchiveUtils::recordsAt(const ArchiveItems& sorted, const QString& path)
{
    ArchiveItems records;
    if (path.isEmpty())
        return records;
    // Binary search for the first record not before the text. It relies on the order made by
    // sortedByPath(), with the same comparison.
    const auto from = [&sorted](const QString& text) {
        return std::lower_bound(sorted.cbegin(), sorted.cend(), text,
                                [](const ArchiveItem& item, const QString& key) { return item.path < key; });
    };
    // The file's records, then the folder's own and, sorted after it, all below it.
    for (auto it = from(path); it != sorted.cend() && it->path == path; ++it)
        records.append(*it);
    // A second search is needed because other names can sort between the two: "docs-old" comes
    // after "docs" but before "docs/", as '-' is lower than '/'.
    const QString folder = path + Path::separator();
    // Paths with a common beginning stand together in the sorted list, so the first one without it
    // ends the run.
    for (auto it = from(folder); it != sorted.cend() && it->path.startsWith(folder); ++it)
        records.append(*it);
    return records;
}

}
