#pragma once

#include "gui/dirlist/basedirlistmodel.h"
#include "gui/tools/comparefilterflag.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QString>

namespace OB {

// The rows of a folder comparison in the columns relative path, left side,
// state symbol and right side, in the order of the comparison. Shows the
// entries whose state lies inside the state mask and whose left or right name
// passes the quick filter; the base entry and entries without a state never
// show. Takes back the entries that a synchronisation changed.
class SynchronizeFoldersModel : public BaseDirListModel
{
    Q_OBJECT

public:
    explicit SynchronizeFoldersModel(QObject* parent);

    void setEntries(const QList<SynchronizeFoldersEntry>& entries);
    // Replaces entries by their index, unselected and without action; rows
    // stay where they are until the filters or the entries are set again.
    void updateEntries(const QList<SynchronizeFoldersEntry>& entries);
    void setFilter(CompareFilterFlags flags);
    CompareFilterFlags filter() const { return m_filter; }
    void setQuickFilter(const QString& text);
    QString quickFilter() const { return m_quickFilter; }
    // Over all entries, shown or not.
    int countIfFlag(CompareFilterFlag flag) const;
    // The compared roots; empty path infos without entries.
    PathInfo leftBasePathInfo() const;
    PathInfo rightBasePathInfo() const;
    const QList<SynchronizeFoldersEntry>& entries() const { return m_entries; }

    int itemCount() const override { return int(m_indices.size()); }
    int columnCount() const override { return 4; }
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    QPixmap icon(int row, bool highlighted, double dpr) const override;
    QPixmap thumbnail(int row, bool highlighted, double dpr) const override;
    Qt::Alignment columnTextAlignment(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
    const SynchronizeFoldersEntry& item(int row) const override;
    SynchronizeFoldersEntry& item(int row) override;

private:
    void updateIndices();

    CompareFilterFlags m_filter;
    QString m_quickFilter;
    // Entry positions of the visible rows, ascending.
    QList<int> m_indices;
    QList<SynchronizeFoldersEntry> m_entries;
};

}
