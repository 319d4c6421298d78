/*
 * Puts the items of a folder listing in order, either by comparing whole items or by sorting their
 * indices into a DirListData. Both ways go through the same steps: the folder group first, then
 * the size or time of the chosen column, then a name or index tie-break. The helpers at the top
 * read an item's size or time and turn two of them into a sign, with the direction already
 * applied, so callers must not flip the result again. The item comparer also keeps a table of name
 * keys that fills up as names are compared. The index comparer instead relies on the listing being
 * in name order already.
 */
#include "gui/dirlist/dirlistitemcomparer.h"

#include "core/paths/collationkeys.h"
#include "core/paths/namesorting.h"
#include "gui/dirlist/dirlistdata.h"
#include "gui/dirlist/dirlistitem.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace OB {

namespace {

}

// An app bundle is a directory on disk but sorts among the files. Its size still comes from its
// collected content, because itemSize() asks only isDir().
bool sortsAsFolder(const DirListItem& item)
{
    return item.pathInfo.path.isDir() && !item.pathInfo.isAppBundle();
}

namespace {

// A folder's size is known only once its content was collected.
qint64 itemSize(const DirListItem& item)
{
    // While the content is still being collected, or after an error, -1 marks the size as missing;
    // an empty folder that was collected has size 0 and counts as present.
    if (item.pathInfo.path.isDir())
        return item.contentInfo.status == DirContentInfo::Complete ? item.contentInfo.totalSize : -1;
    return item.pathInfo.size;
}

qint64 itemTime(const DirListItem& item, FolderModificationTimeOption option)
{
    if (item.pathInfo.path.isDir()
        && ((option == FolderModificationTimeOption::ContentTimePreferred
             && item.contentInfo.status != DirContentInfo::None)
            || option == FolderModificationTimeOption::ContentTimeOnly))
        return item.contentInfo.latestTime;
    return item.pathInfo.timestamp;
}

int sign(qint64 value)
{
    // Reduces to -1, 0 or 1 before the narrowing to int: a plain cast of 4294967296 would give 0
    // and turn a difference into a tie.
    return (value > 0) - (value < 0);
}

// Compared, not subtracted: any two values give a sign without overflow.
int compareValues(qint64 a, qint64 b, bool ascending)
{
    const int c = (a > b) - (a < b);
    return ascending ? c : -c;
}

// 0 when the items are both folders or both not.
int compareGroups(const DirListItem& a, const DirListItem& b)
{
    // For a folder a and a file b this is 0 - 1 = -1, so a comes first. The sort direction plays
    // no part here.
    return int(sortsAsFolder(b)) - int(sortsAsFolder(a));
}

// Present sizes first in either order; 0 when both are present or both missing.
int compareSizes(const DirListItem& a, const DirListItem& b, bool ascending)
{
    const qint64 sa = itemSize(a);
    const qint64 sb = itemSize(b);
    const bool presentA = sa >= 0;
    const bool presentB = sb >= 0;
    // Decided before the direction is applied, otherwise a descending order would move the missing
    // sizes to the other end.
    if (presentA != presentB)
        return presentA ? -1 : 1;
    // With 10 and 20 the result is -1 ascending and 1 descending. Two missing sizes both become -1
    // and tie, whatever negative values they held.
    return compareValues(presentA ? sa : -1, presentB ? sb : -1, ascending);
}

FolderModificationTimeOption currentTimeOption()
{
    return CorePreferences::folderModificationTimeOption.value();
}

}

qint64 timeCompare(const DirListItem& a, const DirListItem& b, bool ascending, FolderModificationTimeOption option)
{
    const qint64 ta = itemTime(a, option);
    const qint64 tb = itemTime(b, option);
    const bool presentA = ta > 0;
    const bool presentB = tb > 0;
    if (presentA != presentB)
        return presentA ? -1 : 1;
    return compareValues(ta, tb, ascending);
}

qint64 timeCompare(const DirListItem& a, const DirListItem& b, bool ascending)
{
    // Reads the preference at each call; the comparers pass the option they stored instead, so
    // that it can't change in the middle of a sort.
    return timeCompare(a, b, ascending, currentTimeOption());
}

// --- DirListItemComparer -------------------------------------------------------

struct DirListItemComparer::NameKeys
{
    struct Ids
    {
        // Without this copy a freed node's address could be reused by another path, which would
        // then find the wrong ids.
        Path path;  // keeps the node, and so its address, alive
        int base;
        int ext;
    };

    explicit NameKeys(const QCollator& collator) : keys(collator) {}

    // The ids of the name's base and extension.
    std::pair<int, int> idsOf(const Path& path)
    {
        const Path::PathData* node = path.node();
        // Looked up by node address, not by text: equal names in different nodes get entries of
        // their own and are still compared through their keys.
        auto it = ids.constFind(node);
        if (it == ids.constEnd()) {
            QStringView base;
            QStringView ext;
            NameSorting::splitName(node ? QStringView(node->name) : QStringView(), path.isFile(), base, ext);
            it = ids.insert(node, Ids{path, keys.add(base.toString()),
                                      ext.isEmpty() ? CollationKeys::emptyId() : keys.addShared(ext.toString())});
        }
        return {it->base, it->ext};
    }

