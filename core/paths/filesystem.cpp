// What the file system holds (presence, identity, stamps, listings) and its
// small changes (deleting, folders, free names, links, permissions). Copying
// and replacing items have sources of their own.

#include "core/paths/filesystem.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystemsteps.h"
#include "core/paths/sha256.h"
#include "core/paths/texts.h"
#include "core/paths/treewalk.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace OB {

using namespace FileSystemSteps;

namespace {

const QString uniqueNumberMark = QStringLiteral("{}");

// Whether `matches` holds for the identity of the resolved path or a folder on
// its way up to "/". A resolved path holds no links: each step up is the
// folder that holds it.
bool anyFolderUp(QByteArray current, const std::function<bool(const FileSystem::Identity&)>& matches)
{
    if (current.isEmpty())
        return false;
    for (;;) {
        struct stat st;
        if (::lstat(current.constData(), &st) == 0 && matches(identityOf(st)))
            return true;
        if (current == "/")
            return false;
        const qsizetype slash = current.lastIndexOf('/');
        current.truncate(slash > 0 ? slash : 1);
    }
}

// One line of the system's table of mounts: which part (`root`) of which
// volume (`device`) shows at `mountPoint`.
struct MountRecord
{
    QByteArray device;
    QByteArray root;
    QByteArray mountPoint;
};

// The table writes blanks, tabs, line feeds and backslashes of names as
// three octal digits after a backslash.
QByteArray unescapedMountField(const QByteArray& field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                text.append(char(code));
                i += 3;
                continue;
            }
        }
        text.append(field.at(i));
    }
    return text;
}

QList<MountRecord> readMountTable()
{
    const FileHandle file(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!file.isValid())
        return {};
    QByteArray table;
    char buffer[16384];
    qint64 count = 0;
    while ((count = file.read(buffer, sizeof buffer)) > 0)
        table.append(buffer, count);
    QList<MountRecord> records;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        records.append({fields.at(2), unescapedMountField(fields.at(3)), unescapedMountField(fields.at(4))});
    }
    return records;
}

// Whether a volume is mounted on the entry (links not followed), as the
// kernel tells since 5.8. An entry that cannot be looked at is none.
enum class MountRoot { No, Yes, Unknown };

MountRoot mountRootAt(int dirFd, const char* name)
{
    struct statx status;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &status) != 0)
        return MountRoot::No;
    if (!(status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return MountRoot::Unknown;
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) ? MountRoot::Yes : MountRoot::No;
}

