#include "core/tasks/archives/archivemanager.h"

#include "core/paths/filesystem.h"
#include "core/tasks/archives/archiveutils.h"

#include <utility>

namespace OB {

QByteArray ArchiveManager::getPassword(const Path& archive) const
{
    QMutexLocker locker(&m_mutex);
    const int index = findPasswordIndex(archive);
    if (index < 0)
        return QByteArray();
    const auto [size, timestamp] = FileSystem::pathStats(archive.toString());
    const ArchivePassword& entry = m_passwords.at(index);
    if (entry.size == size && entry.timestamp == timestamp)
        return entry.password;
    m_passwords.removeAt(index);
    return QByteArray();
}

void ArchiveManager::setPassword(const Path& archive, const QByteArray& password)
{
    QMutexLocker locker(&m_mutex);
    const auto [size, timestamp] = FileSystem::pathStats(archive.toString());
    const ArchivePassword entry{archive, size, timestamp, password};
    const int index = findPasswordIndex(archive);
    if (index < 0)
        m_passwords.append(entry);
    else
        m_passwords[index] = entry;
}

int ArchiveManager::findPasswordIndex(const Path& archive) const
{
    for (int i = 0; i < m_passwords.size(); ++i) {
        if (m_passwords.at(i).archive == archive)
            return i;
    }
    return -1;
}

// --- Listing cache ---

CachedArchive ArchiveManager::getOrLoadArchive(const Path& path, ArchiverCallback* callback)
{
    const CachedArchive cached = getCachedArchive(path.toString());
    if (!cached.isNull() && !cached.needsRefresh())
        return cached;
    // Listed without the mutex: the archiver may run long and ask the user.
    // Two threads may list the same archive at once; the entry stored last stays.
    const CachedArchive loaded = ArchiveUtils::loadArchive(path, callback);
    setArchive(loaded);
    return loaded;
}

CachedArchive ArchiveManager::getCachedArchive(QString key) const
{
    if (key.endsWith(Path::separator()))
        key.chop(1);
    QMutexLocker locker(&m_mutex);
    return m_archives.value(key);
}

void ArchiveManager::releaseUnused(const Path& archive)
{
    // Keyed as the lookups key it: the text without a trailing '/'.
    QString key = archive.toString();
    if (key.endsWith(Path::separator()))
        key.chop(1);
    CachedArchive released;  // a large listing is freed after the mutex is released
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_archives.find(key);
        if (it == m_archives.end() || it->isShared())
            return;
        released = std::move(*it);
        m_archives.erase(it);
    }
}

void ArchiveManager::forgetArchive(const Path& archive)
{
    QString key = archive.toString();
    if (key.endsWith(Path::separator()))
        key.chop(1);
    CachedArchive forgotten;  // a large listing is freed after the mutex is released
    {
        QMutexLocker locker(&m_mutex);
        forgotten = m_archives.take(key);
    }
}

void ArchiveManager::setArchive(const CachedArchive& archive)
{
    const QString key = archive.archiveRoot().toString();
    CachedArchive replaced;  // a large listing is freed after the mutex is released
    {
        QMutexLocker locker(&m_mutex);
        replaced = std::exchange(m_archives[key], archive);
    }
}

}
