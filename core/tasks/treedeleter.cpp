#include "core/tasks/treedeleter.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/coretaskutils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB {

namespace {

using Attempt = CoreTaskUtils::DeleteAttempt;
using Kind = CoreTaskUtils::ItemKind;

Attempt unlinkAt(int dirFd, const QByteArray& name, int flags)
{
    if (::unlinkat(dirFd, name.constData(), flags) == 0)
        return Attempt::of(true, 0);
    const int error = errno;
    return Attempt::of(error == ENOENT, error);
}

// One try of `attempt` at the item, after the item's check.
Attempt tryChecked(const TreeDeleter::ItemCheck& check, int item, const std::function<Attempt()>& attempt)
{
    if (check && !check(item)) {
        Attempt kept;
        kept.kept = true;
        return kept;
    }
    return attempt();
}

// What took the place of a folder that cannot be opened as one.
Kind kindAt(int dirFd, const QByteArray& name)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return Kind::Link;
    return Kind::File;
}

}

TreeDeleter::TreeDeleter(AbstractJob* job, const Paths& paths, const QList<bool>& links)
    : m_job(job)
    , m_paths(paths)
    , m_links(links)
{
}

bool TreeDeleter::deleteItem(int& index)
{
    if (index < 0 || index >= m_paths.size())
        return false;
    // The path of a top item is followed as given: that is what was asked for.
    return deleteEntry(AT_FDCWD, FileNameCodec::encode(m_paths.at(index).toString()), index);
}

void TreeDeleter::done(int index, int next, bool deleted) const
{
    if (m_done)
        m_done(index, next, deleted);
}

bool TreeDeleter::deleteEntry(int dirFd, const QByteArray& name, int& index)
{
    const int item = index++;
    const Path path = m_paths.at(item);
    if (m_started)
        m_started(item);

    bool deleted = false;
    if (path.isFile() || isLink(item)) {
        const Kind kind = isLink(item) ? Kind::Link : Kind::File;
        deleted = CoreTaskUtils::deleteAsking(
            m_job, path, kind, [&] { return tryChecked(m_check, item, [&] { return unlinkAt(dirFd, name, 0); }); });
        // Nothing lies below a file or link: whatever is listed there is not ours.
        passOver(path, index, false);
    } else {
        deleted = deleteFolderEntry(dirFd, name, index, item);
    }
    done(item, index, deleted);
    return deleted;
}

bool TreeDeleter::deleteFolderEntry(int dirFd, const QByteArray& name, int& index, int item)
{
    const Path path = m_paths.at(item);

    if (FileSystem::isMountPointAt(dirFd, name)) {
        // Another volume's content is not entered: it stays whole, and the
        // folder it is mounted on with it, until it is unmounted.
        passOver(path, index, false);
        return CoreTaskUtils::deleteAsking(m_job, path, Kind::Dir, [&] {
            return tryChecked(m_check, item, [&] {
                Attempt attempt;
                attempt.mountPoint = FileSystem::isMountPointAt(dirFd, name);
                if (!attempt.mountPoint)
                    attempt = unlinkAt(dirFd, name, AT_REMOVEDIR);
                return attempt;
            });
        });
    }

    FileHandle dir;
    bool gone = false;
    bool replaced = false;
    const auto reach = [&] {
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = fd >= 0 ? 0 : errno;
        if (fd >= 0)
            dir = FileHandle(fd);
        else if (error == ENOENT)
            gone = true;
        else if (error == ELOOP || error == ENOTDIR)
            replaced = true;
        // Reached, or nothing to reach any more: the try is done.
        return Attempt::of(fd >= 0 || gone || replaced, error);
    };
    const bool reached = CoreTaskUtils::deleteAsking(m_job, path, Kind::Dir,
                                                     [&] { return tryChecked(m_check, item, reach); });

    if (!reached) {
        passOver(path, index, false);
        return false;
    }
    if (gone) {
        // Whatever was listed below went with it.
        passOver(path, index, true);
        return true;
    }
    if (replaced) {
        // No folder any more: what is there now is removed, never followed,
        // and the items listed below it are not reachable through it.
        passOver(path, index, false);
        const Kind kind = kindAt(dirFd, name);
        return CoreTaskUtils::deleteAsking(
            m_job, path, kind, [&] { return tryChecked(m_check, item, [&] { return unlinkAt(dirFd, name, 0); }); });
    }

    bool allDeleted = true;
    while (index < m_paths.size() && m_paths.at(index).parent() == path) {
        if (!deleteEntry(dir.fd(), FileNameCodec::encode(m_paths.at(index).name()), index))
            allDeleted = false;
        if (!m_job->handlePauseOrAbort())
            return false;
    }
    if (!allDeleted)
        return false;
    return CoreTaskUtils::deleteAsking(m_job, path, Kind::Dir, [&] {
        Attempt attempt = unlinkAt(dirFd, name, AT_REMOVEDIR);
        attempt.unlisted = m_unlisted.value(item);
        return attempt;
    });
}

void TreeDeleter::passOver(const Path& dir, int& index, bool gone)
{
    // A sibling next is below nothing of `dir`: the common case, answered
    // without making the texts.
    if (index >= m_paths.size() || m_paths.at(index).parent() == dir.parent())
        return;
    // By text, so that a file path with items listed below it counts too.
    QString prefix = dir.toString();
    if (!prefix.endsWith(Path::separator()))
        prefix += Path::separator();
    while (index < m_paths.size() && m_paths.at(index).toString().startsWith(prefix)) {
        const int item = index++;
        done(item, index, gone);
    }
}

}
