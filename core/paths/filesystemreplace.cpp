// Putting an item in the place of another: moving it there, and giving a
// file new content, so that the name holds the old or the new item whole.

#include "core/paths/filesystem.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystemsteps.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/logger.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace OB {

using namespace FileSystemSteps;

namespace {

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
    // The mode last: a change of owner clears the set-user-id and set-group-id
    // bits, and an access list taken or removed moves the group's.
    if (!attributesTaken || ::fstat(fd, &made) != 0)
        return false;
    if ((made.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0)
        return true;
    // A volume that keeps no modes (FAT through FUSE, phone and cloud mounts)
    // refuses every change of one: the file then is as open as the volume
    // makes every file, which will do where that is no more than the original.
    const int error = errno;
    const bool keepsNoModes = error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
    if (asAllowed && keepsNoModes && ::fstat(fd, &made) == 0 && (made.st_mode & 07777 & ~mode) == 0)
        return true;
    errno = error;
    return false;
}

// What the old item, set aside at `old`, is against what the answer
// covered: Done when it is that. The rename moved its own change time; the
// tree's items keep theirs. A folder inside that cannot be listed goes to
// `unlisted`.
FileSystem::Replacement::Outcome lookAtSetAside(const QByteArray& old, const FileSystem::Covered& covered,
                                                QString* unlisted)
{
    using Outcome = FileSystem::Replacement::Outcome;
    struct stat st;
    if (::lstat(old.constData(), &st) != 0 || !stampOf(st).isSameContent(covered.stamp))
        return Outcome::Changed;
    if (!S_ISDIR(st.st_mode))
        return Outcome::Done;
    // An answer that saw no tree covers none.
    if (covered.tree.isEmpty())
        return Outcome::Changed;
    const QByteArray tree = FileSystem::treeStamp(FileNameCodec::decode(old), unlisted);
    if (!unlisted->isEmpty())
        return Outcome::Unlisted;
    return tree == covered.tree ? Outcome::Done : Outcome::Changed;
}

// After a look at the old item found it changed: the new item goes back to
// the source's name and the old one to the target's. False when a name was
// taken meanwhile.
bool putBack(const QByteArray& source, const QByteArray& target, const QByteArray& old)
{
    if (old == source)
        return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0;
    if (!renameNoReplace(target, source))
        return false;
    if (renameNoReplace(old, target))
        return true;
    // The replacement stands, as it did before the try.
    renameNoReplace(source, target);
    return false;
}

}

bool FileSystemSteps::swapUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

QString FileSystemSteps::replacedPattern()
{
    return LeftoverJournal::runPattern(QStringLiteral(".ombrix-replaced-"));
}

bool FileSystemSteps::namesSwap()
{
    return replaceHooks().swap;
}

void FileSystemSteps::replaceStep(FileSystem::ReplaceStep step, const Path& oldItem)
{
    if (replaceHooks().hook)
        replaceHooks().hook(step, oldItem);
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
    if (overwrite) {
        const Replacement replaced = moveReplacing(source, target, Covered());
        errno = replaced.error;
        return replaced.outcome == Replacement::Outcome::Done || replaced.outcome == Replacement::Outcome::Kept;
    }
    if (moveItem(source, target))
        return true;
    if (!makeDir(target.parent().toString()))
        return false;
    return moveItem(source, target);
}

