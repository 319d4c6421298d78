/*
 * Keeps an action's icon and keys in step with the preferences and the shortcut table. The
 * constructors build on one another, the first connecting the change signals; updateIcon and
 * updateShortcut then do nothing until an icon name or a table entry has been set.
 */
#include "gui/foundation/action.h"

#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"

#include <QGuiApplication>
#include <QWidget>

namespace OB {

Action::Action(QWidget* parent)
    : QAction(parent)
{
    // A QAction's parent only owns it; its keys work once it is added to a widget. The parent must
    // not be null.
    parent->addAction(this);
    // Keeps macOS from moving the action into the application menu because of its text.
    setMenuRole(QAction::NoRole);
    setShortcutVisibleInContextMenu(true);
    if (Preferences* preferences = Preferences::instance()) {
        connect(preferences, &Preferences::paletteChanged, this, &Action::updateIcon);
        connect(preferences, &Preferences::applicationFontChanged, this, &Action::updateIcon);
    }
    if (ShortcutManager* manager = ShortcutManager::instance())
        connect(manager, &ShortcutManager::shortcutsChanged, this, &Action::updateShortcut);
}

Action::Action(const QString& iconName, QWidget* parent)
    : Action(parent)
{
    setIconName(iconName, 1.0);
}

Action::Action(const QString& iconName, const QKeySequence& shortcut, QWidget* parent)
    : Action(iconName, parent)
{
    setShortcut(shortcut);
}

void Action::setIconName(const QString& name, double scale)
{
    m_iconName = name;
    m_iconScale = scale;
    updateIcon();
}

void Action::updateIcon()
{
    if (m_iconName.isEmpty())
        return;
    // The size is in device pixels: 16 at scale 1.0 and a pixel ratio of 2 asks for 32.
    const int size = int(Preferences::actionIconSize() * m_iconScale * qApp->devicePixelRatio());
    setIcon(IconProvider::getActionIcon(m_iconName, size));
}

void Action::updateShortcut()
{
    if (!m_shortcut)
        return;
    setShortcuts(m_shortcut->customShortcuts.isEmpty() ? m_shortcut->defaultShortcuts
                                                       : m_shortcut->customShortcuts);
}

void Action::bindShortcut(const Shortcut* shortcut)
{
    if (shortcut == m_shortcut)
        return;
    // The entry is not owned and is read again at each shortcutsChanged, so it must stay alive
    // while bound.
    m_shortcut = shortcut;
    if (shortcut)
        updateShortcut();
    else
        setShortcuts(QList<QKeySequence>());
}

}
