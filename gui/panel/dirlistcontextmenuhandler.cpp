/*
 * Builds the context menu of a panel's list anew for each opening, runs it and destroys it, so
 * texts and enabled states are read at that moment. The open entry is a proxy owned by the menu
 * that forwards its trigger to the real action. The other main entries are the shared actions
 * themselves.
 */
#include "gui/panel/dirlistcontextmenuhandler.h"

#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/action.h"
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/panel/panelmenuactions.h"

#include <QMenu>
#include <QPointer>

namespace OB {

DirListContextMenuHandler::DirListContextMenuHandler(DirListView* view, PanelMenuActions* actions)
    : AbstractContextMenuHandler(view)
    , m_view(view)
    , m_actions(actions)
{
}

void DirListContextMenuHandler::openContextMenu(const QPoint& globalPos)
{
    const std::unique_ptr<QMenu> menu = createMenu();
    // exec() returns only after the menu has closed, so a local object can own the menu and its
    // proxy entry.
    menu->exec(globalPos);
}

std::unique_ptr<QMenu> DirListContextMenuHandler::createMenu() const
{
    auto menu = std::make_unique<QMenu>();
    const PanelMenuActions* a = m_actions;
    if (a) {
        // The view opens the current item on Enter itself, so the main action
        // carries no key the menu could show; a stand-in shows it, unless the
        // action's text already names it.
        QPointer<Action> open = a->m_openAction;
        QString openText = open->text();
        // Qt menus show what follows a tab in the shortcut column, so the key's name appears there
        // without a shortcut being registered.
        if (!openText.contains(QLatin1Char('\t')))
            openText += QLatin1Char('\t') + QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
        auto* openEntry = new QAction(openText, menu.get());
        openEntry->setEnabled(open->isEnabled());
        // The guarded pointer covers an action that is deleted while the menu is open.
        QObject::connect(openEntry, &QAction::triggered, menu.get(), [open] {
            if (open)
                open->trigger();
        });
        menu->addAction(openEntry);
        menu->addAction(a->m_openWithAction);
    }
    // Comes before the null check, as this entry needs only the view.
    BaseDirListContextMenuHandler::addLinkTargetEntry(menu.get(), m_view);
    if (!a)
        return menu;
    menu->addSeparator();
    menu->addActions({a->m_cutAction, a->m_copyAction, a->m_pasteAction});
    menu->addSeparator();
    menu->addActions({a->m_renameAction, a->m_viewFileAction, a->m_editFileAction});
    menu->addSeparator();
    menu->addActions({a->m_copyToAction, a->m_moveToAction, a->m_makeFolderAction});
    menu->addSeparator();
    menu->addActions({a->m_compressToArchiveAction, a->m_extractFromArchiveAction});
    menu->addSeparator();
    menu->addActions({a->m_moveToTrashAction, a->m_deleteAction});
    menu->addSeparator();
    menu->addActions({a->m_copyPathAction, a->m_folderContentAction, a->m_propertiesAction});
    return menu;
}

}
