#pragma once

#include "core/paths/path.h"
#include "core/paths/result.h"
#include "core/services/filter.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/dirlist/dirlistdata.h"
#include "gui/foundation/folderviewmemory.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

namespace OB {

// The model of a directory panel: the listing of its folder shown as the
// visible rows, without hidden items (unless they are shown), through the
// panel's list filter and the typed quick filter, sorted by the chosen column
// with the ".." row first and folders before files. A filter hides the ".."
// row. Every change of the listing, the filters or the preferences computes
// the visible rows again; changes of single items (folder sizes arriving one
// by one) are gathered and computed once per turn of the event loop.
// GUI thread only.
class DirListModel : public BaseDirListModel, public FolderSortedList
{
    Q_OBJECT

public:
    explicit DirListModel(QObject* parent);
    ~DirListModel() override;

    // The listing's outcome. Success or a warning shows the folder and clears
    // both filters; an error changes nothing and emits nothing.
    Result setCurrentDir(const Path& dir);
    Path currentDir() const { return m_data.currentDir(); }
    Path baseDir() const override { return m_data.currentDir(); }
    Path sortedFolder() const override { return currentDir(); }
    Sorting currentSorting() const override { return Sorting{sortColumn(), sortOrder()}; }
    const DirListData& data() const { return m_data; }
    DirListData& data() { return m_data; }

    const QString& quickFilter() const { return m_quickFilter; }
    void setQuickFilter(const QString& text);
    const Filter& filter() const { return m_filter; }
    void setFilter(const Filter& filter);
    bool hasFilter() const override;

    // Lists the folder again.
    void refresh();
    // Lists the folder again and drops every cached icon and thumbnail.
    void reload();
    void requestRefresh();
    // The listing follows renames made by tasks. Removed items leave with the
    // next poll of the listing.
    void renameItems(const PathMapping& mapping) override;
    // The folder sizes of the selection, or else of the folder in the row;
    // nothing without a selection and a valid row.
    void collectDirInfo(int row);

    int itemCount() const override { return int(m_rows.size()); }
    const DirListItem& item(int row) const override { return m_data.item(m_rows.at(row)); }
    DirListItem& item(int row) override { return m_data.item(m_rows.at(row)); }
    int columnCount() const override { return BaseDirListModel::columnCount(); }
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    void changeSortColumn(int column) override;
    void sort() override;
    // 1 while the ".." row is shown.
    int firstSelectableRow() const override;
    // The listing's first item that is not "..".
    int firstNormalRow() const;
    int findItemByName(const QString& name) const;
    // The first row that the item sorts before; the last row when there is none.
    int findSimilarRow(const DirListItem& item) const override;
    // The listing's items in name order without ".." and, unless hidden items
    // are shown, without hidden ones; the filters are not applied.
    QList<DirListItem> allItems() const;

signals:
    void currentDirChanged(const OB::Path& dir);
    // The listing of the same folder changed.
    void dirContentChanged();
    void quickFilterChanged(const QString& text);
    void filterChanged();

private:
    // The rows follow changed preferences at once from what is listed; the
    // folder is listed again off the GUI thread. Icons and thumbnails go only
    // with the icon theme they were made in (a new size asks for them again).
    void onPreferencesChanged();
    void onDirChanged();
    void onDataChanged();
    void applyPendingDataChange();
    void doFilterAndSort();
    void prefetchName(int index) const;
    void doSort();

    static constexpr int prefetchDistance = 8;

    DirListData m_data;
    // Indices of the listing's items, in display order.
    QList<int> m_rows;
    // The listing's generation the rows were computed from.
    quint64 m_rowsGeneration = 0;
    bool m_dataChangePending = false;
    // When the last pass for changed item states ran.
    QElapsedTimer m_lastStatePass;
    QString m_quickFilter;
    Filter m_filter;
    // The icon theme the items' pixmaps were made in.
    QString m_iconTheme;
};

}
