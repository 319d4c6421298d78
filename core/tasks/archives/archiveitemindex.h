#pragma once

#include "core/tasks/archives/archiveitem.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <vector>

namespace OB {

// The folder structure of a flat record list, worked out once, so that a
// folder of a large archive can be listed again and again without a pass over
// all records. Folders are keyed by their path inside the archive without a
// trailing '/' ("docs/sub"); the archive root has no key.
//
// The index holds views into the records' texts: it must not outlive the
// record list it was built from, and that list must not change.
class ArchiveItemIndex
{
public:
    // How a record stands to a folder.
    struct Entry
    {
        int record = -1;
        bool isSelf = false;    // the folder's own record ("docs/" for "docs")
    };

    struct Folder
    {
        // Records directly in the folder and the folder's own records, in
        // the records' order.
        QList<Entry> entries;
        // Subfolders that only deeper records name, in the order first seen.
        QList<QStringView> implicitNames;
    };

    explicit ArchiveItemIndex(const ArchiveItems& items);
    ArchiveItemIndex(const ArchiveItemIndex&) = delete;
    ArchiveItemIndex& operator=(const ArchiveItemIndex&) = delete;

    const Folder& rootFolder() const { return m_folders.front(); }
    // Null when no record lies in or names such a folder.
    const Folder* folder(QStringView key) const;
    // The first record whose path is exactly the text, or -1.
    int firstRecord(QStringView path) const;

private:
    struct Building;

    int folderIndex(QStringView key, Building& building);

    std::vector<Folder> m_folders;          // the archive root first
    QHash<QStringView, int> m_folderIndexes;
    QHash<QStringView, int> m_firstRecords;
};

}
