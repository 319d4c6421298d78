#pragma once

#include "core/services/history.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/tools/historylistmodelitem.h"

#include <QList>
#include <QString>

namespace OB {

// The programs run and the files opened, edited and viewed, newest use first,
// as the history and the disk were at the last load(): items that no longer
// exist are left out. Narrowed by kind of use and by a case-insensitive
// regular expression matched against the file name. The order is fixed; the
// view cannot re-sort it. GUI thread only.
class HistoryListModel : public BaseDirListModel
{
    Q_OBJECT

public:
    explicit HistoryListModel(QObject* parent);
    ~HistoryListModel() override;

    // Reads the history and the disk again; the filter stays.
    void load();
    // A type of -1 shows every kind of use.
    void setFilter(History::Type type, const QString& text);
    History::Type typeFilter() const { return m_typeFilter; }
    QString filterText() const { return m_filterText; }

    // Empty for the lists that are never shown.
    static QString actionLabel(History::Type type);

    int itemCount() const override { return int(m_visibleRows.size()); }
    int columnCount() const override { return 3; }
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    Qt::Alignment columnTextAlignment(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
    const DirListItem& item(int row) const override;
    DirListItem& item(int row) override;

    const HistoryListModelItem& historyItem(int row) const;

private:
    void addItems(History::Type type);
    void applyFilter();

    QList<int> m_visibleRows;
    QList<HistoryListModelItem> m_allRows;
    History::Type m_typeFilter = History::Type(-1);
    QString m_filterText;
};

}
