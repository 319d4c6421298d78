// Copying files, links and folders: the data goes to a file of the target's
// folder that takes the target's name only once it is whole.

#include "core/paths/filesystem.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystemsteps.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/logger.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace OB {

using namespace FileSystemSteps;

namespace {

// Big chunks let the kernel copy (or share extents) in few calls; progress and
// cancel still come once per chunk.
constexpr qint64 copyChunkSize = 4 * 1024 * 1024;
// Copies through this process (across file systems) use a buffer that stays
// in the processor's cache between the read and the write; a big one makes
// every byte travel through memory twice more.
constexpr qint64 bufferedChunkSize = 128 * 1024;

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

// Puts the whole copy at `partial` in the place of the old item at `name` of
// the open folder, only while the old item is as an answer covered it:
// looked at just before, with its change time, and where the file system can
// swap the two names, once more when it is set aside by the swap, where no
// path leads to it any more (by its content: the swap moves its change
// time). Otherwise the old item keeps its name and the copy goes.
ErrorCode placeOverCovered(int dir, const Path& folder, const QByteArray& partial, const QByteArray& name,
                           const FileSystem::Stamp& covered)
{
    const auto dropped = [&](ErrorCode code, int error) {
        ::unlinkat(dir, partial.constData(), 0);
        errno = error;
        return code;
    };
    struct stat st;
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || stampOf(st) != covered)
        return dropped(ErrorCode::TargetExists, EEXIST);
    if (namesSwap() && ::renameat2(dir, partial.constData(), dir, name.constData(), RENAME_EXCHANGE) == 0) {
        replaceStep(FileSystem::ReplaceStep::BetweenRenames, folder.childFile(FileNameCodec::decode(partial)));
        if (::fstatat(dir, partial.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && stampOf(st).isSameContent(covered)) {
            if (::unlinkat(dir, partial.constData(), 0) != 0)
                Logger::warning(QStringLiteral("Cannot delete the replaced file %1").arg(FileNameCodec::decode(name)));
            return ErrorCode::Success;
        }
        // Changed meanwhile: back under its name, and the copy goes.
        if (::renameat2(dir, partial.constData(), dir, name.constData(), RENAME_EXCHANGE) == 0)
            return dropped(ErrorCode::TargetExists, EEXIST);
        // A name taken meanwhile: kept under a name of the run that no start
        // removes, and said where.
        QString kept;
        const bool named = takeFreeName(Path::root(), replacedPattern(),
                                        false, &kept, [&](const QByteArray&) {
                                            return renameNoReplaceAt(dir, partial, dir, enc(kept));
                                        });
        Logger::warning(QStringLiteral("The file replaced by %1 changed meanwhile and is kept as %2")
                            .arg(FileNameCodec::decode(name), named ? kept : FileNameCodec::decode(partial)));
        errno = EEXIST;
        return ErrorCode::TargetExists;
    }
    // Where the file system cannot swap two names, it goes over the item as
    // it was just looked at; anything else refuses it as the rename would.
    if (namesSwap() && !swapUnsupported(errno))
        return dropped(ErrorCode::Refused, errno);
    if (::renameat(dir, partial.constData(), dir, name.constData()) != 0)
        return dropped(ErrorCode::Refused, errno);
    return ErrorCode::Success;
}

// Gives a copied folder, open for reading, the source's times and mode.
bool setFolderAttributes(const FileHandle& folder, const FileSystem::DirAttributes& source)
{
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

bool FileSystem::TargetFolder::open(const Path& path, const TargetFolder* parent)
{
    close();
    const int fd = parent && parent->m_fd >= 0 && parent->m_path == path.parent()
        ? ::openat(parent->m_fd, enc(path.name()).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
        : ::open(enc(path.toString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_path = path;
    m_fd = fd;
    const long nameMax = ::fpathconf(fd, _PC_NAME_MAX);
    m_nameMax = nameMax > 0 ? nameMax : 0;
    return true;
}

bool FileSystem::TargetFolder::isAtPath() const
{
    struct stat held;
    struct stat named;
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0
        && ::lstat(withoutTrailingSlashes(enc(m_path.toString())).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

QString FileSystem::TargetFolder::currentPath() const
{
    if (m_fd < 0)
        return QString();
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", m_fd);
    const QByteArray now = readLinkText(entry);
    // A folder that was removed is told so in place of a path.
    if (!now.startsWith('/') || now.endsWith(" (deleted)"))
        return QString();
    return FileNameCodec::decode(now);
}

ErrorCode FileSystem::copyFile(const Path& source, const Path& target, bool overwrite, const CopyProgress& progress,
                               TargetFolder* folder, bool seenFree, const Stamp* covered)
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
    // Not a folder on the way, or none: refused, with errno's reason.
    if ((folder->m_fd < 0 || folder->m_path != folderPath) && !folder->open(folderPath))
        return ErrorCode::Refused;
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
    if (occupied && covered && !covered->isNull())
        return placeOverCovered(dir, folderPath, partialName, name, *covered);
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

ErrorCode FileSystem::copySymLink(const PathInfo& source, const Path& target, bool overwrite,
                                  const TargetFolder* folder)
{
    const QByteArray sourceText = enc(source.path.toString());
    const QByteArray linkText = readLinkText(sourceText);
    struct stat st;
    if (linkText.isNull() || ::lstat(sourceText.constData(), &st) != 0)
        return ErrorCode::Failed;
    if (folder && folder->m_fd >= 0 && folder->m_path == target.parent()) {
        // Into the open folder: made there, whatever its path names now.
        const QByteArray name = enc(target.name());
        if (::symlinkat(linkText.constData(), folder->m_fd, name.constData()) != 0) {
            if (errno != EEXIST || !overwrite)
                return ErrorCode::Failed;
        } else {
            const timespec times[2] = {st.st_atim, st.st_mtim};
            return ::utimensat(folder->m_fd, name.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 ? ErrorCode::Success
                                                                                                : ErrorCode::Failed;
        }
    }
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
    return setFolderAttributes(folder, source);
}

bool FileSystem::setDirAttributes(const TargetFolder& dir, const DirAttributes& source)
{
    if (dir.m_fd < 0 || source.isNull())
        return false;
    // A descriptor that only holds the place is opened for real.
    const FileHandle folder(::openat(dir.m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return setFolderAttributes(folder, source);
}

ErrorCode FileSystem::makeDirForCopy(const Path& path, const DirAttributes& source, const TargetFolder& parent,
                                     TargetFolder* made)
{
    made->close();
    if (path.isNull() || source.isNull() || parent.m_fd < 0 || parent.m_path != path.parent())
        return ErrorCode::Failed;
    // A folder past the path limit could be made through the one above it,
    // but no path would reach it afterwards (not the user's, not another
    // program's): refused as a making by its path would be.
    if (withoutTrailingSlashes(enc(path.toString())).size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return creationErrorCode(errno);
    }
    // As makeDirForCopy() by path.
    const mode_t mode = (mode_t(source.mode) & 0777) | S_IRWXU;
    if (::mkdirat(parent.m_fd, enc(path.name()).constData(), mode) != 0)
        return creationErrorCode(errno);
    // Another item that took the name since is no folder of this copy.
    return made->open(path, &parent) ? ErrorCode::Success : ErrorCode::Failed;
}

void FileSystem::setPartialFileHooks(bool refuseUnnamed, PartialMade made)
{
    partialFileHooks() = PartialFileHooks{refuseUnnamed, std::move(made)};
}

}