    CollationKeys keys;
    QHash<const Path::PathData*, Ids> ids;
};

DirListItemComparer::DirListItemComparer(int column, Qt::SortOrder order, bool naturalNumeric, const Path& baseDir)
    : m_column(column)
    , m_ascending(order == Qt::AscendingOrder)
    , m_baseDir(baseDir)
    , m_timeOption(currentTimeOption())
{
    QCollator collator;
    collator.setNumericMode(naturalNumeric);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // operator() is const but adds to this table through the pointer, so copies of a comparer must
    // not run on several threads at once.
    m_names = std::make_shared<NameKeys>(collator);
}

int DirListItemComparer::compareNames(const Path& a, const Path& b) const
{
    // Copied out: looking up the second name may grow the table.
    const auto [baseA, extA] = m_names->idsOf(a);
    const auto [baseB, extB] = m_names->idsOf(b);
    const int c = m_names->keys.compare(baseA, baseB);
    // The extension decides only when the bases compare equal.
    return c != 0 ? c : m_names->keys.compare(extA, extB);
}

bool DirListItemComparer::operator()(const DirListItem& a, const DirListItem& b) const
{
    // An item never sorts before itself, not even the base item.
    const bool baseA = a.pathInfo.path == m_baseDir;
    const bool baseB = b.pathInfo.path == m_baseDir;
    if (baseA != baseB)
        return baseA;
    if (baseA)
        return false;
    if (const int group = compareGroups(a, b))
        return group < 0;
    int c = 0;
    switch (m_column) {
    case 0: {
        const int names = compareNames(a.pathInfo.path, b.pathInfo.path);
        // Testing for > 0 instead of negating < 0 keeps equal names unordered in both directions,
        // as a strict weak order requires.
        return m_ascending ? names < 0 : names > 0;
    }
    case 1:
        c = compareSizes(a, b, m_ascending);
        break;
    case 2:
        c = sign(timeCompare(a, b, m_ascending, m_timeOption));
        break;
    default:
        break;
    }
    if (c != 0)
        return c < 0;
    // Reached on equal sizes or times and for other columns; the direction is left out on purpose,
    // so ties read A to Z even in a descending list.
    return compareNames(a.pathInfo.path, b.pathInfo.path) < 0;
}

// --- DirListItemIndexComparer --------------------------------------------------

DirListItemIndexComparer::DirListItemIndexComparer(const DirListData& data, int column, Qt::SortOrder order)
    : m_data(data)
    , m_column(column)
    , m_ascending(order == Qt::AscendingOrder)
    , m_timeOption(currentTimeOption())
{
}

// The indices must be valid rows of the data. Must give the same order as operator(), so a change
// to one belongs in the other too. By size descending, indices 3, 5 and 7 with sizes 10, 20 and
// missing come out as 5, 3, 7 if they are in the same group.
void DirListItemIndexComparer::sort(QList<int>::iterator first, QList<int>::iterator last) const
{
    // What operator() reads of an item: its group, then its size or time
    // (present ones first), then its index.
    struct Key
    {
        bool folder;
        bool present;
        qint64 value;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last - first));
    for (auto it = first; it != last; ++it) {
        const DirListItem& item = m_data.item(*it);
        Key key{sortsAsFolder(item), true, 0, *it};
        if (m_column == 1) {
            key.value = itemSize(item);
            key.present = key.value >= 0;
            key.value = key.present ? key.value : -1;
        } else if (m_column == 2) {
            key.value = itemTime(item, m_timeOption);
            key.present = key.value > 0;
        }
        keys.push_back(key);
    }
    const bool byValue = m_column == 1 || m_column == 2;
    const bool byIndex = m_column == 0;
    std::sort(keys.begin(), keys.end(), [this, byValue, byIndex](const Key& a, const Key& b) {
        if (a.folder != b.folder)
            return a.folder;
        if (byIndex)
            return m_ascending ? a.index < b.index : a.index > b.index;
        if (byValue) {
            if (a.present != b.present)
                return a.present;
            if (const int c = compareValues(a.value, b.value, m_ascending))
                return c < 0;
        }
        // Distinct indices never tie here, so the result is fully determined although std::sort is
        // not stable.
        return a.index < b.index;
    });
    // The range is overwritten only now, when every index has been copied into a key.
    for (const Key& key : keys)
        *first++ = key.index;
}

bool DirListItemIndexComparer::operator()(int a, int b) const
{
    const DirListItem& ia = m_data.item(a);
    const DirListItem& ib = m_data.item(b);
    if (const int group = compareGroups(ia, ib))
        return group < 0;
    int c = 0;
    switch (m_column) {
    case 0:
        // The index stands in for the name, so no text is compared.
        return m_ascending ? a < b : a > b;
    case 1:
        c = compareSizes(ia, ib, m_ascending);
        break;
    case 2:
        c = sign(timeCompare(ia, ib, m_ascending, m_timeOption));
        break;
    default:
        break;
    }
    if (c != 0)
        return c < 0;
    return a < b;
}

}
