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
    Attempt attempt;
    if (::unlinkat(dirFd, name.constData(), flags) == 0 || errno == ENOENT) {
        attempt.gone = true;
    } else {
        attempt.notEmpty = errno == ENOTEMPTY || errno == EEXIST;
        attempt.accessDenied = errno == EACCES || errno == EPERM;
    }
    return attempt;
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
        Attempt attempt;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            dir = FileHandle(fd);
            attempt.gone = true;
        } else if (errno == ENOENT) {
            gone = attempt.gone = true;
        } else if (errno == ELOOP || errno == ENOTDIR) {
            replaced = attempt.gone = true;
        } else {
            attempt.accessDenied = true;
        }
        return attempt;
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
    return CoreTaskUtils::deleteAsking(m_job, path, Kind::Dir,
                                       [&] { return unlinkAt(dirFd, name, AT_REMOVEDIR); });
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