FileSystem::Replacement FileSystem::moveReplacing(const Path& source, const Path& target, const Covered& covered)
{
    using Outcome = Replacement::Outcome;
    Replacement result;
    const auto failed = [&result] {
        result.outcome = Outcome::Failed;
        result.error = errno;
        return result;
    };
    if (moveItem(source, target)) {
        result.outcome = Outcome::Done;
        return result;
    }
    const Path parent = target.parent();
    if (!makeDir(parent.toString()))
        return failed();
    if (!exists(target.toString())) {
        if (!moveItem(source, target))
            return failed();
        result.outcome = Outcome::Done;
        return result;
    }
    // Deleting the old folder would reach into another volume mounted on it
    // or inside it: it stays.
    if (!mountedVolumeReason(target.toString()).isEmpty()) {
        errno = EBUSY;
        return failed();
    }
    const QByteArray targetText = withoutTrailingSlashes(enc(target.toString()));
    const QByteArray sourceText = withoutTrailingSlashes(enc(source.toString()));
    // Its change time to the last: set aside, the item has a new one.
    struct stat st;
    if (!covered.isNull() && (::lstat(targetText.constData(), &st) != 0 || stampOf(st) != covered.stamp)) {
        result.outcome = Outcome::Changed;
        return result;
    }

    // The old item goes aside under a name of this run and is deleted only
    // once the source took its place. Both are in the journal until then.
    QRandomGenerator& random = *QRandomGenerator::global();
    const Path aside = parent.child(
        drawFreeName(parent, replacedPattern(), random), target.isDir());
    LeftoverJournal::Entry record = LeftoverJournal::recordReplacement(target, source, aside);
    const QByteArray asideText = withoutTrailingSlashes(enc(aside.toString()));
    QByteArray oldText = asideText;
    if (replaceHooks().swap
        && ::renameat2(AT_FDCWD, sourceText.constData(), AT_FDCWD, targetText.constData(), RENAME_EXCHANGE) == 0) {
        // Swapped: the old item has the source's name, and goes beside the
        // target; where it cannot, it is looked at and deleted from there.
        replaceStep(ReplaceStep::BetweenRenames, source);
        if (!renameNoReplace(sourceText, asideText))
            oldText = sourceText;
    } else {
        // Where the file system cannot swap two names, the target's name
        // stands empty for a moment; anything else refuses the move as the
        // renames would.
        if (replaceHooks().swap && !swapUnsupported(errno))
            return failed();
        if (!renameNoReplace(targetText, asideText))
            return failed();
        replaceStep(ReplaceStep::BetweenRenames, aside);
        if (!moveItem(source, target)) {
            const int error = errno;
            if (!renameNoReplace(asideText, targetText)) {
                Logger::warning(QStringLiteral("Cannot restore %1 from %2").arg(target.toString(), aside.toString()));
                // The journal names it at the next start.
                record.keep();
            }
            errno = error;
            return failed();
        }
    }
    const QString old = FileNameCodec::decode(oldText);

    const Path oldPath = Path::fromString(old, target.isDir());

    // Looked at where it is now: whatever is saved by its path from now on
    // goes into the new item.
    QString unlisted;
    const Outcome seen = covered.isNull() ? Outcome::Done : lookAtSetAside(oldText, covered, &unlisted);
    if (seen != Outcome::Done) {
        if (putBack(sourceText, targetText, oldText)) {
            result.outcome = seen;
            // Named where it is again.
            if (!unlisted.isEmpty())
                result.item = FileNameCodec::decode(targetText) + unlisted.mid(old.size());
            return result;
        }
        Logger::warning(QStringLiteral("Cannot give %1 its name back from %2").arg(target.toString(), old));
        result.outcome = Outcome::Kept;
        result.aside = oldPath;
        return result;
    }
    result.aside = oldPath;

    // From here on the start after an abrupt end finishes the replacement;
    // where that cannot be recorded, the old item stays whole and is named.
    if (record.isRecorded() && !record.oldItemChecked()) {
        result.error = errno;
        result.item = old;
        result.outcome = Outcome::Kept;
        return result;
    }
    replaceStep(ReplaceStep::Deleting, oldPath);
    if (!forceDeletePath(old, &result.item, &result.error)) {
        // What the deletion could not remove is told, with where the rest of
        // the old item is.
        Logger::warning(QStringLiteral("Cannot delete the replaced item %1").arg(old));
        result.outcome = Outcome::Kept;
        return result;
    }
    result.outcome = Outcome::Done;
    result.aside = Path();
    return result;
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

void FileSystem::setReplaceHooks(bool swap, ReplaceHook hook)
{
    replaceHooks() = ReplaceHooks{swap, std::move(hook)};
}

}
