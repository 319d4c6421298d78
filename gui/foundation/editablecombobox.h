#pragma once

#include "core/paths/path.h"
#include "gui/foundation/linecombobox.h"

#include <QStringList>

class QStringListModel;

namespace OB {

// A text field that remembers what the user confirmed in it, most recent
// first, under a settings key of its owner, and suggests earlier entries that
// match the text around the cursor. It never saves by itself: the owner calls
// saveHistory() when the user confirms.
class EditableComboBox : public LineComboBox
{
    Q_OBJECT

public:
    static constexpr int maxHistoryCount = 100;

    EditableComboBox(const QString& historySettingsKey, QWidget* parent);

    void setHistorySettingsKey(const QString& key);
    QString historySettingKey() const { return m_historySettingsKey; }
    QStringList history() const { return m_history; }

    virtual void loadHistory();
    virtual void saveHistory();
    void cropHistory();

    void onCurrentTextChanged(const QString& text);

private:
    void showHistory();

    QString m_historySettingsKey;
    QStringList m_history;
    QStringListModel* m_completionModel;
};

// A name pattern field: its default "*" is never remembered.
class NameFilterComboBox : public EditableComboBox
{
    Q_OBJECT

public:
    NameFilterComboBox(const QString& historySettingsKey, QWidget* parent);

    void saveHistory() override;
};

// A field for a new item name or rename pattern whose selection F2 cycles
// through base name, whole name and extension.
class ItemNameComboBox : public EditableComboBox
{
    Q_OBJECT

public:
    ItemNameComboBox(const Paths& paths, bool copySuffix, const QString& historySettingsKey, QWidget* parent);

    void selectAll();
    void selectBaseName();
    void selectExtension();
    void toggleSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int baseLength() const;

    bool m_hasFile = false;
};

}
