#pragma once

#include "core/paths/path.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

namespace OB {

// A remembered archive password, valid while its archive file keeps the size
// and time it had when the password was stored.
struct ArchivePassword
{
    Path archive;
    qint64 size = 0;
    qint64 timestamp = 0;
    QByteArray password;  // masked, never in the clear
};

// Process-wide memory of archive passwords (and the archive listing cache).
// Every public operation takes the mutex itself; results are copies.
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

private:
    int findPasswordIndex(const Path& archive) const;  // with the mutex held

    mutable QMutex m_mutex;
    // Lookups drop stale entries, so the list changes under const operations too.
    mutable QList<ArchivePassword> m_passwords;
};

}
