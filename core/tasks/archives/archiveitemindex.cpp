/*
 * Files a flat record list into folders in one pass and answers lookups from two hashes. The
 * constructor asks folderIndex() for the folder a path lies in, which also makes missing parents,
 * and adds an entry there. A second loop then names the subfolders that got no record of their
 * own. Folders are referred to by their index in m_folders, with 0 for the archive root, while
 * names and keys are views into the records' paths.
 */
#include "core/tasks/archives/archiveitemindex.h"

namespace OB {

// What is known of each folder only while the index is built.
struct ArchiveItemIndex::Building
{
    // The three vectors run parallel to m_folders: code that adds a folder must add one element to
    // each, or the indexes no longer match.
    std::vector<QStringView> names;
    std::vector<bool> hasRecord;
    std::vector<QList<int>> subfolders;     // in the order first seen
};

ArchiveItemIndex::ArchiveItemIndex(const ArchiveItems& items)
{
    Building building;
    // The root takes index 0 and gets no key, so records without a '/' are filed there directly.
    m_folders.emplace_back();
    building.names.emplace_back();
    building.hasRecord.push_back(false);
    building.subfolders.emplace_back();
    m_firstRecords.reserve(items.size());

    for (int i = 0; i < items.size(); ++i) {
        const QStringView path(items.at(i).path);
        if (path.isEmpty())
            continue;
        // Of several records with the same path the first one keeps the lookup; the later ones
        // still become entries.
        if (!m_firstRecords.contains(path))
            m_firstRecords.insert(path, i);

        const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
        if (last < 0) {
            m_folders.front().entries.append({i, false});
        } else if (last == path.size() - 1) {
            // A folder's own record: it stands in the folder and in its parent.
            const QStringView key = path.first(last);
            // Kept as an index, not a reference, because folderIndex() may grow m_folders and move
            // its elements.
            const int folder = folderIndex(key, building);
            m_folders[folder].entries.append({i, true});
            building.hasRecord[folder] = true;
            const qsizetype parentEnd = key.lastIndexOf(QLatin1Char('/'));
            // This lookup cannot miss, since folderIndex() has just found or made the parents too:
            // for "docs/sub/" the key is "docs/sub" and the parent "docs".
            const int parent = parentEnd < 0 ? 0 : m_folderIndexes.value(key.first(parentEnd));
            m_folders[parent].entries.append({i, false});
        } else {
            const int folder = folderIndex(path.first(last), building);
            m_folders[folder].entries.append({i, false});
        }
    }

    // Folders with a record of their own are listed through it; the others
    // are made up from the deeper records that name them.
    for (size_t folder = 0; folder < m_folders.size(); ++folder) {
        for (const int sub : building.subfolders[folder]) {
            if (!building.hasRecord[sub])
                m_folders[folder].implicitNames.append(building.names[sub]);
        }
    }
}

const ArchiveItemIndex::Folder* ArchiveItemIndex::folder(QStringView key) const
{
    const auto it = m_folderIndexes.constFind(key);
    return it == m_folderIndexes.cend() ? nullptr : &m_folders[size_t(it.value())];
}

int ArchiveItemIndex::firstRecord(QStringView path) const
{
    return m_firstRecords.value(path, -1);
}

// The folder of the key, made with every missing folder above it.
int ArchiveItemIndex::folderIndex(QStringView key, Building& building)
{
    const auto found = m_folderIndexes.constFind(key);
    if (found != m_folderIndexes.cend())
        return found.value();

    // Collects missing folders from the deepest up. For "a/b/c" with only "a" known it ends as
    // "a/b/c", "a/b", and parent is the index of "a".
    QList<QStringView> missing{key};
    int parent = 0;
    for (;;) {
        const QStringView current = missing.last();
        const qsizetype end = current.lastIndexOf(QLatin1Char('/'));
        if (end < 0)
            break;
        const QStringView above = current.first(end);
        const auto it = m_folderIndexes.constFind(above);
        if (it != m_folderIndexes.cend()) {
            parent = it.value();
            break;
        }
        missing.append(above);
    }

    // Made from the top down, so that the parent has its index before a child is added to its
    // subfolders.
    for (qsizetype i = missing.size() - 1; i >= 0; --i) {
        const QStringView current = missing.at(i);
        const int index = int(m_folders.size());
        m_folders.emplace_back();
        building.names.push_back(current.sliced(current.lastIndexOf(QLatin1Char('/')) + 1));
        building.hasRecord.push_back(false);
        building.subfolders.emplace_back();
        building.subfolders[size_t(parent)].append(index);
        m_folderIndexes.insert(current, index);
        parent = index;
    }
    return parent;
}

}
