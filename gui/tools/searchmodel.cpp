/*
 * Keeps the hits of a search as sorted rows and turns each into display texts and colours. Batches
 * come in through addItems(), which numbers the hits, sorts them and merges them into rows already
 * in order; sort() orders all rows afresh. Both build their comparer from the current sort column
 * and order, which is what lets a merge rely on the rows already there. Removing and renaming
 * change the rows in place and leave their order alone.
 */
#include "gui/tools/searchmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/pathcover.h"
#include "core/paths/pathmapping.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/preferences.h"
#include "gui/tools/searchmodelitemcomparer.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace OB {

SearchModel::SearchModel(bool countColumn, QObject* parent)
    : BaseDirListModel(parent), m_countColumn(countColumn)
{
    setSelectionEnabled(true);
    setSorting(0, Qt::AscendingOrder);
}

void SearchModel::addItems(const SearchResults& results)
{
    const SearchModelItemComparer comparer(sortColumn(), sortOrder());
    // Marks where the old rows end and the batch begins. The merge below needs both parts sorted
    // by the same comparer: with 5 old rows and 3 new ones it joins rows 0 to 4 with rows 5 to 7.
    const qsizetype oldCount = m_items.size();
    QList<SearchModelItem> added;
    added.reserve(results.size());
    // Numbered before the sort, while the batch is still in the order the hits were found;
    // afterwards that order could not be told.
    for (const SearchResult& result : results)
        added.append(SearchModelItem(result, m_nextDiscoveryIndex++));
    std::sort(added.begin(), added.end(), comparer);
    m_items.append(added);
    // Of two rows that compare equal the older one stays first.
    std::inplace_merge(m_items.begin(), m_items.begin() + oldCount, m_items.end(), comparer);
    emit rowsChanged();
}

void SearchModel::clear()
{
    clearSelection();
    m_items.clear();
    // Numbering may start again only because no row is left that could hold the same number.
    m_nextDiscoveryIndex = 0;
    emit rowsChanged();
}

bool SearchModel::removeCovered(const PathCover& cover)
{
    const qsizetype before = m_items.size();
    m_items.removeIf([&cover](const SearchModelItem& it) { return cover.covers(it.pathInfo.path); });
    return m_items.size() != before;
}

void SearchModel::removeItems(const Paths& paths)
{
    // One pass over the rows for all the paths.
    if (paths.isEmpty() || !removeCovered(PathCover(paths)))
        return;
    // Selected rows may have been among those removed, so the totals are brought up to date before
    // the views hear of the change.
    updateSelectionTotals();
    emit rowsChanged();
}

void SearchModel::renameItems(const PathMapping& mapping)
{
    bool changed = false;
    for (SearchModelItem& it : m_items) {
        // A null result means that the mapping does not concern this path. No new sort is needed
        // after a rename, since no sort key is taken from the path: column 0 goes by discovery.
        const Path renamed = mapping.applyTo(it.pathInfo.path);
        if (!renamed.isNull()) {
            it.pathInfo.path = renamed;
            changed = true;
        }
    }
    // A change implies at least one row, so the last index is never -1 here.
    if (changed)
        emit rowDataChanged(0, itemCount() - 1);
}

int SearchModel::columnCount() const
{
    return BaseDirListModel::columnCount() + (m_countColumn ? 1 : 0);
}

QString SearchModel::columnName(int column) const
{
    // Decides what column 3 is: with permissions shown it holds them and the match count moves to
    // column 4; without them the count itself is column 3.
    const bool permissions = Preferences::displayPermissions.value();
    switch (column) {
    case 0:
        return Texts::get(Texts::Id::Path);
    case 1:
        return Texts::get(Texts::Id::Size);
    case 2:
        return Texts::get(Texts::Id::Time);
    case 3:
        return Texts::get(permissions ? Texts::Id::Permissions : Texts::Id::Count);
    case 4:
        return Texts::get(Texts::Id::Count);
    default:
        return QString();
    }
}

Qt::Alignment SearchModel::columnTextAlignment(int column) const
{
    // The base class aligns its own columns; the match count after them is set right. That is
    // column 4 with permissions shown, else column 3.
    const int lastBaseColumn = Preferences::displayPermissions.value() ? 3 : 2;
    return column <= lastBaseColumn ? BaseDirListModel::columnTextAlignment(column) : Qt::AlignRight;
}

void SearchModel::changeSortColumn(int column)
{
    Qt::SortOrder order;
    // A second choice of the same column turns its order round; a newly chosen one starts with the
    // largest or latest first, except column 0, which starts in the order of discovery.
    if (column == sortColumn())
        order = sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        order = column == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    setSorting(column, order);
}

void SearchModel::sort()
{
    std::sort(m_items.begin(), m_items.end(), SearchModelItemComparer(sortColumn(), sortOrder()));
    emit rowsChanged();
}

RowData SearchModel::rowData(int row) const
{
    const SearchModelItem& it = item(row);
    const PathInfo& info = it.pathInfo;
    RowData data;
    // Every column gets an empty text first, so that the assignments by index below are in range
    // and a column without a value, such as a folder's size, stays blank.
    for (int column = 0; column < columnCount(); ++column)
        data.texts.append(QString());

    const QString path = FileNameCodec::displayText(info.path.toNativePath());
    data.texts[0] = info.path.isFile() ? path : Preferences::formatDirName(path);
    const auto useTime = [&](qint64 timestamp) {
        data.time = TimeUtils::timestampToDateTime(timestamp);
        data.texts[2] = CorePreferences::formatDateTime(data.time, false);
    };
    if (info.path.isFile()) {
        data.texts[1] = CorePreferences::formatSize(info.size);
        useTime(info.timestamp);
    } else if (CorePreferences::folderModificationTimeOption.value() !=
               FolderModificationTimeOption::ContentTimeOnly) {
        // Hits carry no content time, so only the folder's own time can be shown.
        useTime(info.timestamp);
    }
    if (Preferences::displayPermissions.value())
        data.texts[3] = CorePreferences::formatAttributesShort(info);
    if (m_countColumn)
        data.texts.last() = QString::number(it.matchCount);

    data.textColor = it.isSelected() ? QGuiApplication::palette().color(QPalette::BrightText)
                                     : Preferences::fileTypeHighlight(info);
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    data.semitransparent = Preferences::semitransparentHiddenItems.value() && !CorePreferences::isItemVisible(info);
    data.thermometerColumn = Preferences::showThermometer.value() ? 2 : -1;
    return data;
}

}
