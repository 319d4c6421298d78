#include "core/paths/filesystem.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/logger.h"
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace OB {

namespace {

// Big chunks let the kernel copy (or share extents) in few calls; progress and
// cancel still come once per chunk.
constexpr qint64 copyChunkSize = 4 * 1024 * 1024;
// Copies through this process (across file systems) use a buffer that stays
// in the processor's cache between the read and the write; a big one makes
// every byte travel through memory twice more.
constexpr qint64 bufferedChunkSize = 128 * 1024;

const QString uniqueNumberMark = QStringLiteral("{}");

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

struct ReplaceHooks
{
    bool swap = true;
    FileSystem::ReplaceHook hook;
};

ReplaceHooks& replaceHooks()
{
    static ReplaceHooks hooks;
    return hooks;
}

void replaceStep(FileSystem::ReplaceStep step, const Path& oldItem)
{
    if (replaceHooks().hook)
        replaceHooks().hook(step, oldItem);
}

QString withNumberMark(QString pattern)
{
    if (!pattern.contains(uniqueNumberMark))
        pattern.append(uniqueNumberMark);
    return pattern;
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
template<typename Take>
bool takeFreeName(const Path& parent, const QString& pattern, bool dir, QString* name, Take take)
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

// The source's permissions for its copy. A copy that belongs to another user
// or group than the source does not keep the set-user-id and set-group-id
// bits: the program would run with the rights of the copy's owner (root, when
// root copies someone's file), which the source never gave it.
mode_t modeForCopy(int copyFd, const struct stat& source)
{
    mode_t mode = source.st_mode & 07777;
    struct stat copy;
    if ((mode & (S_ISUID | S_ISGID)) != 0
        && (::fstat(copyFd, &copy) != 0 || copy.st_uid != source.st_uid || copy.st_gid != source.st_gid))
        mode &= ~mode_t(S_ISUID | S_ISGID);
    return mode;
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

// Temporary names of copies on their way to the target's name: short, so
// that they fit where the target's own name is as long as the folder allows.
const QString partialStem = QStringLiteral(".ombrix-copy-");

struct PartialFileHooks
{
    bool refuseUnnamed = false;
    FileSystem::PartialMade made;
};

PartialFileHooks& partialFileHooks()
{
    static PartialFileHooks hooks;
    return hooks;
}

// An unnamed file is given its name by its descriptor, or through its entry
// in /proc where the system asks a privilege for that; without /proc a name
// is not sure to be given.
bool unnamedFilesCanBeNamed()
{
    static const bool reachable = ::access("/proc/self/fd", X_OK) == 0;
    return reachable && !partialFileHooks().refuseUnnamed;
}

// A new file without a name in the open folder, for the copy's data until
// it is whole: nothing of it is left when the run ends abruptly. Invalid
// when the folder's file system has none (`refused` then says so) or on
// failure (errno tells why).
FileHandle createUnnamedFile(int folderFd, mode_t mode, bool* refused)
{
    FileHandle file(::openat(folderFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC | O_NOCTTY, mode));
    // Older kernels take the flag for a folder opened for writing.
    *refused = !file.isValid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
    return file;
}

// Gives the unnamed file its name in the open folder; never replaces an
// item there (EEXIST). By the descriptor alone where the system allows it
// without a privilege (since Linux 6.10, for a file the process made): a
// look through /proc costs a copy of a small file a twentieth more. Once
// that is refused, `throughProc` says so.
bool nameUnnamedFile(const FileHandle& file, int folderFd, const QByteArray& name, bool* throughProc)
{
    if (!*throughProc) {
        if (::linkat(file.fd(), "", folderFd, name.constData(), AT_EMPTY_PATH) == 0)
            return true;
        // The refusal for want of the privilege.
        if (errno != ENOENT)
            return false;
        *throughProc = true;
    }
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", file.fd());
    return ::linkat(AT_FDCWD, entry, folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Fewer blocks than the size needs: the file has holes (or is compressed,
// which a look for holes finds out).
bool looksSparse(const struct stat& st)
{
    return qint64(st.st_blocks) * 512 < qint64(st.st_size);
}

// Copies the source's bytes into the new file to the source's end as reading
// finds it, not as its status tells: files of /proc and /sys tell a size of 0
// or of a page whatever they hold. The holes of a sparse source stay holes.
// Progress, and the chance to cancel, come once per big chunk, with the
// position reached against the size the status told (or the position, once
// past it, and at the end).
class ContentCopy
{
public:
    ContentCopy(const FileHandle& in, const FileHandle& out, qint64 size, const FileSystem::CopyProgress& progress)
        : m_in(in)
        , m_out(out)
        , m_size(size)
        , m_progress(progress)
    {
    }

    ErrorCode run(bool holes)
    {
        bool ended = false;
        while (!ended) {
            qint64 end = -1;
            if (holes) {
                const off_t data = ::lseek(m_in.fd(), m_at, SEEK_DATA);
                if (data < 0 && errno == ENXIO)
                    break; // a hole up to the end
                const off_t hole = data < 0 ? -1 : ::lseek(m_in.fd(), data, SEEK_HOLE);
                if (hole < 0 || ::lseek(m_in.fd(), data, SEEK_SET) < 0 || ::lseek(m_out.fd(), data, SEEK_SET) < 0) {
                    // The file system cannot tell: every byte is copied.
                    holes = false;
                    if (::lseek(m_in.fd(), m_at, SEEK_SET) < 0 || ::lseek(m_out.fd(), m_at, SEEK_SET) < 0)
                        return ErrorCode::Failed;
                    continue;
                }
                m_at = data;
                end = hole;
                if (!report(false))
                    return ErrorCode::Canceled;
            }
            const ErrorCode code = copyData(end, ended);
            if (code != ErrorCode::Success)
                return code;
            if (!holes)
                break;
        }
        // A hole at the end is only the file's size. A source that ended
        // before its holes said is as long as what was read.
        if (holes && !ended) {
            struct stat st;
            const qint64 size = ::fstat(m_in.fd(), &st) == 0 ? qMax(m_at, qint64(st.st_size)) : m_at;
            if (::ftruncate(m_out.fd(), off_t(size)) != 0)
                return ErrorCode::Failed;
            m_at = size;
        }
        return report(true) ? ErrorCode::Success : ErrorCode::Canceled;
    }

private:
    // Copies from the position both files stand at up to `end`, or to the
    // source's end when `end` is negative; `ended` tells that the source
    // ended on the way.
    ErrorCode copyData(qint64 end, bool& ended)
    {
        while (end < 0 || m_at < end) {
            const qint64 room = end < 0 ? copyChunkSize : qMin(end - m_at, copyChunkSize);
            qint64 count = 0;
            if (m_kernelCopy) {
                const ssize_t n = ::copy_file_range(m_in.fd(), nullptr, m_out.fd(), nullptr, size_t(room), 0);
                if (n < 0 && errno == EINTR)
                    continue;
                // Once the kernel has copied, 0 is the end.
                if (n == 0 && m_kernelCopied) {
                    ended = true;
                    break;
                }
                if (n <= 0) {
                    // Unsupported here (other file system, old kernel, special
                    // file), an error that reading reports itself, or 0: the
                    // end, or a pseudo file that only reads can see into.
                    // Reading tells which.
                    m_kernelCopy = false;
                    continue;
                }
                m_kernelCopied = true;
                count = n;
            } else {
                if (!m_buffer)
                    m_buffer.reset(new char[bufferedChunkSize]);
                count = m_in.read(m_buffer.get(), qMin(room, bufferedChunkSize));
                if (count < 0)
                    return ErrorCode::Failed;
                if (count == 0) {
                    ended = true;
                    break;
                }
                if (!m_out.writeAll(m_buffer.get(), count))
                    return ErrorCode::Failed;
            }
            m_at += count;
            if (!report(false))
                return ErrorCode::Canceled;
        }
        return ErrorCode::Success;
    }

    // False when the copy is to stop. The last report is of the whole, also
    // of a source that ended before the size its status told.
    bool report(bool last)
    {
        if (!m_progress || m_at <= m_reported || (!last && m_at - m_reported < copyChunkSize))
            return true;
        m_reported = m_at;
        return m_progress(m_at, last ? m_at : qMax(m_size, m_at));
    }

    const FileHandle& m_in;
    const FileHandle& m_out;
    const qint64 m_size;
    const FileSystem::CopyProgress& m_progress;
    qint64 m_at = 0;
    qint64 m_reported = 0;
    bool m_kernelCopy = true;
    bool m_kernelCopied = false;
    std::unique_ptr<char[]> m_buffer;
};

// How a failed write is told: the file may not be written or there is no room
// (Refused), or something else went wrong. errno keeps the reason.
ErrorCode writeErrorCode(int error)
{
    errno = error;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case ETXTBSY:
        return ErrorCode::Refused;
    default:
        return ErrorCode::Failed;
    }
}

// How a failed creation is told: something is there already (TargetExists),
// the folder may not be written (Refused), or something else went wrong.
ErrorCode creationErrorCode(int error)
{
    if (error == EEXIST)
        return ErrorCode::TargetExists;
    return error == EACCES || error == EPERM || error == EROFS ? ErrorCode::Refused : ErrorCode::Failed;
}

// Rewrites the file in place, so that its hard links stay one file. The room
// for the new content is taken before the old content is touched: a full disk
// leaves the file as it was.
ErrorCode rewriteInPlace(const QByteArray& path, const QByteArray& content)
{
    FileHandle file(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isValid())
        return writeErrorCode(errno);
    if (!content.isEmpty()) {
        // fallocate itself, not posix_fallocate: where the file system cannot
        // reserve room (NFS, many FUSE mounts) the latter falls back to reading
        // and writing each block, which a write-only file refuses.
        int reserved;
        do {
            reserved = ::fallocate(file.fd(), 0, 0, off_t(content.size())) == 0 ? 0 : errno;
        } while (reserved == EINTR);
        // A file system that cannot reserve room is written as it is.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS && reserved != EINVAL)
            return writeErrorCode(reserved);
    }
    if (!file.writeAll(content.constData(), content.size()) || ::ftruncate(file.fd(), content.size()) != 0)
        return writeErrorCode(errno);
    return file.close() ? ErrorCode::Success : writeErrorCode(errno);
}

// The extended attributes a file's replacement takes over: access lists and
// the user's own. The system's labels (security., trusted.) come from the
// folder, as for any new file there.
bool isKeptAttribute(const char* name)
{
    return std::strncmp(name, "user.", 5) == 0 || std::strncmp(name, "system.posix_acl_", 17) == 0;
}

// The names of a file's extended attributes, each ended by a zero byte; false
// when they cannot be read. A file system without attributes has none.
bool attributeNames(const QByteArray& path, int fd, QByteArray& names)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.constData(), nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP;
        }
        names.resize(size);
        const ssize_t read = fd >= 0 ? ::flistxattr(fd, names.data(), names.size())
                                     : ::listxattr(path.constData(), names.data(), names.size());
        if (read >= 0) {
            names.resize(read);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

template<typename Visit>
bool forEachKeptAttribute(const QByteArray& names, Visit visit)
{
    for (qsizetype at = 0; at < names.size(); at += qsizetype(std::strlen(names.constData() + at)) + 1) {
        const char* name = names.constData() + at;
        if (isKeptAttribute(name) && !visit(name))
            return false;
    }
    return true;
}

// Gives the new file the old one's owner, group, kept attributes and mode;
// false when one of them cannot be taken. With `asAllowed`, an owner or group
// that cannot be taken is left, and so are attributes that cannot be set; the
// mode then keeps the new file from being more open than the old one was.
bool takeOverIdentity(const QByteArray& oldPath, const struct stat& old, int fd, bool asAllowed = false)
{
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            if (!asAllowed)
                return false;
            // The owner may still give the file one of their own groups.
            ::fchown(fd, uid_t(-1), old.st_gid);
        }
        if (::fstat(fd, &made) != 0)
            return false;
    }
    // What the new file took from its folder's default access list goes.
    QByteArray names;
    if (!attributeNames(QByteArray(), fd, names)
        || !forEachKeptAttribute(names, [fd](const char* name) { return ::fremovexattr(fd, name) == 0; }))
        return false;
    if (!attributeNames(oldPath, -1, names))
        return false;
    const bool attributesTaken = forEachKeptAttribute(names, [&](const char* name) {
        const ssize_t size = ::getxattr(oldPath.constData(), name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = ::getxattr(oldPath.constData(), name, value.data(), value.size());
        return (read >= 0 && ::fsetxattr(fd, name, value.constData(), size_t(read), 0) == 0) || asAllowed;
    });
    mode_t mode = old.st_mode & 07777;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
        mode &= ~mode_t(S_ISUID | S_ISGID);
    if (made.st_gid != old.st_gid)
        mode &= ~mode_t(S_IRWXG);
    // The mode last: a change of owner clears the set-user-id and set-group-id bits.
    return attributesTaken && ::fchmod(fd, mode) == 0;
}

// A trailing '/' would make the system follow a final link.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool isDirBytes(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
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

// Removes the folder `name` of the open folder `dirFd` with all its content,
// never following a link; a link there is removed itself, anything else that
// is no folder is left alone (false). Goes on past what cannot be removed;
// false then. The walk keeps its open folders on a list of its own, so the
// depth of a tree costs no stack. It is not a TreeWalk on purpose: that one
// reaches items by path and reads the status of each, while here every
// removal is relative to an open folder, so a folder swapped for a link
// meanwhile cannot lead it elsewhere, and the entry's type saves the status.
bool removeTreeAt(int dirFd, const QByteArray& name)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return isAbsenceError(errno);
    if (S_ISLNK(st.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return false;

    struct Level
    {
        DIR* dir;
        int parentFd;
        QByteArray name;
    };
    QList<Level> levels;
    bool ok = true;
    auto open = [&](int parentFd, const QByteArray& entry) {
        // Another volume mounted here is no part of the tree: it stays
        // whole, and so do the folders above it.
        if (isMountedOn(parentFd, entry.constData()))
            return false;
        const int fd = ::openat(parentFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!d) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            // Not a folder after all (replaced meanwhile): removed as it is.
            if (error != ENOTDIR && error != ELOOP)
                return false;
            return ::unlinkat(parentFd, entry.constData(), 0) == 0 || errno == ENOENT;
        }
        levels.append(Level{d, parentFd, entry});
        return true;
    };
    if (!open(dirFd, name))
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
            const bool isDir = entry->d_type == DT_DIR
                || (entry->d_type == DT_UNKNOWN && ::unlinkat(fd, n, 0) != 0 && (errno == EISDIR || errno == EPERM));
            if (isDir) {
                if (!open(fd, child))
                    ok = false;
            } else if (::unlinkat(fd, n, 0) != 0 && errno != ENOENT) {
                ok = false;
            }
            continue;
        }
        if (errno != 0)
            ok = false;
        const Level done = levels.takeLast();
        ::closedir(done.dir);
        if (::unlinkat(done.parentFd, done.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

QMutex& uniqueDirMutex()
{
    static QMutex mutex;
    return mutex;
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
    struct stat st;
    if (::lstat(enc(path).constData(), &st) == 0)
        return true;
    // Nothing can stand under a name the system cannot take: a search for a
    // free name goes on past it instead of taking it for a taken one.
    return !isAbsenceError(errno) && errno != ENAMETOOLONG;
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

QByteArray FileSystem::treeStamp(const QString& folder)
{
    const PathInfo top = getPathInfo(Path::fromString(folder, true));
    if (!top.isRealDir())
        return QByteArray();
    Sha256 digest;
    TreeWalk walk;
    // Another volume mounted inside is no part of the tree: a replacement
    // never deletes it.
    walk.entering = [](const PathInfo& dir, int depth) {
        return depth > 0 && isMountPoint(dir.path.toString()) ? TreeWalk::Visit::Skip : TreeWalk::Visit::Enter;
    };
    // A folder that cannot be listed now and could before, or the reverse.
    walk.entered = [&digest](const PathInfo&, int, ErrorCode listing) {
        const qint32 code = qint32(listing);
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(&code), sizeof code));
        return true;
    };
    walk.stampedItem = [&digest](const PathInfo& item, const Stamp& stamp, int) {
        const qint64 fields[] = {qint64(stamp.type),         stamp.size,
                                 stamp.modifiedSeconds,      stamp.modifiedNanoseconds,
                                 stamp.changedSeconds,       stamp.changedNanoseconds,
                                 qint64(stamp.identity.device), qint64(stamp.identity.inode)};
        digest.addData(enc(item.path.toString()));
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

// --- Copying and moving ------------------------------------------------------

FileSystem::TargetFolder::TargetFolder(TargetFolder&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_unnamedRefused(other.m_unnamedRefused)
    , m_namedThroughProc(other.m_namedThroughProc)
    , m_pattern(std::move(other.m_pattern))
    , m_nameMax(other.m_nameMax)
{
}

FileSystem::TargetFolder& FileSystem::TargetFolder::operator=(TargetFolder&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_unnamedRefused = other.m_unnamedRefused;
        m_namedThroughProc = other.m_namedThroughProc;
        m_pattern = std::move(other.m_pattern);
        m_nameMax = other.m_nameMax;
    }
    return *this;
}

FileSystem::TargetFolder::~TargetFolder()
{
    close();
}

void FileSystem::TargetFolder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path = Path();
    m_unnamedRefused = false;
    m_namedThroughProc = false;
    m_pattern.clear();
    m_nameMax = 0;
}

ErrorCode FileSystem::copyFile(const Path& source, const Path& target, bool overwrite, const CopyProgress& progress,
                               TargetFolder* folder, bool seenFree)
{
    struct stat sourceStatus;
    FileHandle in = FileHandle::openRegularFile(enc(source.toString()), &sourceStatus);
    if (!in.isValid())
        return ErrorCode::Failed;

    // Every step below goes through the open folder: the copy lands in the
    // folder that was looked at, whatever its path names meanwhile.
    TargetFolder ownFolder;
    if (!folder)
        folder = &ownFolder;
    const Path folderPath = target.parent();
    if (folder->m_fd < 0 || folder->m_path != folderPath) {
        folder->close();
        // Not a folder on the way, or none: refused, with errno's reason.
        const int fd = ::open(enc(folderPath.toString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return ErrorCode::Refused;
        folder->m_path = folderPath;
        folder->m_fd = fd;
        const long nameMax = ::fpathconf(fd, _PC_NAME_MAX);
        folder->m_nameMax = nameMax > 0 ? nameMax : 0;
    }
    const int dir = folder->m_fd;
    const QByteArray name = enc(target.name());

    // A name the folder cannot hold is refused before any data is copied.
    if (folder->m_nameMax > 0 && name.size() > folder->m_nameMax) {
        errno = ENAMETOOLONG;
        return ErrorCode::Refused;
    }
    // A name that is taken is a conflict even where nothing can be made.
    const auto refusedOrTaken = [&] {
        const int error = errno;
        struct stat there;
        if (!overwrite && ::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return ErrorCode::TargetExists;
        }
        errno = error;
        return ErrorCode::Refused;
    };
    // Anything at the target, a dangling link too, is replaced only when
    // asked, and a folder never. A name just seen free is not looked at
    // again: a new file's naming never replaces and finds what came since,
    // where a look per file would cost a copy of a small file a tenth more.
    bool occupied = false;
    if (overwrite || !seenFree) {
        struct stat targetStatus;
        occupied = ::fstatat(dir, name.constData(), &targetStatus, AT_SYMLINK_NOFOLLOW) == 0;
        // A folder that cannot be looked into is refused before any data
        // is copied.
        if (!occupied && errno != ENOENT)
            return ErrorCode::Refused;
        if (occupied && !overwrite)
            return ErrorCode::TargetExists;
        if (occupied && S_ISDIR(targetStatus.st_mode))
            return ErrorCode::Refused;
    }

    // The copy takes the target's name only once it is complete: one cut
    // short (a crash, a kill) never stands under it, and an old target stays
    // whole until then. A new file has no name until then, where the file
    // system allows. Otherwise the partial file's name tells the next start,
    // after an instance died while it copied, that it is to be removed.
    const mode_t mode = sourceStatus.st_mode & 0777;
    FileHandle out;
    if (!occupied && !folder->m_unnamedRefused && unnamedFilesCanBeNamed()) {
        out = createUnnamedFile(dir, mode, &folder->m_unnamedRefused);
        if (!out.isValid() && !folder->m_unnamedRefused)
            return refusedOrTaken();
    }
    QByteArray partialName;
    if (!out.isValid()) {
        if (folder->m_pattern.isEmpty())
            folder->m_pattern = LeftoverJournal::filePattern(folderPath, partialStem);
        QString drawn;
        takeFreeName(folderPath, folder->m_pattern, false, &drawn, [&](const QByteArray&) {
            out = FileHandle(::openat(dir, enc(drawn).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                      mode));
            return out.isValid();
        });
        if (!out.isValid())
            return refusedOrTaken();
        partialName = enc(drawn);
    }
    const bool unnamed = partialName.isEmpty();
    if (partialFileHooks().made)
        partialFileHooks().made(target);

    // errno still tells why when the copy is given up.
    auto discard = [&](ErrorCode code) {
        const int error = errno;
        out.close();
        if (!unnamed)
            ::unlinkat(dir, partialName.constData(), 0);
        errno = error;
        return code;
    };

    ContentCopy content(in, out, sourceStatus.st_size, progress);
    const ErrorCode copied = content.run(looksSparse(sourceStatus));
    if (copied != ErrorCode::Success)
        return discard(copied);

    // File systems without POSIX times or modes (FAT, some network mounts)
    // refuse these; the data is what matters.
    // To the nanosecond, as the source has them.
    const timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    int metadataError = 0;
    if (::futimens(out.fd(), times) != 0)
        metadataError = errno;
    // The mode was given at the making; it is set again only where the
    // umask, a default ACL or the data written took some of it.
    struct stat made;
    if (::fstat(out.fd(), &made) != 0)
        return discard(ErrorCode::Failed);
    const mode_t wanted = modeForCopy(out.fd(), sourceStatus);
    if ((made.st_mode & 07777) != wanted && ::fchmod(out.fd(), wanted) != 0 && metadataError == 0)
        metadataError = errno;
    if (metadataError != 0) {
        Logger::warning(QStringLiteral("Cannot keep the times and permissions of %1: %2")
                            .arg(target.toString(), qt_error_string(metadataError)));
    }

    // A new file never replaces an item that came meanwhile: that is a
    // conflict to be asked about.
    if (unnamed) {
        if (!nameUnnamedFile(out, dir, name, &folder->m_namedThroughProc))
            return discard(errno == EEXIST ? ErrorCode::TargetExists : ErrorCode::Refused);
        // Named before closing could tell of a failed write (some file
        // systems tell only then): the name goes again while it is this file's.
        if (!out.close()) {
            const int error = errno;
            struct stat now;
            if (::fstatat(dir, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev
                && now.st_ino == made.st_ino)
                ::unlinkat(dir, name.constData(), 0);
            errno = error;
            return ErrorCode::Failed;
        }
        return ErrorCode::Success;
    }
    if (!out.close())
        return discard(ErrorCode::Failed);
    const bool placed = occupied ? ::renameat(dir, partialName.constData(), dir, name.constData()) == 0
                                 : renameNoReplaceAt(dir, partialName, dir, name);
    if (!placed) {
        const int error = errno;
        ::unlinkat(dir, partialName.constData(), 0);
        errno = error;
        return error == EEXIST && !occupied ? ErrorCode::TargetExists : ErrorCode::Refused;
    }
    return ErrorCode::Success;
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

ErrorCode FileSystem::copySymLink(const PathInfo& source, const Path& target, bool overwrite)
{
    const QByteArray sourceText = enc(source.path.toString());
    const QByteArray linkText = readLinkText(sourceText);
    struct stat st;
    if (linkText.isNull() || ::lstat(sourceText.constData(), &st) != 0)
        return ErrorCode::Failed;
    const QByteArray targetText = enc(target.toString());
    const auto makeLink = [&linkText](const QByteArray& path) {
        return ::symlink(linkText.constData(), path.constData()) == 0;
    };
    QByteArray madeText = targetText;
    if (!makeLink(targetText)) {
        if (errno != EEXIST || !overwrite)
            return ErrorCode::Failed;
        struct stat existing;
        if (::lstat(targetText.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
            return ErrorCode::Refused;
        // Made beside the old item and renamed over it: the old one stays whole until then.
        QString name;
        if (!takeFreeName(target.parent(), QStringLiteral(".ombrix-link-{}"), false, &name, makeLink))
            return ErrorCode::Refused;
        madeText = enc(target.parent().childFile(name).toString());
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool timed = ::utimensat(AT_FDCWD, madeText.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    if (madeText == targetText)
        return timed ? ErrorCode::Success : ErrorCode::Failed;
    if (timed && ::rename(madeText.constData(), targetText.constData()) == 0)
        return ErrorCode::Success;
    ::unlink(madeText.constData());
    return ErrorCode::Failed;
}

bool FileSystem::moveItem(const Path& source, const Path& target)
{
    if (source.isNull() || target.isNull())
        return false;
    return renameNoReplace(enc(source.toString()), enc(target.toString()));
}

bool FileSystem::replaceItem(const Path& source, const Path& target)
{
    if (source.isNull() || target.isNull())
        return false;
    return ::rename(withoutTrailingSlashes(enc(source.toString())).constData(),
                    withoutTrailingSlashes(enc(target.toString())).constData())
        == 0;
}

bool FileSystem::forceMoveItem(const Path& source, const Path& target, bool overwrite)
{
    if (moveItem(source, target))
        return true;
    const Path parent = target.parent();
    if (!makeDir(parent.toString()))
        return false;
    if (!exists(target.toString()))
        return moveItem(source, target);
    if (!overwrite)
        return false;
    // Deleting the old folder would reach into another volume mounted on it
    // or inside it: it stays.
    if (!mountedVolumeReason(target.toString()).isEmpty()) {
        errno = EBUSY;
        return false;
    }

    // The old item goes aside under a name of this run and is deleted only
    // once the source took its place. Both are in the journal until then.
    QRandomGenerator& random = *QRandomGenerator::global();
    const Path aside = parent.child(
        drawFreeName(parent, LeftoverJournal::runPattern(QStringLiteral(".ombrix-replaced-")), random), target.isDir());
    LeftoverJournal::Entry record = LeftoverJournal::recordReplacement(target, source, aside);
    const QByteArray targetText = withoutTrailingSlashes(enc(target.toString()));
    const QByteArray sourceText = withoutTrailingSlashes(enc(source.toString()));
    const QByteArray asideText = withoutTrailingSlashes(enc(aside.toString()));
    QByteArray oldText = asideText;
    if (replaceHooks().swap
        && ::renameat2(AT_FDCWD, sourceText.constData(), AT_FDCWD, targetText.constData(), RENAME_EXCHANGE) == 0) {
        // Swapped: the old item has the source's name, and goes beside the
        // target; where it cannot, it is deleted from there.
        replaceStep(ReplaceStep::BetweenRenames, source);
        if (!renameNoReplace(sourceText, asideText))
            oldText = sourceText;
    } else {
        // Where the file system cannot swap two names, the target's name
        // stands empty for a moment; anything else refuses the move as the
        // renames would.
        if (replaceHooks().swap && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        if (!renameNoReplace(targetText, asideText))
            return false;
        replaceStep(ReplaceStep::BetweenRenames, aside);
        if (!moveItem(source, target)) {
            const int error = errno;
            if (!renameNoReplace(asideText, targetText)) {
                Logger::warning(QStringLiteral("Cannot restore %1 from %2").arg(target.toString(), aside.toString()));
                // The journal names it at the next start.
                record.keep();
            }
            errno = error;
            return false;
        }
    }
    const QString old = FileNameCodec::decode(oldText);
    replaceStep(ReplaceStep::Deleting, Path::fromString(old, target.isDir()));
    if (!forceDeletePath(old))
        Logger::warning(QStringLiteral("Cannot delete the replaced item %1").arg(old));
    return true;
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
    if (path.isEmpty())
        return true;
    const QByteArray text = withoutTrailingSlashes(enc(path));
    struct stat st;
    if (::lstat(text.constData(), &st) != 0)
        return isAbsenceError(errno);
    if (!S_ISDIR(st.st_mode))
        return ::unlink(text.constData()) == 0;
    return removeTreeAt(AT_FDCWD, text);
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

FileSystem::DirAttributes FileSystem::dirAttributes(const Path& dir)
{
    DirAttributes attributes;
    struct stat st;
    if (dir.isNull() || ::stat(enc(dir.toString()).constData(), &st) != 0)
        return attributes;
    const auto nanoseconds = [](const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    attributes.mode = int(st.st_mode & 07777);
    attributes.owner = st.st_uid;
    attributes.group = st.st_gid;
    attributes.accessed = nanoseconds(st.st_atim);
    attributes.modified = nanoseconds(st.st_mtim);
    return attributes;
}

ErrorCode FileSystem::makeDirForCopy(const Path& path, const DirAttributes& source)
{
    if (path.isNull() || source.isNull())
        return ErrorCode::Failed;
    const QByteArray text = withoutTrailingSlashes(enc(path.toString()));
    // Owner's rights to fill it; the rest only as the source has them, until
    // the source's own bits are set once its content is in.
    const mode_t mode = (mode_t(source.mode) & 0777) | S_IRWXU;
    bool made = ::mkdir(text.constData(), mode) == 0;
    if (!made && errno == ENOENT) {
        const qsizetype slash = text.lastIndexOf('/');
        made = slash > 0 && makePath(text.left(slash)) && ::mkdir(text.constData(), mode) == 0;
    }
    return made ? ErrorCode::Success : creationErrorCode(errno);
}

bool FileSystem::setDirAttributes(const Path& dir, const DirAttributes& source)
{
    if (dir.isNull() || source.isNull())
        return false;
    const FileHandle folder(::open(withoutTrailingSlashes(enc(dir.toString())).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        return false;
    const auto time = [](qint64 nanoseconds) {
        return timespec{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    };
    const timespec times[2] = {time(source.accessed), time(source.modified)};
    const bool timesSet = ::futimens(folder.fd(), times) == 0;
    struct stat original;
    original.st_mode = mode_t(source.mode);
    original.st_uid = source.owner;
    original.st_gid = source.group;
    return ::fchmod(folder.fd(), modeForCopy(folder.fd(), original)) == 0 && timesSet;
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

ErrorCode FileSystem::replaceFileContent(const Path& file, const QByteArray& content)
{
    if (file.isNull() || file.isArchived())
        return ErrorCode::Failed;
    QByteArray target = withoutTrailingSlashes(enc(file.toString()));
    struct stat st;
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Written through: the link stays and the file it leads to changes.
        std::unique_ptr<char, decltype(&::free)> resolved(::realpath(target.constData(), nullptr), &::free);
        if (!resolved)
            return ErrorCode::Failed;
        target = resolved.get();
    }
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return writeErrorCode(errno);
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return ErrorCode::Refused;
        // A rename needs the folder's permission only; the file's own is asked here.
        if (::access(target.constData(), W_OK) != 0)
            return writeErrorCode(errno);
        if (st.st_nlink > 1)
            return rewriteInPlace(target, content);
    }

    const Path folder = Path::fromString(FileNameCodec::decode(target), false).parent();
    QString name;
    FileHandle out = createUniqueFile(folder, QStringLiteral(".ombrix-save-{}"), exists ? 0600 : 0666, &name);
    if (!out.isValid()) {
        // A folder that takes no new file may still hold a file that takes new content.
        if (exists && (errno == EACCES || errno == EPERM))
            return rewriteInPlace(target, content);
        return writeErrorCode(errno);
    }
    const QByteArray part = enc(folder.childFile(name).toString());
    const auto discard = [&](int error) {
        out.close();
        ::unlink(part.constData());
        return writeErrorCode(error);
    };
    if (exists && !takeOverIdentity(target, st, out.fd())) {
        discard(0);
        return rewriteInPlace(target, content);
    }
    if (!out.writeAll(content.constData(), content.size()))
        return discard(errno);
    // On the disk before the name moves, so that a crash cannot leave the name on an empty file.
    if (::fdatasync(out.fd()) != 0 && errno != EINVAL)
        return discard(errno);
    if (!out.close())
        return discard(errno);
    const bool placed = exists ? ::rename(part.constData(), target.constData()) == 0
                               : renameNoReplace(part, target);
    if (!placed) {
        const int error = errno;
        ::unlink(part.constData());
        return writeErrorCode(error);
    }
    return ErrorCode::Success;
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

bool FileSystem::prepareReplacement(const Path& file, const Path& original)
{
    if (file.isNull())
        return false;
    const FileHandle handle(::open(withoutTrailingSlashes(enc(file.toString())).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!handle.isValid())
        return false;
    if (!original.isNull()) {
        const QByteArray originalText = withoutTrailingSlashes(enc(original.toString()));
        struct stat old;
        if (::lstat(originalText.constData(), &old) != 0 || !takeOverIdentity(originalText, old, handle.fd(), true))
            return false;
    }
    return ::fdatasync(handle.fd()) == 0 || errno == EINVAL;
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

void FileSystem::setUniqueNameHooks(NumberDraw draw, BeforeTaking beforeTaking)
{
    uniqueNameHooks() = UniqueNameHooks{std::move(draw), std::move(beforeTaking)};
}

void FileSystem::setPartialFileHooks(bool refuseUnnamed, PartialMade made)
{
    partialFileHooks() = PartialFileHooks{refuseUnnamed, std::move(made)};
}

void FileSystem::setReplaceHooks(bool swap, ReplaceHook hook)
{
    replaceHooks() = ReplaceHooks{swap, std::move(hook)};
}

bool FileSystem::setLastModified(const Path& path, const QDateTime& time)
{
    const time_t seconds = time_t(time.toSecsSinceEpoch());
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, enc(path.toString()).constData(), times, 0) == 0;
}

}
