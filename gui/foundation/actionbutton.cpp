/*
 * Mirrors a QAction in a tool button: a click triggers the action, and each change of the action
 * copies its state, icon and tool tip back through updateState. The constructor calls updateState
 * once itself, as no change signal has come yet.
 */
#include "gui/foundation/actionbutton.h"

#include <QAction>
#include <QApplication>
#include <QEvent>

#include <cmath>

namespace OB {

ActionButton::ActionButton(QAction* action, QWidget* parent)
    : LineToolButton(parent)
    , m_action(action)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &ActionButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ActionButton::updateState);
    updateState();
}

void ActionButton::updateState()
{
    // The guarded pointer turns null when the action is destroyed; the button then keeps its last
    // look.
    if (!m_action)
        return;
    // Must come before setChecked, which Qt ignores on a button that is not checkable.
    setCheckable(m_action->isCheckable());
    setEnabled(m_action->isEnabled());
    // Emits toggled at most, not clicked, so copying the state does not trigger the action again.
    setChecked(m_action->isChecked());

    const QIcon actionIcon = m_action->icon();
    const QList<QSize> sizes = actionIcon.availableSizes(QIcon::Normal, QIcon::Off);
    if (!sizes.isEmpty()) {
        const double ratio = qApp->devicePixelRatio();
        // The icon's sizes are taken as device pixels and pixmap() wants logical ones: 32 at a
        // ratio of 2 becomes 16.
        const QSize logical(int(std::lround(sizes.first().width() / ratio)),
                            int(std::lround(sizes.first().height() / ratio)));
        // The active and selected looks of the action's icon are not wanted on a flat button.
        QIcon icon;
        icon.addPixmap(actionIcon.pixmap(logical, ratio, QIcon::Normal), QIcon::Normal);
        icon.addPixmap(actionIcon.pixmap(logical, ratio, QIcon::Disabled), QIcon::Disabled);
        setIcon(icon);
        setIconSize(logical);
    }

    const QString toolTip = m_action->toolTip();
    if (!toolTip.isEmpty()) {
        const QKeySequence key = m_action->shortcut();
        setToolTip(key.isEmpty() ? toolTip
                                 : QStringLiteral("%1 (%2)").arg(toolTip, key.toString(QKeySequence::NativeText)));
    }
}

bool ActionButton::event(QEvent* event)
{
    // A disabled button lets the widget that holds it show its context menu.
    if (event->type() == QEvent::ContextMenu && !isEnabled())
        return false;
    return LineToolButton::event(event);
}

}
