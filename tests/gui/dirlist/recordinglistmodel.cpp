/*
 * Serves generated rows to list views and records what they ask for: the const getters raise
 * mutable counters, and requested sort columns are appended to a list. Check marks and selection
 * are two parallel lists with one flag per row, and the selection list also gives the row count.
 */
#include "recordinglistmodel.h"

#include <QPainter>

namespace OB::Test {

RecordingListModel::RecordingListModel(int rows, const QList<Column>& columns, QObject* parent)
    : SelectableListModel(parent)
    , checked(rows, false)
    , m_columns(columns)
    , m_selected(rows, false)
{
}

QString RecordingListModel::columnName(int column) const
{
    return QStringLiteral("Column%1").arg(column);
}

RowData RecordingListModel::rowData(int row) const
{
    ++rowDataCalls;
    // An entry without texts falls through to the generated ones, so blanks can pad the list up to
    // the row a test wants to shape.
    if (row < special.size() && !special.at(row).texts.isEmpty())
        return special.at(row);
    RowData data;
    for (int column = 0; column < m_columns.size(); ++column)
        data.texts << QStringLiteral("r%1c%2").arg(row).arg(column);
    return data;
}

QPixmap RecordingListModel::icon(int, bool, double) const
{
    ++iconCalls;
    return iconPixmap;
}

QPixmap RecordingListModel::thumbnail(int, bool, double) const
{
    ++thumbnailCalls;
    return thumbnailPixmap;
}

void RecordingListModel::changeSortColumn(int column)
{
    changedSortColumns.append(column);
    m_sortColumn = column;
}

Qt::CheckState RecordingListModel::checkState(int row) const
{
    return checked.at(row) ? Qt::Checked : Qt::Unchecked;
}

void RecordingListModel::setChecked(int row, bool on)
{
    checked[row] = on;
}

int RecordingListModel::selectedItemCount() const
{
    return int(m_selected.count(true));
}

void RecordingListModel::removeRows(int first, int last)
{
    // Both lists shrink before the signal, so a view reacting to it already reads the new count.
    // Rows 2 to 4 remove 4 - 2 + 1 = 3 flags.
    m_selected.remove(first, last - first + 1);
    checked.remove(first, last - first + 1);
    emit rowsRemoved(first, last);
}

QList<int> RecordingListModel::selectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_selected.size(); ++row) {
        if (m_selected.at(row))
            rows.append(row);
    }
    return rows;
}

QPixmap solidPixmap(int edge, const QColor& color, double dpr)
{
    QPixmap pixmap(qRound(edge * dpr), qRound(edge * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(color);
    return pixmap;
}

}
