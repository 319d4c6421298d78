#pragma once

#include "gui/foundation/linetoolbutton.h"

#include <QPointer>

class QAction;

namespace OB {

// A flat tool button of line height that shows an action: its icon, its
// enabled and checked state and its tool tip with the key.
class ActionButton : public LineToolButton
{
    Q_OBJECT

public:
    ActionButton(QAction* action, QWidget* parent);

    void updateState();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QAction> m_action;
};

}
