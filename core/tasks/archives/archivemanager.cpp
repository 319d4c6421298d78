#include "core/tasks/archives/archivemanager.h"

#include "core/paths/filesystem.h"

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

}