// Whether `path` is `folder` or lies below it, as texts of one volume.
bool isPathInside(const QByteArray& path, const QByteArray& folder)
{
    return path == folder || folder == "/" || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

bool statFollowing(const QString& path, struct stat& st)
{
    return ::stat(enc(path).constData(), &st) == 0;
}

bool linkPointsToDir(int dirFd, const char* name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The one way a status record becomes a path info. `linkToDir` tells whether a
// symbolic link points to a folder; it is asked for only for links.
PathInfo createPathInfo(const Path& parent, const QString& name, const struct stat& st, bool linkToDir)
{
    const bool isDir = S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && linkToDir);
    Path path;
    if (parent.isNull())
        path = Path::root();
    else if (isDir && name == QLatin1String("."))
        path = parent;
    else
        path = parent.child(name, isDir);
    return PathInfo(path, isDir ? 0 : qint64(st.st_size), qint64(st.st_mtim.tv_sec), quint16(st.st_mode & 0xFFFF));
}

// With `stamp`, the item's stamp from the same look goes there.
PathInfo pathInfoOfText(const Path& parent, const QString& name, const QByteArray& fullText,
                        FileSystem::Stamp* stamp = nullptr)
{
    struct stat st;
    if (::lstat(fullText.constData(), &st) != 0)
        return PathInfo();
    if (stamp)
        *stamp = stampOf(st);
    const bool linkToDir = S_ISLNK(st.st_mode) && linkPointsToDir(AT_FDCWD, fullText.constData());
    return createPathInfo(parent, name, st, linkToDir);
}

// Only the last part is asked about; the parts before it are taken as folders.
PathInfo getActualPathInfo(const PathInfo& start, const QStringList& parts)
{
    if (parts.isEmpty())
        return start;
    Path folder = start.path;
    for (qsizetype i = 0; i < parts.size() - 1; ++i)
        folder = folder.childDir(parts.at(i));
    const QString& last = parts.last();
    return pathInfoOfText(folder, last, enc(folder.asString() + last));
}

void logListingError(const QByteArray& dirText, int error)
{
    qWarning("folder %s content reading error: %d", dirText.constData(), error);
}

ErrorCode listingErrorCode(int error)
{
    return error == EPERM || error == EACCES ? ErrorCode::Refused : ErrorCode::Failed;
}

// Appends the entries of a local folder. False (with errno's code) when the
// folder cannot be opened or read to its end. With `kindsOnly` an entry whose
// kind the folder itself tells (not a link) gets no status call.
// With `stamps`, the stamp of each entry goes there, taken by the same look
// (null for one that could not be looked at).
bool appendChildren(const Path& dir, PathInfos& out, ErrorCode* code, bool kindsOnly = false,
                    QList<FileSystem::Stamp>* stamps = nullptr)
{
    const QByteArray dirText = enc(dir.asString());
    DIR* d = ::opendir(dirText.constData());
    if (!d) {
        const int error = errno;
        logListingError(dirText, error);
        if (code)
            *code = listingErrorCode(error);
        errno = error;
        return false;
    }
    const int fd = ::dirfd(d);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(d);
        if (!entry)
            break;
        const char* rawName = entry->d_name;
        if (rawName[0] == '.' && (rawName[1] == 0 || (rawName[1] == '.' && rawName[2] == 0)))
            continue;
        struct stat st;
        bool looked = !kindsOnly;
        if (kindsOnly && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
            std::memset(&st, 0, sizeof st);
            st.st_mode = DTTOIF(entry->d_type);
        } else if (::fstatat(fd, rawName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            std::memset(&st, 0, sizeof st);
            looked = false;
        } else if (kindsOnly) {
            st.st_mode &= S_IFMT;
            st.st_size = 0;
            st.st_mtim = {};
        }
        const bool linkToDir = S_ISLNK(st.st_mode) && linkPointsToDir(fd, rawName);
        const QString name = FileNameCodec::decode(rawName, qsizetype(::strnlen(rawName, sizeof entry->d_name)));
        out.append(createPathInfo(dir, name, st, linkToDir));
        if (stamps)
            stamps->append(looked ? stampOf(st) : FileSystem::Stamp());
    }
    const int readError = errno;
    ::closedir(d);
    if (readError != 0) {
        // A listing cut short must not pass for the whole folder.
        logListingError(dirText, readError);
        if (code)
            *code = listingErrorCode(readError);
        errno = readError;
        return false;
    }
    return true;
}

// Where the link leads, one step on: its text, a relative one joined to the
// link's folder as the system reaches it; empty when it cannot be read.
QByteArray nextOnWay(const QByteArray& linkPath)
{
    const QByteArray text = readLinkText(linkPath);
    if (text.isEmpty() || text.startsWith('/'))
        return text;
    return linkPath.left(linkPath.lastIndexOf('/') + 1) + text;
}

QString fillPattern(const QString& pattern, quint32 number)
{
    QString name = pattern;
    return name.replace(uniqueNumberMark, QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')));
}

struct UniqueNameHooks
{
    FileSystem::NumberDraw draw;
    FileSystem::BeforeTaking beforeTaking;
};

UniqueNameHooks& uniqueNameHooks()
{
    static UniqueNameHooks hooks;
    return hooks;
}

void beforeTaking(const Path& candidate)
{
    if (uniqueNameHooks().beforeTaking)
        uniqueNameHooks().beforeTaking(candidate);
}

QString withNumberMark(QString pattern)
{
    if (!pattern.contains(uniqueNumberMark))
        pattern.append(uniqueNumberMark);
    return pattern;
}

bool isDirBytes(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first item a removal could not remove, and why.
struct RemovalFailure
{
    QByteArray item;
    int error = 0;

    void note(const QByteArray& path, int why)
    {
        if (item.isEmpty()) {
            item = path;
            error = why;
        }
    }
};

// Removes the folder `name` of the open folder `dirFd` with all its content,
// never following a link; a link there is removed itself, anything else that
// is no folder is left alone (false). Goes on past what cannot be removed;
// false then, and `failure` tells the first item that stays (named from
// `name` on). The walk keeps its open folders on a list of its own, so the
// depth of a tree costs no stack. It is not a TreeWalk on purpose: that one
// reaches items by path and reads the status of each, while here every
// removal is relative to an open folder, so a folder swapped for a link
// meanwhile cannot lead it elsewhere, and the entry's type saves the status.
bool removeTreeAt(int dirFd, const QByteArray& name, RemovalFailure* failure = nullptr)
{
    RemovalFailure ownFailure;
    if (!failure)
        failure = &ownFailure;
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (isAbsenceError(errno))
            return true;
        failure->note(name, errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        if (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
            return true;
        failure->note(name, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        failure->note(name, ENOTDIR);
        return false;
    }

    struct Level
    {
        DIR* dir;
        int parentFd;
        QByteArray name;
        QByteArray path;
    };
    QList<Level> levels;
    bool ok = true;
    auto open = [&](int parentFd, const QByteArray& entry, const QByteArray& path) {
        // Another volume mounted here is no part of the tree: it stays
        // whole, and so do the folders above it.
        if (isMountedOn(parentFd, entry.constData())) {
            failure->note(path, EBUSY);
            return false;
        }
        const int fd = ::openat(parentFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!d) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            // Not a folder after all (replaced meanwhile): removed as it is.
            if ((error == ENOTDIR || error == ELOOP)
                && (::unlinkat(parentFd, entry.constData(), 0) == 0 || errno == ENOENT))
                return true;
            failure->note(path, error == ENOTDIR || error == ELOOP ? errno : error);
            return false;
        }
        levels.append(Level{d, parentFd, entry, path});
        return true;
    };
    if (!open(dirFd, name, name))
        return false;
    while (!levels.isEmpty()) {
        Level& level = levels.last();
        errno = 0;
        const dirent* entry = ::readdir(level.dir);
        if (entry) {
            const char* n = entry->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            const int fd = ::dirfd(level.dir);
            const QByteArray child(n);
            const QByteArray childPath = level.path + '/' + child;
            const bool isDir = entry->d_type == DT_DIR
                || (entry->d_type == DT_UNKNOWN && ::unlinkat(fd, n, 0) != 0 && (errno == EISDIR || errno == EPERM));
            if (isDir) {
                if (!open(fd, child, childPath))
                    ok = false;
            } else if (::unlinkat(fd, n, 0) != 0 && errno != ENOENT) {
                failure->note(childPath, errno);
                ok = false;
            }
            continue;
        }
        if (errno != 0) {
            failure->note(level.path, errno);
            ok = false;
        }
        const Level done = levels.takeLast();
        ::closedir(done.dir);
        if (::unlinkat(done.parentFd, done.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            failure->note(done.path, errno);
            ok = false;
        }
    }
    return ok;
}

QMutex& uniqueDirMutex()
{
    static QMutex mutex;
    return mutex;
}

FileSystem::TreeStampStep& treeStampHook()
{
    static FileSystem::TreeStampStep hook;
    return hook;
}

}

namespace FileSystemSteps {

QByteArray enc(const QString& text)
{
    return FileNameCodec::encode(text);
}

// Only these say that nothing is there; any other failure leaves it open.
bool isAbsenceError(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

FileSystem::Presence presenceOf(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) == 0)
        return FileSystem::Presence::Present;
    return isAbsenceError(errno) ? FileSystem::Presence::Absent : FileSystem::Presence::Unknown;
}

FileSystem::Identity identityOf(const struct stat& st)
{
    return FileSystem::Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

// Where the kernel cannot tell: a folder on another device than the one
// that holds it. A bind mount of the same volume goes unseen there.
bool isMountedOn(int dirFd, const char* name)
{
    const MountRoot root = mountRootAt(dirFd, name);
    if (root != MountRoot::Unknown)
        return root == MountRoot::Yes;
    struct stat st;
    struct stat parent;
    const QByteArray up = QByteArray(name) + "/..";
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
        && ::fstatat(dirFd, up.constData(), &parent, 0) == 0 && st.st_dev != parent.st_dev;
}

// The one way a status record becomes a stamp.
FileSystem::Stamp stampOf(const struct stat& st)
{
    FileSystem::Stamp stamp;
    stamp.type = quint32(st.st_mode & S_IFMT);
    stamp.size = qint64(st.st_size);
    stamp.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    stamp.changedSeconds = qint64(st.st_ctim.tv_sec);
    stamp.changedNanoseconds = qint64(st.st_ctim.tv_nsec);
    stamp.identity = identityOf(st);
    return stamp;
}

// Raw bytes of a link's text; null on failure. The size in the status record
// is only a hint: it is 0 for links of some file systems (procfs) and may be
// stale when the link was replaced in between.
QByteArray readLinkText(const QByteArray& linkPath)
{
    struct stat st;
    if (::lstat(linkPath.constData(), &st) != 0)
        return QByteArray();
    qsizetype capacity = st.st_size > 0 ? qsizetype(st.st_size) + 1 : 256;
    for (;;) {
        QByteArray buffer(capacity, Qt::Uninitialized);
        const ssize_t n = ::readlink(linkPath.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            return QByteArray();
        if (n < buffer.size()) {
            buffer.truncate(n);
            return buffer;
        }
        capacity *= 2;
    }
}

// A name from the pattern under which nothing exists in the parent right now.
// Where the parent cannot be looked into, the first name drawn: making an item
// under it reports why.
QString drawFreeName(const Path& parent, const QString& pattern, QRandomGenerator& random)
{
    for (;;) {
        const UniqueNameHooks& hooks = uniqueNameHooks();
        const QString name = fillPattern(pattern, hooks.draw ? hooks.draw() % 1000000u : random.bounded(1000000u));
        if (FileSystem::presence(parent.childFile(name).toString()) != FileSystem::Presence::Present)
            return name;
    }
}

// Makes an item exclusively under a free name from the pattern: `take` makes
// it (an exclusive call, failing with EEXIST when the name is taken), and a
// taken name is drawn again. Nothing is looked at first: the exclusive call
// is the look, and a look would cost a copy of a small file as much again.
// The name goes to `name`. Gives up after many names were taken; errno says
// why it failed.
bool takeFreeName(const Path& parent, const QString& pattern, bool dir, QString* name, const TakeName& take)
{
    QRandomGenerator& random = *QRandomGenerator::global();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const UniqueNameHooks& hooks = uniqueNameHooks();
        *name = fillPattern(pattern, hooks.draw ? hooks.draw() % 1000000u : random.bounded(1000000u));
        const Path candidate = parent.child(*name, dir);
        beforeTaking(candidate);
        if (take(enc(candidate.toString())))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Creates a new file exclusively under a free name from the pattern; the name
// goes to `name`.
FileHandle createUniqueFile(const Path& parent, const QString& pattern, mode_t mode, QString* name)
{
    FileHandle file;
    takeFreeName(parent, pattern, false, name, [&](const QByteArray& path) {
        file = FileHandle(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        return file.isValid();
    });
    return file;
}

// A rename within or between open folders (AT_FDCWD: paths) that never
// replaces what is at the target, also where the file system cannot promise
// that itself.
bool renameNoReplaceAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to)
{
    if (::renameat2(fromDir, from.constData(), toDir, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st;
    if (::fstatat(toDir, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromDir, from.constData(), toDir, to.constData()) == 0;
}

bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

// How a failed creation is told: something is there already (TargetExists),
// the folder may not be written (Refused), or something else went wrong.
ErrorCode creationErrorCode(int error)
{
    if (error == EEXIST)
        return ErrorCode::TargetExists;
    return error == EACCES || error == EPERM || error == EROFS ? ErrorCode::Refused : ErrorCode::Failed;
}

// A trailing '/' would make the system follow a final link.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// Makes the folder and its missing parents; true when it is a folder afterwards.
bool makePath(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return isDirBytes(path);
    if (errno != ENOENT)
        return false;
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    if (slash <= 0 || !makePath(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && isDirBytes(path));
}

}

// --- Queries on path texts ---------------------------------------------------

bool FileSystem::isDir(const QString& path)
{
    struct stat st;
    return statFollowing(path, st) && S_ISDIR(st.st_mode);
}

bool FileSystem::isFile(const QString& path)
{
    struct stat st;
    return statFollowing(path, st) && S_ISREG(st.st_mode);
}

bool FileSystem::isWritable(const QString& path)
{
    return ::access(enc(path).constData(), W_OK) == 0;
}

bool FileSystem::isReadable(const QString& path)
{
    return ::access(enc(path).constData(), R_OK) == 0;
}

FileSystem::Presence FileSystem::presence(const QString& path, int* error)
{
    const Presence presence = presenceOf(enc(path));
    if (error)
        *error = presence == Presence::Unknown ? errno : 0;
    return presence;
}

bool FileSystem::exists(const QString& path)
{
    // Nothing can stand under a name the system cannot take: a search for a
    // free name goes on past it instead of taking it for a taken one.
    const Presence presence = presenceOf(enc(path));
    return presence == Presence::Present || (presence == Presence::Unknown && errno != ENAMETOOLONG);
}

qsizetype FileSystem::nameMax(const QString& folder)
{
    const long max = ::pathconf(enc(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? qsizetype(max) : qsizetype(NAME_MAX);
}

QPair<qint64, qint64> FileSystem::pathStats(const QString& path)
{
    struct stat st;
    if (::lstat(enc(path).constData(), &st) != 0)
        return {0, 0};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec)};
}

bool FileSystem::isSameItem(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    return ::lstat(enc(a).constData(), &first) == 0 && ::lstat(enc(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileSystem::Identity FileSystem::identity(const QString& path)
{
    struct stat st;
    if (::lstat(enc(path).constData(), &st) != 0)
        return Identity();
    return identityOf(st);
}

FileSystem::Stamp FileSystem::stamp(const QString& path, bool followLinks)
{
    struct stat st;
    const QByteArray name = enc(path);
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return Stamp();
    return stampOf(st);
}

QString FileSystem::resolvedPath(const QString& path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(enc(path).constData(), nullptr), &std::free);
    return resolved ? FileNameCodec::decode(resolved.get(), qsizetype(std::strlen(resolved.get()))) : QString();
}

QString FileSystem::resolvedPathSoFar(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    for (;;) {
        const QString resolved = resolvedPath(existing);
        if (!resolved.isEmpty())
            return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + QLatin1Char('/') + rest);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QDir::cleanPath(path);
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

bool FileSystem::leadsTo(const QString& from, const QString& item)
{
    const QByteArray source = withoutTrailingSlashes(enc(from));
    struct stat st;
    struct stat place;
    if (::lstat(source.constData(), &st) != 0 || ::lstat(withoutTrailingSlashes(enc(item)).constData(), &place) != 0)
        return false;
    if (st.st_dev == place.st_dev && st.st_ino == place.st_ino)
        return true;
    if (!S_ISLNK(st.st_mode))
        return false;
    const QByteArray next = nextOnWay(source);
    return !next.isEmpty() && wayMeets(FileNameCodec::decode(next), item);
}

bool FileSystem::wayMeets(const QString& path, const QString& item)
{
    struct stat place;
    if (::lstat(withoutTrailingSlashes(enc(item)).constData(), &place) != 0)
        return false;
    const Identity placeIdentity = identityOf(place);
    const auto isPlace = [&placeIdentity](const Identity& id) { return id == placeIdentity; };
    QByteArray current = withoutTrailingSlashes(enc(path));
    if (!current.startsWith('/'))
        return false;
    // No further than the system follows links itself before it gives up.
    constexpr int maxLinks = 40;
    for (int step = 0; step <= maxLinks; ++step) {
        // The entry and every folder the system passes to reach it.
        if (anyFolderUp(current, isPlace))
            return true;
        // A folder holds the entry also when reached by another name (a link
        // to it, a bind mount): its resolved parents tell.
        if (S_ISDIR(place.st_mode)) {
            const qsizetype slash = current.lastIndexOf('/');
            const QString parent = FileNameCodec::decode(slash > 0 ? current.left(slash) : QByteArray("/"));
            if (anyFolderUp(enc(resolvedPath(parent)), isPlace))
                return true;
        }
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return false;
        current = withoutTrailingSlashes(nextOnWay(current));
        if (current.isEmpty())
            return false;
    }
    return false;
}

bool FileSystem::isMountPoint(const QString& path)
{
    return isMountedOn(AT_FDCWD, withoutTrailingSlashes(enc(path)).constData());
}

bool FileSystem::isMountPointAt(int dirFd, const QByteArray& name)
{
    return isMountedOn(dirFd, name.constData());
}

QStringList FileSystem::mountPointsWithin(const QString& folder)
{
    // A link holds nothing: the system's walks do not enter it.
    const QByteArray text = withoutTrailingSlashes(enc(folder));
    struct stat st;
    if (::lstat(text.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const QByteArray resolved = enc(resolvedPath(folder));
    if (resolved.isEmpty())
        return {};
    QStringList mountPoints;
    for (const MountRecord& mount : readMountTable()) {
        const QString point = FileNameCodec::decode(mount.mountPoint);
        if (isPathInside(mount.mountPoint, resolved) && !mountPoints.contains(point))
            mountPoints.append(point);
    }
    return mountPoints;
}

QString FileSystem::mountedVolumeReason(const QString& folder, bool inside)
{
    if (isMountPoint(folder))
        return QObject::tr("Another volume is mounted on it.");
    if (!inside)
        return QString();
    const QStringList mountPoints = mountPointsWithin(folder);
    if (mountPoints.isEmpty())
        return QString();
    return QObject::tr("Another volume is mounted inside it, on \"%1\".")
        .arg(FileNameCodec::displayText(mountPoints.constFirst()));
}

bool FileSystem::isSameOrInside(const QString& item, const QString& folder)
{
    struct stat target;
    if (!statFollowing(folder, target))
        return false;
    const Identity folderIdentity = identityOf(target);
    return anyFolderUp(enc(resolvedPath(item)), [&folderIdentity](const Identity& id) { return id == folderIdentity; });
}

QList<FileSystem::Identity> FileSystem::folderViews(const QString& folder)
{
    QList<Identity> views;
    const QByteArray resolved = enc(resolvedPath(folder));
    const Identity own = identity(folder);
    if (resolved.isEmpty() || own.isNull())
        return views;
    views.append(own);

    // Where the folder lies on its volume: the mount that holds it (the last
    // of the longest mount points, which hides those below it), its root on
    // the volume and the rest of the path below the mount point.
    const QList<MountRecord> mounts = readMountTable();
    const MountRecord* holder = nullptr;
    for (const MountRecord& mount : mounts) {
        if (isPathInside(resolved, mount.mountPoint)
            && (!holder || mount.mountPoint.size() >= holder->mountPoint.size()))
            holder = &mount;
    }
    if (!holder)
        return views;
    const QByteArray below = holder->mountPoint == "/" ? resolved : resolved.mid(holder->mountPoint.size());
    QByteArray onVolume = holder->root == "/" ? below : holder->root + below;
    if (onVolume.isEmpty())
        onVolume = "/";

    // The parts of volumes that are the folder's content: its own place, and
    // whatever is mounted inside it.
    QList<QPair<QByteArray, QByteArray>> places{{holder->device, onVolume}};
    for (const MountRecord& mount : mounts) {
        if (mount.mountPoint != resolved && isPathInside(mount.mountPoint, resolved))
            places.append({mount.device, mount.root});
    }
    // Every mount that shows one of them, wherever it is mounted.
    for (const MountRecord& mount : mounts) {
        for (const auto& [device, root] : std::as_const(places)) {
            if (mount.device != device || !isPathInside(mount.root, root))
                continue;
            const Identity view = identity(FileNameCodec::decode(mount.mountPoint));
            if (!view.isNull() && !views.contains(view))
                views.append(view);
            break;
        }
    }
    return views;
}

bool FileSystem::isInsideViews(const QString& item, const QList<Identity>& views)
{
    if (views.isEmpty())
        return false;
    // Any folder of a view's identity, mount root or not: what lies in it is
    // what the mount shows, whichever of the two names reaches it.
    const auto matches = [&views](const Identity& id) { return views.contains(id); };
    QByteArray text = withoutTrailingSlashes(enc(item));
    struct stat st;
    if (::lstat(text.constData(), &st) == 0 && matches(identityOf(st)))
        return true;
    // The folders above, from the nearest one that can be resolved.
    for (;;) {
        const qsizetype slash = text.lastIndexOf('/');
        if (slash < 0)
            return false;
        text.truncate(slash > 0 ? slash : 1);
        const QByteArray resolved = enc(resolvedPath(FileNameCodec::decode(text)));
        if (!resolved.isEmpty())
            return anyFolderUp(resolved, matches);
        if (text == "/")
            return false;
    }
}

qint64 FileSystem::fileSize(const QString& path)
{
    return pathStats(path).first;
}

qint64 FileSystem::timestamp(const QString& path)
{
    return pathStats(path).second;
}

QByteArray FileSystem::treeStamp(const QString& folder, QString* unlisted)
{
    const PathInfo top = getPathInfo(Path::fromString(folder, true));
    if (!top.isRealDir())
        return QByteArray();
    Sha256 digest;
    TreeWalk walk;
    const TreeStampStep step = treeStampHook();
    // Another volume mounted inside is no part of the tree: a replacement
    // never deletes it.
    walk.entering = [&](const PathInfo& dir, int depth) {
        if (depth > 0 && step)
            step(top.path, dir.path);
        return depth > 0 && isMountPoint(dir.path.toString()) ? TreeWalk::Visit::Skip : TreeWalk::Visit::Enter;
    };
    // From the folder down: the same tree under another name, set aside by a
    // replacement, gives the same digest.
    const qsizetype topLength = top.path.toString().size();
    // A folder that cannot be listed now and could before, or the reverse.
    walk.entered = [&digest, unlisted](const PathInfo& dir, int, ErrorCode listing) {
        if (unlisted && listing != ErrorCode::Success && unlisted->isEmpty())
            *unlisted = dir.path.toString();
        const qint32 code = qint32(listing);
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(&code), sizeof code));
        return true;
    };
    walk.stampedItem = [&digest, topLength](const PathInfo& item, const Stamp& stamp, int) {
        const qint64 fields[] = {qint64(stamp.type),         stamp.size,
                                 stamp.modifiedSeconds,      stamp.modifiedNanoseconds,
                                 stamp.changedSeconds,       stamp.changedNanoseconds,
                                 qint64(stamp.identity.device), qint64(stamp.identity.inode)};
        digest.addData(enc(item.path.toString().mid(topLength)));
        digest.addData(QByteArrayView("", 1));
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(fields), sizeof fields));
        return true;
    };
    // The same items in the same order, however the folders list them.
    walk.order = [](PathInfos& items) {
        std::sort(items.begin(), items.end(),
                  [](const PathInfo& a, const PathInfo& b) { return a.path.name() < b.path.name(); });
    };
    walk.walk(top);
    return digest.result();
}

bool FileSystem::isDirEmpty(const QString& path)
{
    DIR* d = ::opendir(enc(path).constData());
    if (!d)
        return true;
    bool empty = true;
    while (const dirent* entry = ::readdir(d)) {
        const char* n = entry->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

bool FileSystem::isValidName(const QString&)
{
    return true;
}

QString FileSystem::errorText(int error)
{
    return qt_error_string(error) + QLatin1Char('.');
}

FileSystem::DriveType FileSystem::getDriveType(const QString& rootPath)
{
    return rootPath == QLatin1String("/") ? RootDrive : UnknownDrive;
}

QString FileSystem::getDriveTypeName(DriveType type)
{
    switch (type) {
    case RootDrive:
        return Texts::get(Texts::Id::Root);
    case RemovableDrive:
        return QObject::tr("Removable drive");
    case HardDrive:
        return QObject::tr("Hard drive");
    case ReadOnlyDrive:
        return QObject::tr("Read-only drive");
    case NetworkDrive:
        return QObject::tr("Network drive");
    case RamDrive:
        return QObject::tr("RAM drive");
    case CloudDrive:
        return QObject::tr("Cloud storage");
    case UnknownDrive:
        break;
    }
    return Texts::get(Texts::Id::Drive);
}

// --- Queries on paths --------------------------------------------------------

qint64 FileSystem::bytesAvailable(const Path& path)
{
    struct statvfs volume;
    if (path.isNull() || ::statvfs(enc(path.toString()).constData(), &volume) != 0)
        return -1;
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

bool FileSystem::isExecutable(const Path& path)
{
    return !path.isNull() && ::access(enc(path.toString()).constData(), X_OK) == 0;
}

bool FileSystem::isAppBundle(const Path&)
{
    return false;
}

QString FileSystem::linkTarget(const PathInfo& info)
{
    const QByteArray text = readLinkText(enc(info.path.toString()));
    return text.isNull() ? QString() : FileNameCodec::decode(text);
}

QString FileSystem::absoluteLinkTarget(const PathInfo& info)
{
    const QString target = linkTarget(info);
    if (target.isEmpty())
        return QString();
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target);
    return QDir::cleanPath(info.path.parent().asString() + target);
}

PathInfo FileSystem::getPathInfo(const Path& path, ErrorCode& code)
{
    code = ErrorCode::Success;
    if (path.isNull()) {
        code = ErrorCode::Failed;
        return PathInfo();
    }
    if (path.isUncHost() || path.isUncShare()) {
        const QString text = path.toString();
        if (isDir(text))
            return PathInfo(Path::fromString(text, true), 0, 0, 0);
        code = ErrorCode::Failed;
        return PathInfo();
    }
    PathInfo info = pathInfoOfText(path.parent(), path.name(), enc(path.toString()));
    if (info.isNull())
        code = ErrorCode::Failed;
    return info;
}

PathInfo FileSystem::getPathInfo(const Path& path)
{
    ErrorCode code;
    return getPathInfo(path, code);
}

PathInfo FileSystem::getPathInfo(const TargetFolder& folder, const Path& item)
{
    if (folder.m_fd < 0 || item.isNull() || folder.m_path != item.parent())
        return getPathInfo(item);
    const QByteArray name = enc(item.name());
    struct stat st;
    if (::fstatat(folder.m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return PathInfo();
    const bool linkToDir = S_ISLNK(st.st_mode) && linkPointsToDir(folder.m_fd, name.constData());
    return createPathInfo(item.parent(), item.name(), st, linkToDir);
}

PathInfo FileSystem::getPathInfo(const Path& path, Stamp& stamp)
{
    stamp = Stamp();
    if (path.isNull() || path.isUncHost() || path.isUncShare())
        return getPathInfo(path);
    return pathInfoOfText(path.parent(), path.name(), enc(path.toString()), &stamp);
}

PathInfo FileSystem::getCaseCorrectPathInfo(const Path& parent, const QString& name)
{
    return getPathInfo(parent.childFile(name));
}

PathInfo FileSystem::getPathInfoFromStr(const QString& text)
{
    if (text.isEmpty())
        return PathInfo();
    const QStringList parts = text.split(Path::separator(), Qt::SkipEmptyParts);
    if (text.startsWith(Path::uncRoot())) {
        if (parts.isEmpty())
            return PathInfo();
        const Path host(Path::uncRoot() + parts.first().toUpper() + Path::separator());
        PathInfo current(host, 0, 0, 0);
        if (parts.size() >= 2) {
            const QStringList matches = QDir(host.toString()).entryList(QStringList{parts.at(1)});
            if (matches.size() != 1)
                return PathInfo();
            current = PathInfo(host.childDir(matches.first()), 0, 0, 0);
        }
        return parts.size() > 2 ? getActualPathInfo(current, parts.mid(2)) : current;
    }
    if (text.startsWith(Path::separator()))
        return getActualPathInfo(PathInfo(Path::root(), 0, 0, 0), parts);
    return PathInfo();
}

// --- Listing -----------------------------------------------------------------

PathInfos FileSystem::getChildPathInfos(const Path& dir, ErrorCode* code, int reserve)
{
    PathInfos infos;
    infos.reserve(reserve);
    if (code)
        *code = ErrorCode::Success;
    if (dir.isUncHost()) {
        const QStringList names = QDir(dir.toString()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            infos.append(PathInfo(dir.childDir(name), 0, 0, 0));
        return infos;
    }
    if (!appendChildren(dir, infos, code))
        return PathInfos();
    return infos;
}

PathInfos FileSystem::getChildPathInfos(const Path& dir, QList<Stamp>& stamps, ErrorCode* code)
{
    stamps.clear();
    if (dir.isUncHost()) {
        const PathInfos infos = getChildPathInfos(dir, code);
        for (const PathInfo& info : infos)
            stamps.append(stamp(info.path));
        return infos;
    }
    if (code)
        *code = ErrorCode::Success;
    PathInfos infos;
    if (!appendChildren(dir, infos, code, false, &stamps)) {
        stamps.clear();
        return PathInfos();
    }
    return infos;
}

PathInfos FileSystem::getChildPathKinds(const Path& dir, ErrorCode* code, int reserve)
{
    if (dir.isUncHost())
        return getChildPathInfos(dir, code, reserve);
    PathInfos infos;
    infos.reserve(reserve);
    if (code)
        *code = ErrorCode::Success;
    if (!appendChildren(dir, infos, code, true))
        return PathInfos();
    return infos;
}

PathInfos FileSystem::loadUnsortedDirContents(const Path& dir, ErrorCode& code, int reserve)
{
    code = ErrorCode::Success;
    // A folder that is not there is not "access denied".
    if (::access(enc(dir.toString()).constData(), R_OK) != 0) {
        code = listingErrorCode(errno);
        return PathInfos();
    }
    const PathInfo self = getPathInfo(dir, code);
    if (self.isNull())
        return PathInfos();
    PathInfos infos;
    infos.reserve(reserve + 1);
    infos.append(self);
    if (dir.isUncHost()) {
        infos.append(getChildPathInfos(dir, &code, reserve));
    } else if (!appendChildren(dir, infos, &code)) {
        infos.resize(1);
    }
    return infos;
}

// --- Deleting ----------------------------------------------------------------

namespace {

// The outcome of one removal call: done, or gone all the same; else its error.
bool removedOrGone(const QByteArray& path, bool removed, int* error)
{
    if (removed)
        return true;
    const int failure = errno;
    if (presenceOf(path) == FileSystem::Presence::Absent)
        return true;
    if (error)
        *error = failure;
    return false;
}

}

bool FileSystem::removeFile(const Path& path, int* error)
{
    const QByteArray text = enc(path.toString());
    return removedOrGone(text, ::unlink(text.constData()) == 0, error);
}

bool FileSystem::removeDir(const Path& path, int* error)
{
    const QByteArray text = enc(path.toString());
    return removedOrGone(text, ::rmdir(text.constData()) == 0, error);
}

bool FileSystem::forceDeleteFile(const QString& path)
{
    return !path.isEmpty() && ::unlink(enc(path).constData()) == 0;
}

bool FileSystem::forceDeleteDir(const QString& path)
{
    // A link is removed itself: emptying "a folder" that is a link would
    // empty the folder it points to.
    return !path.isEmpty() && removeTreeAt(AT_FDCWD, withoutTrailingSlashes(enc(path)));
}

bool FileSystem::forceDeletePath(const QString& path)
{
    return forceDeletePath(path, nullptr, nullptr);
}

bool FileSystem::forceDeletePath(const QString& path, QString* notRemoved, int* error)
{
    if (path.isEmpty())
        return true;
    const QByteArray text = withoutTrailingSlashes(enc(path));
    RemovalFailure failure;
    struct stat st;
    bool removed = false;
    if (::lstat(text.constData(), &st) != 0)
        removed = isAbsenceError(errno);
    else if (!S_ISDIR(st.st_mode))
        removed = ::unlink(text.constData()) == 0;
    else
        removed = removeTreeAt(AT_FDCWD, text, &failure);
    if (!removed) {
        failure.note(text, errno);
        if (notRemoved)
            *notRemoved = FileNameCodec::decode(failure.item);
        if (error)
            *error = failure.error;
    }
    return removed;
}

// --- Folders, unique names, times -----------------------------------------------

bool FileSystem::makeDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (isDir(path))
        return true;
    return makePath(enc(path));
}

ErrorCode FileSystem::createNewFile(const Path& path)
{
    if (path.isNull())
        return ErrorCode::Failed;
    // O_EXCL refuses a link of that name instead of creating or truncating its target.
    const FileHandle file(
        ::open(enc(path.toString()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    return file.isValid() ? ErrorCode::Success : creationErrorCode(errno);
}

QString FileSystem::generateUniqueName(const Path& parent, QString pattern)
{
    QString name;
    FileHandle file = createUniqueFile(parent, withNumberMark(std::move(pattern)), 0600, &name);
    return name;
}

Path FileSystem::makeUniqueDir(const Path& parent, const QString& pattern, int mode)
{
    const QMutexLocker locker(&uniqueDirMutex());
    makePath(enc(parent.toString()));
    QString name;
    // mkdir itself is exclusive, which also keeps other processes out.
    if (!takeFreeName(parent, withNumberMark(pattern), true, &name,
                      [mode](const QByteArray& path) { return ::mkdir(path.constData(), mode_t(mode) & 0777) == 0; }))
        return Path();
    return parent.childDir(name);
}

ErrorCode FileSystem::makeNewDir(const Path& path, int mode)
{
    if (path.isNull())
        return ErrorCode::Failed;
    return ::mkdir(withoutTrailingSlashes(enc(path.toString())).constData(), mode_t(mode) & 0777) == 0
        ? ErrorCode::Success
        : creationErrorCode(errno);
}

Path FileSystem::renameToUniqueName(const Path& item, const QString& pattern)
{
    if (item.isNull())
        return Path();
    const Path parent = item.parent();
    const QByteArray from = enc(item.toString());
    QString name;
    if (!takeFreeName(parent, withNumberMark(pattern), item.isDir(), &name,
                      [&](const QByteArray& path) { return renameNoReplace(from, path); }))
        return Path();
    return parent.child(name, item.isDir());
}

bool FileSystem::makeHardLink(const Path& file, const Path& link)
{
    return !file.isNull() && !link.isNull()
        && ::linkat(AT_FDCWD, withoutTrailingSlashes(enc(file.toString())).constData(), AT_FDCWD,
                    withoutTrailingSlashes(enc(link.toString())).constData(), 0)
        == 0;
}

qint64 FileSystem::hardLinkCount(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_nlink) : 0;
}

bool FileSystem::makeSymLink(const Path& link, const QString& target)
{
    return !link.isNull() && !target.isEmpty() && ::symlink(enc(target).constData(), enc(link.toString()).constData()) == 0;
}

bool FileSystem::replaceSymLink(const Path& link, const QString& target)
{
    if (link.isNull() || target.isEmpty())
        return false;
    const Path parent = link.parent();
    const QByteArray targetText = enc(target);
    QString name;
    // symlink itself is exclusive: a name taken meanwhile gives EEXIST.
    if (!takeFreeName(parent, withNumberMark(QStringLiteral(".link-{}")), false, &name,
                      [&](const QByteArray& path) { return ::symlink(targetText.constData(), path.constData()) == 0; }))
        return false;
    const QByteArray temporaryText = enc(parent.childFile(name).toString());
    if (::rename(temporaryText.constData(), enc(link.toString()).constData()) == 0)
        return true;
    ::unlink(temporaryText.constData());
    return false;
}

int FileSystem::permissionBits(const Path& path)
{
    struct stat st;
    if (path.isNull() || ::stat(enc(path.toString()).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool FileSystem::setPermissionBits(const Path& path, int bits)
{
    struct stat st;
    if (path.isNull() || ::stat(enc(path.toString()).constData(), &st) != 0)
        return false;
    return ::chmod(enc(path.toString()).constData(), (st.st_mode & 07000) | (mode_t(bits) & 0777)) == 0;
}

void FileSystem::setTreeStampHook(TreeStampStep step)
{
    treeStampHook() = std::move(step);
}

void FileSystem::setUniqueNameHooks(NumberDraw draw, BeforeTaking beforeTaking)
{
    uniqueNameHooks() = UniqueNameHooks{std::move(draw), std::move(beforeTaking)};
}

bool FileSystem::setLastModified(const Path& path, const QDateTime& time)
{
    const time_t seconds = time_t(time.toSecsSinceEpoch());
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, enc(path.toString()).constData(), times, 0) == 0;
}

}
