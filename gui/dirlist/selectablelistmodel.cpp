/*
 * Applies selection changes row by row through the subclass's setItemSelected, then signals the
 * changed rows and the selection. Range calls first pass prepareRange, which may refuse them
 * without a signal; selectAll, clearSelection and invertSelection are such calls over the whole
 * list. The overload that takes a list of rows checks only that selection is enabled.
 */
#include "gui/dirlist/selectablelistmodel.h"

#include <algorithm>
#include <utility>

namespace OB {

SelectableListModel::SelectableListModel(QObject* parent)
    : ListModel(parent)
{
}

int SelectableListModel::firstSelectableRow() const
{
    return 0;
}

bool SelectableListModel::hasAllSelected() const
{
    // Rows before the first selectable one do not count: of 10 rows with one ".." row, 9 marks are
    // all.
    return itemCount() > 0 && selectedItemCount() == itemCount() - firstSelectableRow();
}

void SelectableListModel::sanitizeSelectionRange(int& first, int& last) const
{
    if (last < first)
        std::swap(first, last);
    first = std::max(first, firstSelectableRow());
}

bool SelectableListModel::prepareRange(int& first, int& last) const
{
    if (!m_selectionEnabled || itemCount() == 0)
        return false;
    sanitizeSelectionRange(first, last);
    // Raising the start can empty the range: 0 to 0 with a first selectable row of 1 becomes 1 to
    // 0 and is refused.
    return first >= 0 && last < itemCount() && first <= last;
}

void SelectableListModel::selectItems(int first, int last, bool select)
{
    if (!prepareRange(first, last))
        return;
    for (int row = first; row <= last; ++row)
        setItemSelected(row, select);
    emit rowDataChanged(first, last);
    emit selectionChanged();
}

void SelectableListModel::toggleItemSelection(int first, int last)
{
    if (!prepareRange(first, last))
        return;
    for (int row = first; row <= last; ++row)
        setItemSelected(row, !isItemSelected(row));
    emit rowDataChanged(first, last);
    emit selectionChanged();
}

void SelectableListModel::selectAll()
{
    selectItems(0, itemCount() - 1, true);
}

void SelectableListModel::clearSelection()
{
    selectItems(0, itemCount() - 1, false);
}

void SelectableListModel::toggleSelection()
{
    if (hasSelection())
        clearSelection();
    else
        selectAll();
}

void SelectableListModel::invertSelection()
{
    toggleItemSelection(0, itemCount() - 1);
}

void SelectableListModel::selectItems(const QList<int>& rows, bool select)
{
    if (!m_selectionEnabled)
        return;
    for (int row : rows)
        setItemSelected(row, select);
    emit rowsChanged();
    emit selectionChanged();
}

}
