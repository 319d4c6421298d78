#pragma once

#include "gui/dirlist/listmodel.h"

#include <QList>

namespace OB {

// A list model whose rows carry a selection mark. The range operations refuse
// a range that reaches beyond the last row rather than clip it, and never
// mark a row before firstSelectableRow() (the ".." row of a listing). With
// selection disabled every selecting operation is ignored.
class SelectableListModel : public ListModel
{
    Q_OBJECT

public:
    explicit SelectableListModel(QObject* parent);

    virtual int selectedItemCount() const = 0;
    virtual bool isItemSelected(int row) const = 0;
    virtual void setItemSelected(int row, bool selected) = 0;
    virtual int firstSelectableRow() const;

    bool selectionEnabled() const { return m_selectionEnabled; }
    void setSelectionEnabled(bool enabled) { m_selectionEnabled = enabled; }
    bool hasSelection() const { return selectedItemCount() > 0; }
    // Every selectable row, and at least one row.
    bool hasAllSelected() const;

    // Orders the range and raises its start to the first selectable row.
    void sanitizeSelectionRange(int& first, int& last) const;
    void selectItems(int first, int last, bool select);
    void toggleItemSelection(int first, int last);
    void selectAll();
    void clearSelection();
    // Clears a selection, else selects all.
    void toggleSelection();
    void invertSelection();
    // Rows the caller knows to be valid and selectable; not range-checked.
    void selectItems(const QList<int>& rows, bool select);

signals:
    void selectionChanged();

private:
    // The sanitised range, or false when the operation must not run.
    bool prepareRange(int& first, int& last) const;

    bool m_selectionEnabled = true;
};

}
