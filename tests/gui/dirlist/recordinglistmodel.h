#pragma once

#include "gui/dirlist/selectablelistmodel.h"

#include <QList>
#include <QPixmap>

namespace OB::Test {

// A list of N rows for the list views, with columns shaped by the test and
// counters of what a paint asks. Row texts are "r<row>c<column>".
class RecordingListModel : public SelectableListModel
{
    Q_OBJECT

public:
    struct Column
    {
        int minimumWidth = 50;
        int policy = 0;
        bool sortable = true;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    RecordingListModel(int rows, const QList<Column>& columns, QObject* parent = nullptr);

    int itemCount() const override { return m_selected.size(); }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    QPixmap icon(int row, bool highlighted, double dpr) const override;
    QPixmap thumbnail(int row, bool highlighted, double dpr) const override;
    int minimumColumnWidth(int column) const override { return m_columns.at(column).minimumWidth; }
    int columnWidthPolicy(int column) const override { return m_columns.at(column).policy; }
    bool isColumnSortable(int column) const override { return m_columns.at(column).sortable; }
    Qt::Alignment columnTextAlignment(int column) const override { return m_columns.at(column).alignment; }
    void changeSortColumn(int column) override;
    Qt::CheckState checkState(int row) const override;
    void setChecked(int row, bool on) override;
    void sort() override { ++sorts; }

    int selectedItemCount() const override;
    bool isItemSelected(int row) const override { return m_selected.at(row); }
    void setItemSelected(int row, bool selected) override { m_selected[row] = selected; }

    void setCheckColumn(int column) { m_checkColumn = column; }
    // Removes rows first..last and tells the views.
    void removeRows(int first, int last);
    // Rows painted with their own look.
    QList<RowData> special;
    QPixmap iconPixmap;
    QPixmap thumbnailPixmap;
    QList<int> changedSortColumns;
    QList<bool> checked;

    mutable int rowDataCalls = 0;
    mutable int iconCalls = 0;
    mutable int thumbnailCalls = 0;
    int sorts = 0;
    void resetCounters() { rowDataCalls = iconCalls = thumbnailCalls = 0; }

    // Selected rows as a list, for comparisons.
    QList<int> selectedRows() const;

private:
    QList<Column> m_columns;
    QList<bool> m_selected;
};

// A square pixmap of one colour, `edge` device-independent pixels at `dpr`.
QPixmap solidPixmap(int edge, const QColor& color, double dpr = 1.0);

}
