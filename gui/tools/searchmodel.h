#pragma once

#include "gui/dirlist/basedirlistmodel.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/tools/searchresults.h"

#include <QList>

namespace OB {

class PathCover;

// One hit of a search as a row of the result list.
class SearchModelItem : public DirListItem
{
public:
    SearchModelItem() = default;
    SearchModelItem(const SearchResult& result, qint64 index)
        : DirListItem(result.pathInfo), matchCount(result.matchCount), discoveryIndex(index)
    {
    }

    qint32 matchCount = 1;
    // The place in the order of discovery: the key of column 0 and the tie-break of all others.
    qint64 discoveryIndex = 0;
};

// The hits of one search, from anywhere, as a directory list: the whole path
// in column 0 and, when asked for, the number of text matches in the last
// column. Each batch is sorted on its own and merged into the sorted rows, so
// the list stays sorted while it grows. GUI thread only.
class SearchModel : public BaseDirListModel
{
    Q_OBJECT

public:
    SearchModel(bool countColumn, QObject* parent);

    void addItems(const SearchResults& results);
    void clear();

    int itemCount() const override { return int(m_items.size()); }
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    Qt::Alignment columnTextAlignment(int column) const override;
    void changeSortColumn(int column) override;
    void sort() override;
    const SearchModelItem& item(int row) const override { return m_items.at(row); }
    SearchModelItem& item(int row) override { return m_items[row]; }
    void renameItems(const PathMapping& mapping) override;
    void removeItems(const Paths& paths) override;

private:
    // Whether any row went: those of the covered paths.
    bool removeCovered(const PathCover& cover);

    bool m_countColumn;
    QList<SearchModelItem> m_items;
    // Counts every hit since the last clear(), so that hits that come after
    // rows were removed still sort after all earlier ones.
    qint64 m_nextDiscoveryIndex = 0;
};

}
