#pragma once

#include "gui/dirlist/listmodel.h"

#include <QWidget>

namespace OB {

class KeyShortcutEdit;
class LineComboBox;
class LineEdit;
class ListView;
class PushButton;

// The user's predefined filters as rows, read live from the core object set;
// it never signals, its view is told to update after each change.
class PredefinedFiltersModel : public ListModel
{
    Q_OBJECT

public:
    explicit PredefinedFiltersModel(QObject* parent);

    int itemCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    int columnWidthPolicy(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
};

// Edits the predefined filters in place: every change is stored at once and
// announced through PredefinedFilters::changed().
class PredefinedFiltersPreferences : public QWidget
{
    Q_OBJECT

public:
    explicit PredefinedFiltersPreferences(QWidget* parent);
    ~PredefinedFiltersPreferences() override;

    void addFilter();
    void removeFilter();
    void resetFilters();
    void moveUp();
    void moveDown();
    void moveItem(int from, int to);
    // Loads the fields from the current filter and enables what applies.
    void updateButtonStates();
    void updateValuesEdit();
    // Stores the four fields into the current filter.
    void updateCurrentFilter();

    ListView* listView() const { return m_listView; }
    PushButton* removeButton() const { return m_removeButton; }
    PushButton* upButton() const { return m_upButton; }
    PushButton* downButton() const { return m_downButton; }
    LineEdit* nameEdit() const { return m_nameEdit; }
    KeyShortcutEdit* shortcutEdit() const { return m_shortcutEdit; }
    LineComboBox* typeComboBox() const { return m_typeComboBox; }
    LineEdit* valuesEdit() const { return m_valuesEdit; }

private:
    PredefinedFiltersModel* m_model;
    ListView* m_listView;
    PushButton* m_removeButton;
    PushButton* m_upButton;
    PushButton* m_downButton;
    LineEdit* m_nameEdit;
    KeyShortcutEdit* m_shortcutEdit;
    LineComboBox* m_typeComboBox;
    LineEdit* m_valuesEdit;
};

}
