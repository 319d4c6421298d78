#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace OB {

class Path;

// How a folder is sorted: a column of its list and an order.
struct Sorting
{
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;

    // Column 0 ascending is what every folder gets without a remembered one.
    bool isDefault() const { return column == 0 && order == Qt::AscendingOrder; }

    friend bool operator==(const Sorting&, const Sorting&) = default;
};

// A list whose sorting is remembered for the folder it shows.
class FolderSortedList
{
public:
    virtual ~FolderSortedList() = default;

    virtual Path sortedFolder() const = 0;
    virtual Sorting currentSorting() const = 0;
};

// What the user chose for single folders: which folders show thumbnails and
// how each folder is sorted, keyed by the folder's path text. Changes stay in
// memory; the owner reads and writes the stores at start-up and at exit.
// GUI thread only.
class FolderViewMemory
{
public:
    bool hasThumbnailMode(const Path& folder) const;
    void setThumbnailMode(const Path& folder, bool on);
    // In no particular order.
    QStringList thumbnailedDirs() const;
    void addThumbnailedDirs(const QStringList& dirs);

    // {0, ascending} for a folder without a remembered sorting.
    Sorting sortingForFolder(const Path& folder) const;
    // {0, ascending} forgets the folder's sorting.
    void setSortingForFolder(const Path& folder, const Sorting& sorting);

    // Adds the lines of the sorting file, "path;column;order" each, to what is
    // held; a later line for a folder wins. Lines of other shapes are skipped,
    // and so is a missing or unreadable file.
    void readSortingFile(const QString& fileName);
    // Replaces the sorting file by the sortings of the folders that still
    // exist, all or nothing: a failed write keeps the old file. A path holding
    // a line feed is left out, since its line would read as two.
    bool writeSortingFile(const QString& fileName) const;

private:
    QSet<QString> m_thumbnailedDirs;
    QHash<QString, Sorting> m_sortings;
};

}
