#pragma once

namespace OB {

class Action;

// The actions a panel's context menu shows: those of the main window, so that
// the menu's texts, keys and enabled states agree with the main menu. The
// main actions fill them in and keep their states; a panel without them
// shows the link entry alone.
struct PanelMenuActions
{
    Action* m_openAction = nullptr;
    Action* m_openWithAction = nullptr;
    Action* m_cutAction = nullptr;
    Action* m_copyAction = nullptr;
    Action* m_pasteAction = nullptr;
    Action* m_renameAction = nullptr;
    Action* m_viewFileAction = nullptr;
    Action* m_editFileAction = nullptr;
    Action* m_copyToAction = nullptr;
    Action* m_moveToAction = nullptr;
    Action* m_makeFolderAction = nullptr;
    Action* m_compressToArchiveAction = nullptr;
    Action* m_extractFromArchiveAction = nullptr;
    Action* m_moveToTrashAction = nullptr;
    Action* m_deleteAction = nullptr;
    Action* m_copyPathAction = nullptr;
    Action* m_folderContentAction = nullptr;
    Action* m_propertiesAction = nullptr;
};

}
