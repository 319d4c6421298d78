/*
 * Puts together the context menu of a tool window's result list and shows it. The installer makes
 * the operations, the actions over them and the handler, in that order, since each needs the one
 * before. When the view asks for a menu, a new one is built from the shared actions and run until
 * it closes. One entry depends on the current item, so a menu describes only the moment it was
 * built.
 */
#include "gui/panel/basedirlistcontextmenuhandler.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/panel/basedirlistactions.h"
#include "gui/panel/basedirlistoperations.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace OB {

BaseDirListContextMenuHandler::BaseDirListContextMenuHandler(BaseDirListView* view, BaseDirListActions* actions,
                                                             QObject* parent)
    : AbstractContextMenuHandler(parent)
    , m_view(view)
    , m_actions(actions)
{
}

BaseDirListActions* BaseDirListContextMenuHandler::install(BaseDirListView* view, SelectableListModel* model,
                                                           QObject* parent, BaseDirListOperations* operations)
{
    // Operations made here become a child of the view and register themselves with it in their
    // constructor, so the view owns them.
    if (!operations)
        operations = new BaseDirListOperations(view);
    auto* actions = new BaseDirListActions(operations, view, model);
    view->setContextMenuHandler(new BaseDirListContextMenuHandler(view, actions, parent));
    return actions;
}

void BaseDirListContextMenuHandler::openContextMenu(const QPoint& globalPos)
{
    // Deleting the menu on return leaves the shared actions alone, because QMenu does not own
    // actions that are added to it ready-made.
    const std::unique_ptr<QMenu> menu = createMenu();
    menu->exec(globalPos);
}

std::unique_ptr<QMenu> BaseDirListContextMenuHandler::createMenu() const
{
    auto menu = std::make_unique<QMenu>();
    const BaseDirListActions* a = m_actions;
    menu->addAction(a->m_goToAction);
    menu->addSeparator();
    menu->addAction(a->m_openAction);
    menu->addAction(a->m_openWithAction);
    // Appends at the current end of the menu, so this call must stay before the separator to keep
    // the entry in the group of open actions. For an item that is no link the group has just two
    // entries.
    addLinkTargetEntry(menu.get(), m_view);
    menu->addSeparator();
    menu->addActions({a->m_viewFileAction, a->m_editFileAction});
    menu->addSeparator();
    menu->addActions({a->m_cutAction, a->m_copyAction});
    menu->addSeparator();
    menu->addActions({a->m_renameAction, a->m_copyToAction, a->m_moveToAction});
    menu->addSeparator();
    menu->addActions({a->m_compressToArchiveAction, a->m_extractFromArchiveAction});
    menu->addSeparator();
    menu->addActions({a->m_moveToTrashAction, a->m_deleteAction});
    menu->addSeparator();
    menu->addActions({a->m_copyPathAction, a->m_propertiesAction});
    return menu;
}

void BaseDirListContextMenuHandler::addLinkTargetEntry(QMenu* menu, const BaseDirListView* view)
{
    const PathInfo info = view->currentItem().pathInfo;
    if (!PathUtils::isFollowableLink(info))
        return;
    const QString text = info.path.toString();
    if (!FileSystem::isDir(text) && !FileSystem::isFile(text))
        return;
    // Unlike the shared actions, this one is a child of the menu and dies with it, so repeated
    // openings leave none behind.
    auto* action = new QAction(Texts::get(Texts::Id::GoToLinkTarget), menu);
    action->setShortcut(QKeySequence(Qt::Key_Right));
    // The view may go while the menu runs.
    QPointer<BaseDirListOperations> operations = view->operations();
    QObject::connect(action, &QAction::triggered, menu, [operations] {
        if (operations)
            operations->goToLinkTarget();
    });
    menu->addAction(action);
}

}
