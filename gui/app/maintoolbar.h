#pragma once

#include "gui/foundation/toolbar.h"

#include <QList>

namespace OB {

class Action;
class ActionButton;
class MainActions;

// The main window's row of action buttons: a fixed set of main actions, the
// panel actions the user moved here, and one button per user command with an
// icon.
class MainToolBar : public ToolBar
{
    Q_OBJECT

public:
    explicit MainToolBar(MainActions* actions);
    ~MainToolBar() override;

    void updateButtonVisibility();
    void updateCommandButtons();

    QList<ActionButton*> commandButtons() const { return m_commandButtons; }
    QList<Action*> commandActions() const { return m_commandActions; }

private:
    ActionButton* m_changeLocationButton;
    ActionButton* m_backButton;
    ActionButton* m_forwardButton;
    ActionButton* m_parentButton;
    ActionButton* m_bookmarkButton;
    QList<ActionButton*> m_commandButtons;
    QList<Action*> m_commandActions;
};

}
