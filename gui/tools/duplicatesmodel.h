#pragma once

#include "core/paths/pathcover.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/tools/duplicatesitem.h"
#include "gui/tools/duplicatesresults.h"

#include <QHash>
#include <QList>

namespace OB {

// The rows of the duplicates window: the reported files grouped by their
// bucket id, numbered within each group and shaded group by group. A group
// that deletions shrink to one file leaves the list; its last file is set
// aside and comes back when the search reports another duplicate of it. The
// rows are kept sorted as batches arrive and never re-sorted by the view.
// GUI thread only.
class DuplicatesModel : public BaseDirListModel
{
    Q_OBJECT

public:
    explicit DuplicatesModel(QObject* parent);

    int itemCount() const override { return int(m_rows.size()); }
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    Qt::Alignment columnTextAlignment(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
    const DuplicatesItem& item(int row) const override { return m_rows.at(row); }
    DuplicatesItem& item(int row) override { return m_rows[row]; }
    // A renamed file keeps its old path in the list.
    void renameItems(const PathMapping& mapping) override;
    void removeItems(const Paths& paths) override;

    // Governs the order of later batches and the header's sort mark.
    void setSortBySize(bool on);
    bool sortBySize() const { return m_sortBySize; }
    void clear();
    void addResults(const DuplicatesResults& results);
    using BaseDirListModel::findRow;
    // The first row of that group at that place; -1 for none.
    int findRow(int bucketId, int index) const;
    int findBucketFirstRow(int row) const;
    int findBucketLastRow(int row) const;
    // Numbers and shades the rows group by group.
    void updateData();
    // Groups that fell to one row, by bucket id.
    const QHash<int, DuplicatesItem>& setAsideItems() const { return m_setAside; }

private:
    // The rows of the paths and of what lies inside them go, in one pass
    // over all rows; a group left with one row sets it aside.
    void removeCovered(const Paths& paths);
    bool isRemoved(const Path& path) const;
    // A group of the given ids that is down to one row leaves the list.
    void setAsideLoneRows(const QList<int>& bucketIds);

    QHash<int, DuplicatesItem> m_setAside;
    // Everything removed since the search began.
    Paths m_removed;
    PathCover m_removedCover{Paths()};
    QList<DuplicatesItem> m_rows;
    bool m_sortBySize = false;
};

}
