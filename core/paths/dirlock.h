#pragma once

#include "core/paths/path.h"

#include <QString>

#include <memory>

class QLockFile;

namespace OB {

// The lock file "lock" inside a folder. It records the holding process and is
// taken over only when that process no longer runs, never because of its age:
// a folder of an instance that runs for days stays its own. The lock is
// reached through a descriptor of the folder, so the folder may be renamed
// while the lock is held and releasing it still removes the right file.
class DirLock
{
public:
    explicit DirLock(const Path& dir);
    ~DirLock();
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

    // Without waiting; false when another running process holds the lock or
    // the file cannot be made.
    bool tryLock();
    bool isLocked() const;

    // The lock file's path as the folder was named when the object was made.
    QString filePath() const { return m_filePath; }

    // True when nobody holds the folder's lock. A folder without the file,
    // and one whose file names a process of this host that has ended, counts
    // as free without a lock taken; otherwise the lock is taken and released
    // at once.
    static bool isFree(const Path& dir);

    static QString fileName();

private:
    QString m_filePath;
    int m_dirFd = -1;
    std::unique_ptr<QLockFile> m_lock;
};

}
