#pragma once

#include "core/paths/path.h"
#include "core/services/corepreferences.h"

#include <QCollator>
#include <QList>

#include <memory>

namespace OB {

class DirListData;
class DirListItem;

// The order of a directory listing. Both comparers put folders first, sort by
// name (column 0), size (1) or time (2), put missing sizes and times last in
// either order and break ties by name ascending; any other column sorts by
// name. Strict weak orders, so that any sort algorithm may use them.

// Compares two items directly: for re-sorting a listing and for finding the
// row an item would take. The listing's own folder (the base item) comes
// before everything. Names are compared through collation keys, computed once
// per name and shared by the copies that a sort makes. GUI thread only.
class DirListItemComparer
{
public:
    DirListItemComparer(int column, Qt::SortOrder order, bool naturalNumeric, const Path& baseDir);

    bool operator()(const DirListItem& a, const DirListItem& b) const;

private:
    struct NameKeys;

    int compareNames(const Path& a, const Path& b) const;

    int m_column;
    bool m_ascending;
    Path m_baseDir;
    FolderModificationTimeOption m_timeOption;
    std::shared_ptr<NameKeys> m_names;
};

// Compares rows of a listing by their indices. The listing is in name order,
// so the index order is the name order and ties fall back to it: a strict
// total order. The base item is not handled; it stays out of the sorted range.
class DirListItemIndexComparer
{
public:
    DirListItemIndexComparer(const DirListData& data, int column, Qt::SortOrder order);

    bool operator()(int a, int b) const;
    // Sorts the indices in this order, each item's key read once: a sort of a
    // big listing compares small keys side by side instead of items spread
    // over memory.
    void sort(QList<int>::iterator first, QList<int>::iterator last) const;

private:
    const DirListData& m_data;
    int m_column;
    bool m_ascending;
    FolderModificationTimeOption m_timeOption;
};

// Whether the item goes with the folders, which come first in every order.
bool sortsAsFolder(const DirListItem& item);

// Negative when a's time sorts first, positive when b's does, 0 when equal. A
// folder's time is the latest time inside as the folder-time preference says;
// times of 0 and below are missing and come last in either order.
qint64 timeCompare(const DirListItem& a, const DirListItem& b, bool ascending);
qint64 timeCompare(const DirListItem& a, const DirListItem& b, bool ascending, FolderModificationTimeOption option);

}
