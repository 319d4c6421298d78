// Moving items to the desktop's trash, as the freedesktop.org trash format
// lays it out: a "files" folder with the items and an "info" folder with one
// ".trashinfo" file per item that names where it came from and when.

#include "core/paths/filesystem.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/pathutils.h"

#include <QDateTime>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB {

namespace {

// Names after the first: "name.2", "name.3" and so on.
constexpr int maxNameAttempts = 10000;

const QByteArray infoSuffix = QByteArrayLiteral(".trashinfo");

QString text(const QByteArray& path)
{
    return FileNameCodec::displayText(FileNameCodec::decode(path));
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folders a trashing made, taken back when it fails.
struct MadeFolders
{
    QList<QByteArray> folders;

    void undo()
    {
        for (qsizetype i = folders.size() - 1; i >= 0; --i)
            ::rmdir(folders.at(i).constData());
        folders.clear();
    }
};

// Makes the folder and its missing parents, private to the user (0700, the
// mode of the XDG rules and the trash format). True when a folder (links
// followed, as the user's own home may hold them) is there afterwards.
bool makePrivateFolders(const QByteArray& path, MadeFolders& made, int& error)
{
    if (::mkdir(path.constData(), 0700) == 0) {
        made.folders.append(path);
        return true;
    }
    if (errno == EEXIST) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        error = ENOTDIR;
        return false;
    }
    if (errno != ENOENT || path == "/") {
        error = errno;
        return false;
    }
    if (!makePrivateFolders(parentOf(path), made, error))
        return false;
    if (::mkdir(path.constData(), 0700) == 0) {
        made.folders.append(path);
        return true;
    }
    error = errno;
    return false;
}

// The device of the nearest folder of the path that exists.
bool nearestDevice(QByteArray path, dev_t& device)
{
    struct stat st;
    while (::stat(path.constData(), &st) != 0) {
        if (path == "/")
            return false;
        path = parentOf(path);
    }
    device = st.st_dev;
    return true;
}

// The mount point that holds the folder: the folder itself or the nearest
// one above it that a volume, or a view of one (a bind mount), is mounted on.
// A rename never crosses it, even within one volume.
QByteArray mountRoot(QByteArray folder)
{
    while (folder != "/" && !FileSystem::isMountPointAt(AT_FDCWD, folder))
        folder = parentOf(folder);
    return folder;
}

// A folder of the user's that is no link: what a trash folder on a shared
// volume must be.
bool isOwnFolder(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The trash of a volume other than the home folder's: "$top/.Trash/$uid"
// when the administrator prepared a sticky ".Trash", else "$top/.Trash-$uid".
bool volumeTrash(const QByteArray& top, MadeFolders& made, QByteArray& trash, int& error)
{
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    struct stat shared;
    const QByteArray sharedPath = base + "/.Trash";
    if (::lstat(sharedPath.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        trash = sharedPath + '/' + uid;
        if (::mkdir(trash.constData(), 0700) == 0)
            made.folders.append(trash);
        if (isOwnFolder(trash))
            return true;
    }
    trash = base + "/.Trash-" + uid;
    if (::mkdir(trash.constData(), 0700) == 0)
        made.folders.append(trash);
    else if (errno != EEXIST)
        error = errno;
    if (isOwnFolder(trash))
        return true;
    if (error == 0)
        error = EACCES;
    return false;
}

// Why the item at `source` or its own folder refuses to let it go, for a move
// that failed with `error`; empty when neither is at fault. A folder that may
// not be written, or a sticky one whose item is someone else's; or the item, a
// folder that may not be written itself, whose ".." a move to another folder
// changes.
QString folderRefusal(const QByteArray& source, const struct stat& item, int error)
{
    if (error != EACCES && error != EPERM)
        return QString();
    const QByteArray folder = parentOf(source);
    struct stat st;
    const bool sticky = ::stat(folder.constData(), &st) == 0 && (st.st_mode & S_ISVTX) && st.st_uid != ::getuid()
                        && item.st_uid != ::getuid();
    if (!sticky && ::access(folder.constData(), W_OK | X_OK) == 0) {
        if (S_ISDIR(item.st_mode) && ::access(source.constData(), W_OK) != 0)
            return QObject::tr("The folder \"%1\" cannot be moved, as it may not be changed: %2.")
                .arg(text(source), qt_error_string(error));
        return QString();
    }
    return QObject::tr("The item cannot be taken out of its folder \"%1\", which may not be changed: %2.")
        .arg(text(folder), qt_error_string(error));
}

QByteArray trashInfo(const QByteArray& originalPath)
{
    return "[Trash Info]\nPath=" + originalPath.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}

bool FileSystem::moveToTrash(const Path& item, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QByteArray source = FileNameCodec::encode(item.toString());
    struct stat itemStatus;
    if (!source.startsWith('/') || ::lstat(source.constData(), &itemStatus) != 0)
        return fail(QObject::tr("The item cannot be read: %1.").arg(qt_error_string(errno)));
    // The system does not rename a mount point, and a folder renamed with a
    // mount inside would carry the other volume into the trash, to be
    // emptied with it.
    const QString mounted = FileSystem::mountedVolumeReason(item.toString());
    if (!mounted.isEmpty())
        return fail(mounted);

    const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    MadeFolders made;
    int error = 0;
    QByteArray trash;
    // The trash format names a home-trash item by its absolute path, one of
    // another volume by its path below that volume's top.
    QByteArray original = source;
    const QByteArray home = FileNameCodec::encode(PathUtils::dataHome());
    dev_t homeDevice = 0;
    if (home.isEmpty() || !nearestDevice(home, homeDevice))
        return fail(QObject::tr("No home folder is known for the trash."));
    if (itemStatus.st_dev == homeDevice) {
        trash = home + "/Trash";
        if (!makePrivateFolders(trash, made, error)) {
            made.undo();
            return fail(QObject::tr("The trash folder \"%1\" cannot be made: %2.").arg(text(trash), qt_error_string(error)));
        }
    } else {
        // Found from where the item really is: a link on the way may lead
        // anywhere in that volume, and a trash below it would be none.
        QByteArray folder = FileNameCodec::encode(FileSystem::resolvedPath(FileNameCodec::decode(parentOf(source))));
        if (folder.isEmpty())
            folder = parentOf(source);
        const QByteArray realItem = (folder == "/" ? QByteArray() : folder) + '/' + name;
        const QByteArray top = mountRoot(folder);
        if (!volumeTrash(top, made, trash, error)) {
            made.undo();
            return fail(QObject::tr("The trash folder \"%1\" cannot be made: %2.").arg(text(trash), qt_error_string(error)));
        }
        original = realItem.mid(top == "/" ? 1 : top.size() + 1);
    }
    const QByteArray files = trash + "/files";
    const QByteArray info = trash + "/info";
    if (!makePrivateFolders(files, made, error) || !makePrivateFolders(info, made, error)) {
        made.undo();
        return fail(QObject::tr("The trash folder \"%1\" cannot be made: %2.").arg(text(trash), qt_error_string(error)));
    }

    // The info file first, taken exclusively: it reserves the name in both folders.
    const QByteArray content = trashInfo(original);
    const qsizetype nameMax = std::min(FileSystem::nameMax(FileNameCodec::decode(info)),
                                       FileSystem::nameMax(FileNameCodec::decode(files)));
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QByteArray number = attempt == 1 ? QByteArray() : '.' + QByteArray::number(attempt);
        QByteArray candidate = name + number;
        if (candidate.size() + infoSuffix.size() > nameMax) {
            // The info file's name is the item's with the suffix after it: a
            // long name is shortened in the trash, which the format allows,
            // as the info file keeps where the item came from.
            const std::optional<QString> kept = NameUtils::stemToFit(
                FileNameCodec::decode(name), FileNameCodec::decode(number + infoSuffix), nameMax);
            if (!kept || kept->isEmpty()) {
                made.undo();
                return fail(QObject::tr("The item cannot be put into the trash folder \"%1\": %2.")
                                .arg(text(trash), qt_error_string(ENAMETOOLONG)));
            }
            candidate = FileNameCodec::encode(*kept) + number;
        }
        const QByteArray infoFile = info + '/' + candidate + infoSuffix;
        const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = errno;
            made.undo();
            return fail(QObject::tr("The item cannot be put into the trash folder \"%1\": %2.")
                            .arg(text(trash), qt_error_string(error)));
        }
        // Whole and closed before the item moves: an item in the trash
        // without its info could not be told where it came from.
        bool written = writeAll(fd, content);
        error = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        const QByteArray target = files + '/' + candidate;
        if (written && FileSystem::moveItem(item, Path::fromString(FileNameCodec::decode(target), item.isDir())))
            return true;
        if (written)
            error = errno;
        ::unlink(infoFile.constData());
        // A leftover of an earlier trashing holds the name in "files".
        if (written && error == EEXIST)
            continue;
        made.undo();
        const QString refusal = written ? folderRefusal(source, itemStatus, error) : QString();
        if (!refusal.isEmpty())
            return fail(refusal);
        return fail(QObject::tr("The item cannot be put into the trash folder \"%1\": %2.")
                        .arg(text(trash), qt_error_string(error)));
    }
    made.undo();
    return fail(QObject::tr("The trash folder \"%1\" has no free name for the item.").arg(text(trash)));
}

bool FileSystem::makePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    MadeFolders made;
    int error = 0;
    if (makePrivateFolders(FileNameCodec::encode(path), made, error))
        return true;
    errno = error;
    return false;
}

}
