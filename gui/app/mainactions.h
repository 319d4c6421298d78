#pragma once

#include "gui/panel/panelmenuactions.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;

namespace OB {

class Action;
class DirListModel;
class DirListOperations;
class DirListPanel;
class DirListView;
class MainWindow;
struct Shortcut;

// The actions of the main window. Menus, toolbars and the panels' context
// menus share these very objects, so their texts, keys and enabled states
// agree everywhere. The states follow the active panel. GUI thread only.
class MainActions : public QObject, public PanelMenuActions
{
    Q_OBJECT

public:
    explicit MainActions(MainWindow* mainWindow);

    MainWindow* mainWindow() const { return m_mainWindow; }
    DirListPanel* activePanel() const;
    DirListPanel* inactivePanel() const;
    // Null while no panel is active.
    DirListView* listView() const;
    DirListModel* listModel() const;
    DirListOperations* operations() const;

    void retranslate();

    void onActivePanelChanged(OB::DirListPanel* panel);
    void updateSelectionRelatedActions(bool hasItems, bool inArchive, bool anyFolder, bool parentRow,
                                       bool isArchive);
    void updatePasteActionState();
    void updateViewModeAction();
    void updateHiddenItemsShownAction();
    void updateEditBookmarkAction();
    void updateSetFilterAction();

    void goBackwardDir();
    void goForwardDir();
    void openTerminal();
    void openCommandCenter();
    void openAboutWindow();
    void openIntroduction();
    void openRecentFiles();
    void showChangeLog();
    void reportIssue();
    // The Commands submenu's entries, one per valid user command.
    void onCommandsChanged();
    // Key-only actions, one per bookmark with a key: the active panel goes there.
    void onBookmarksChanged();
    // Key-only actions, one per predefined filter with a key: the active
    // panel's list shows what the filter passes.
    void updateFilterActions();
    void goToParentFolder();
    void selectAll();
    void invertSelection();
    void selectByExtension();
    void toggleThumbnailMode();
    void toggleHiddenItemsShown();
    void clonePanel();

    // The menus of the menu bar, in its order, and the Tools menu's submenu.
    QMenu* m_panelsMenu = nullptr;
    QMenu* m_itemsMenu = nullptr;
    QMenu* m_operationsMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;

    Action* m_findFilesAndFoldersAction = nullptr;
    Action* m_findTextInFilesAction = nullptr;
    Action* m_terminalAction = nullptr;
    Action* m_preferencesAction = nullptr;
    Action* m_recentFilesAction = nullptr;
    Action* m_editCommandsAction = nullptr;
    Action* m_findDuplicateFilesAction = nullptr;
    Action* m_compareAndSynchronizeAction = nullptr;
    Action* m_quitAction = nullptr;
    Action* m_goToPreviousLocationAction = nullptr;
    Action* m_goToNextLocationAction = nullptr;
    Action* m_goToParentAction = nullptr;
    Action* m_editLocationAction = nullptr;
    Action* m_changeLocationAction = nullptr;
    Action* m_clonePanelAction = nullptr;
    Action* m_toggleThumbnailModeAction = nullptr;
    Action* m_sortByNameAction = nullptr;
    Action* m_sortBySizeAction = nullptr;
    Action* m_sortByTimeAction = nullptr;
    Action* m_sortByPreviousColumnAction = nullptr;
    Action* m_sortByNextColumnAction = nullptr;
    Action* m_sortAscendinglyAction = nullptr;
    Action* m_sortDescendinglyAction = nullptr;
    Action* m_setFilterAction = nullptr;
    Action* m_selectAllAction = nullptr;
    Action* m_invertSelectionAction = nullptr;
    Action* m_selectByExtensionAction = nullptr;
    Action* m_showHideHiddenItemsAction = nullptr;
    Action* m_editBookmarkAction = nullptr;
    // The rest of those that a panel's context menu shows; the others are
    // in the base.
    Action* m_createLinkAction = nullptr;
    Action* m_duplicateAction = nullptr;
    Action* m_zoomInAction = nullptr;
    Action* m_zoomOutAction = nullptr;
    Action* m_createFileAction = nullptr;
    // The folder tabs' actions; the workspace connects, shows and enables them.
    Action* m_newTabAction = nullptr;
    Action* m_nextTabAction = nullptr;
    Action* m_previousTabAction = nullptr;
    Action* m_closeTabAction = nullptr;
    Action* m_helpAction = nullptr;
    Action* m_keyShortcutsAction = nullptr;
    Action* m_aboutAction = nullptr;
    Action* m_introductionAction = nullptr;
    Action* m_checkForUpdatesAction = nullptr;
    Action* m_showChangeLogAction = nullptr;
    Action* m_reportIssueAction = nullptr;

private:
    Action* addAction(const Shortcut* entry, const QString& iconName);
    Action* addAction(const QKeySequence& keys, const QString& iconName);
    Action* addAction(const QList<QKeySequence>& keys, const QString& iconName);
    // No text, no icon, in no menu: only its key works, in every window.
    Action* addKeyOnlyAction(const QKeySequence& keys);
    void buildPanelsMenu();
    void buildItemsMenu();
    void buildOperationsMenu();
    void buildToolsMenu();
    void buildHelpMenu();
    // Each calls the slot on the active panel's part, when there is one.
    template<typename Slot> void connectToView(QAction* action, Slot slot);
    template<typename Slot> void connectToOperations(QAction* action, Slot slot);

    // False unless the signals come from the panel that is active now.
    bool isWired() const;
    void onCurrentDirChanged();
    void onItemSelectionChanged();
    void onCurrentItemChanged();

    MainWindow* m_mainWindow;
    QPointer<DirListPanel> m_panel;
    // Made by the last rebuild; the next one deletes them.
    QList<Action*> m_bookmarkActions;
    QList<Action*> m_commandActions;
    QList<Action*> m_filterActions;
};

}
