#pragma once

#include <QObject>

class QMenu;

namespace OB {

class Action;
class MainWindow;

// The actions of the main window. Menus, toolbars and the panels' context
// menus share these very objects, so their texts, keys and enabled states
// agree everywhere.
class MainActions : public QObject
{
    Q_OBJECT

public:
    explicit MainActions(MainWindow* mainWindow);

    // Those that a panel's context menu shows, in the order of the full set.
    Action* m_cutAction = nullptr;
    Action* m_copyAction = nullptr;
    Action* m_pasteAction = nullptr;
    Action* m_copyPathAction = nullptr;
    Action* m_openAction = nullptr;
    Action* m_openWithAction = nullptr;
    Action* m_renameAction = nullptr;
    Action* m_viewFileAction = nullptr;
    Action* m_editFileAction = nullptr;
    Action* m_copyToAction = nullptr;
    Action* m_moveToAction = nullptr;
    Action* m_moveToTrashAction = nullptr;
    Action* m_deleteAction = nullptr;
    Action* m_propertiesAction = nullptr;
    Action* m_compressToArchiveAction = nullptr;
    Action* m_extractFromArchiveAction = nullptr;
    Action* m_folderContentAction = nullptr;
    Action* m_makeFolderAction = nullptr;

    // The folder tabs' actions; the workspace connects and shows them.
    Action* m_newTabAction = nullptr;
    Action* m_closeTabAction = nullptr;
    Action* m_nextTabAction = nullptr;
    Action* m_previousTabAction = nullptr;

    Action* m_zoomInAction = nullptr;
    Action* m_zoomOutAction = nullptr;

    // The menus of the menu bar, in its order, and the Tools menu's submenu.
    QMenu* m_panelsMenu = nullptr;
    QMenu* m_itemsMenu = nullptr;
    QMenu* m_operationsMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;
};

}
