#pragma once

#include "core/paths/path.h"
#include "core/tasks/archives/cachedarchive.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

namespace OB {

class ArchiverCallback;

// A remembered archive password, valid while its archive file keeps the size
// and time it had when the password was stored.
struct ArchivePassword
{
    Path archive;
    qint64 size = 0;
    qint64 timestamp = 0;
    QByteArray password;  // masked, never in the clear
};

// Process-wide memory of archive passwords and listings. Every public
// operation takes the mutex itself; results are copies. The mutex is never
// held while the archiver runs or a callback asks the user.
class ArchiveManager
{
public:
    ArchiveManager() = default;
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    // The masked password of the archive file, or empty. A password whose file
    // changed since it was stored is forgotten here.
    QByteArray getPassword(const Path& archive) const;
    // Remembers a masked password with the archive file's current size and time.
    void setPassword(const Path& archive, const QByteArray& password);

    // The listing of the archive (its file or its archive root): the cached
    // one while the file keeps its size and time, else a new listing, which
    // is stored whatever its outcome. A failed listing is tried again at the
    // next request. Blocks while the archiver runs; the callback (may be
    // null) answers its password question.
    CachedArchive getOrLoadArchive(const Path& path, ArchiverCallback* callback);
    // The cached entry of the archive file's text (a trailing '/' is allowed),
    // or the null entry; never lists.
    CachedArchive getCachedArchive(QString key) const;
    // Stores the entry under its archive file's text, replacing an older one.
    void setArchive(const CachedArchive& archive);
    // Forgets the listing of the archive (its file or its archive root) when
    // nobody holds a copy of it any more: a panel that leaves an archive
    // gives its memory back unless another one shows it.
    void releaseUnused(const Path& archive);
    // Forgets the listing of the archive (its file or its archive root) at
    // once: the file was just replaced by a changed one, which may have kept
    // the old one's size and time.
    void forgetArchive(const Path& archive);

private:
    int findPasswordIndex(const Path& archive) const;  // with the mutex held

    mutable QMutex m_mutex;
    // Lookups drop stale entries, so the list changes under const operations too.
    mutable QList<ArchivePassword> m_passwords;
    // The archives listed so far, by their file's text, until released.
    QHash<QString, CachedArchive> m_archives;
};

}
