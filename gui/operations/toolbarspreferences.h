#pragma once

#include "core/services/preferencesvalue.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"

namespace OB {

// Where one movable panel action is shown. A user's choice is stored at once
// and the toolbars are told to rebuild.
class ActionPositionComboBox : public LineComboBox
{
    Q_OBJECT

public:
    using Value = PreferencesValue<Preferences::ActionPosition, int>;

    ActionPositionComboBox(Value& value, QWidget* parent);
    ~ActionPositionComboBox() override;

    void retranslate();

private:
    void store(int index);

    Value& m_value;
};

// The positions of the four movable panel actions.
class ToolBarsPreferences : public FormWidget
{
    Q_OBJECT

public:
    explicit ToolBarsPreferences(QWidget* parent);
    ~ToolBarsPreferences() override;

    void retranslate();

private:
    ActionPositionComboBox* m_changeLocationBox;
    ActionPositionComboBox* m_backwardAndForwardBox;
    ActionPositionComboBox* m_bookmarkBox;
    ActionPositionComboBox* m_goToParentBox;
};

}
