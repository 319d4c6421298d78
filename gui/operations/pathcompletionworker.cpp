/*
 * Turns a typed folder text into a listing, on the thread the object lives in. The text is parsed
 * to a folder, the folder's change stamp is compared with the one the caller knows, and only a
 * difference or an empty stamp leads to reading the children. Each finished call of list() emits
 * exactly one answer, either listed() or unchanged(), with the caller's id, so that a waiting
 * request can be closed.
 */
#include "gui/operations/pathcompletionworker.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/archivepaths.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include <QDateTime>
#include <QSet>

#include <sys/stat.h>

namespace OB {

namespace {

// A change within the clock's last ticks may leave the time as it was: such
// a fresh time tells nothing yet.
constexpr qint64 freshSeconds = 1;

QString statusStamp(const QString& path, bool withSize)
{
    // stat() follows symbolic links, so a linked folder is judged by its target. With the clock at
    // 1000, a time of 999 or later gives no stamp, while 998 s and 5 ns gives "998.5", or
    // "998.5:2048" for a file of 2048 bytes.
    struct stat st;
    if (::stat(FileNameCodec::encode(path).constData(), &st) != 0
        || st.st_mtim.tv_sec >= QDateTime::currentSecsSinceEpoch() - freshSeconds)
        return QString();
    QString stamp = QStringLiteral("%1.%2").arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    if (withSize)
        stamp += QLatin1Char(':') + QString::number(st.st_size);
    return stamp;
}

}

QString PathCompletionWorker::changeStamp(const Path& folder, const QString& folderText)
{
    if (!folder.isArchived())
        return statusStamp(folder.toString(), false);
    const PathInfo archiveFile = ArchivePaths::getArchiveFileForArchivedItem(folderText);
    return archiveFile.path.isNull() ? QString() : statusStamp(archiveFile.path.toString(), true);
}

void PathCompletionWorker::list(int id, const QString& folderText, const QString& knownStamp)
{
    ArchiverCallback callback;
    const ParseResult parsed = PathParser::parsePath(folderText, &callback);
    const Path folder = parsed.pathInfo.path;
    if (!parsed.result.isOk() || folder.isNull() || !folder.isDir()) {
        emit listed(id, folderText, Path(), PathInfos(), QString());
        return;
    }
    // Taken before the children are read: a change during the reading then leaves an older stamp
    // with the caller, and the next check sees the difference.
    const QString stamp = changeStamp(folder, folderText);
    // An empty stamp proves nothing, so it never counts as unchanged, even when the known one is
    // empty too.
    if (!stamp.isEmpty() && stamp == knownStamp) {
        emit unchanged(id, folderText);
        return;
    }
    PathInfos children;
    if (!folder.isArchived()) {
        children = FileSystem::getChildPathInfos(folder);
    } else {
        const PathInfo archiveFile = ArchivePaths::getArchiveFileForArchivedItem(folderText);
        const CachedArchive archive = archiveFile.path.isNull()
            ? CachedArchive()
            : CoreObjects::archiveManager()->getOrLoadArchive(archiveFile.path, &callback);
        if (archive.isValid())
            children = archive.getChildPathInfos(folder, false);
    }
    // Only what completion may offer: folders, programs and archives (of any
    // format; which are enabled is asked at each key). A big folder of files
    // hands over its folders alone.
    const QStringList& archives = CorePreferences::allArchiveExtensions();
    const QSet<QString> archiveExtensions(archives.cbegin(), archives.cend());
    // A child goes only when all three tests fail. The extension is lowered first, so "A.ZIP" is
    // looked up as "zip".
    children.removeIf([&archiveExtensions](const PathInfo& info) {
        return !info.path.isDir() && !info.isExecutable()
            && !archiveExtensions.contains(info.path.fileExtension().toLower());
    });
    emit listed(id, folderText, folder, children, stamp);
}

}
