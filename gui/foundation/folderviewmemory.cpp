#include "gui/foundation/folderviewmemory.h"

#include "core/paths/filesystem.h"
#include "core/paths/path.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace OB {

bool FolderViewMemory::hasThumbnailMode(const Path& folder) const
{
    return !folder.isNull() && m_thumbnailedDirs.contains(folder.toString());
}

void FolderViewMemory::setThumbnailMode(const Path& folder, bool on)
{
    if (folder.isNull())
        return;
    if (on)
        m_thumbnailedDirs.insert(folder.toString());
    else
        m_thumbnailedDirs.remove(folder.toString());
}

QStringList FolderViewMemory::thumbnailedDirs() const
{
    return QStringList(m_thumbnailedDirs.cbegin(), m_thumbnailedDirs.cend());
}

void FolderViewMemory::addThumbnailedDirs(const QStringList& dirs)
{
    for (const QString& dir : dirs)
        m_thumbnailedDirs.insert(dir);
}

Sorting FolderViewMemory::sortingForFolder(const Path& folder) const
{
    if (folder.isNull())
        return Sorting();
    return m_sortings.value(folder.toString());
}

void FolderViewMemory::setSortingForFolder(const Path& folder, const Sorting& sorting)
{
    if (folder.isNull())
        return;
    if (sorting.isDefault())
        m_sortings.remove(folder.toString());
    else
        m_sortings.insert(folder.toString(), sorting);
}

void FolderViewMemory::readSortingFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Split at line feeds only: a carriage return may belong to a path.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& bytes : lines) {
        QString line = QString::fromUtf8(bytes);
        // A file edited elsewhere may end its lines with "\r\n"; the number
        // before it is the order, never a path.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList parts = line.split(QLatin1Char(';'));
        if (parts.size() != 3)
            continue;
        // A text that is no number reads as 0.
        const int column = parts.at(1).toInt();
        const int order = parts.at(2).toInt();
        // The order becomes a two-valued enumeration; any other number has no
        // meaning and would be an invalid value of it.
        if (order != Qt::AscendingOrder && order != Qt::DescendingOrder)
            continue;
        m_sortings.insert(parts.at(0), Sorting{column, Qt::SortOrder(order)});
    }
}

bool FolderViewMemory::writeSortingFile(const QString& fileName) const
{
    QByteArray content;
    for (auto it = m_sortings.cbegin(); it != m_sortings.cend(); ++it) {
        const QString& path = it.key();
        if (path.contains(QLatin1Char('\n')) || !FileSystem::exists(path))
            continue;
        content += path.toUtf8() + ';' + QByteArray::number(it.value().column) + ';'
                   + QByteArray::number(int(it.value().order)) + '\n';
    }
    FileSystem::makeDir(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The commit does not see a failure of the last flush of buffered data
    // (a full disk), so the data is flushed and checked first.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}
