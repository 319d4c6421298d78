#pragma once

#include <QObject>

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
};

}
