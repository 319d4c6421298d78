/*
 * Turns menu entries and keys into calls on whichever panel is active when they are triggered, and
 * keeps the entries' text, icon and enabled state in step with it. The constructor builds the
 * menus, then hooks the translator, whose callback sets the texts. A change of active panel moves
 * the signal connections from the old panel's view, model and history to the new one's, and those
 * signals drive the update methods. m_panel remembers the wired panel, while triggers ask the
 * window anew. Actions for commands, bookmarks and predefined filters are deleted and made again
 * when their store reports a change.
 */
#include "gui/app/mainactions.h"

#include "core/paths/serviceaddresses.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "core/services/driveutils.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilters.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/app/aboutdialog.h"
#include "gui/app/introductiondialog.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/pathnavigationhistory.h"
#include "gui/foundation/action.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/singlewindow.h"
#include "gui/foundation/webservice.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/preferences/commandcenterwindow.h"
#include "gui/preferences/shortcutpreferencespage.h"
#include "gui/tools/recentfileswindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace OB {

namespace {

using Id = Texts::Id;

// Adds the dots that by convention mark an entry which asks for more before it acts. They are
// joined on here, so the table of texts can hold the bare name.
QString dialogText(Id id)
{
    return Texts::get(id) + QStringLiteral("...");
}

}

// The order matters: the build methods create the actions that the context loop, the menu roles
// and retranslate() use without a null check, so a new action has to be made before the first line
// that touches it. The slots connected at the top use those actions too, so nothing may emit their
// signals until the menus are built.
MainActions::MainActions(MainWindow* mainWindow)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
{
    QtUt::connect(mainWindow, &MainWindow::activePanelChanged, this, &MainActions::onActivePanelChanged);
    // Preferences and Commands may have no instance, and then there is simply no change signal to
    // follow. The bookmarks and predefined filters are used without such a check, so they must
    // exist before this object is made.
    if (Preferences* preferences = Preferences::instance())
        QtUt::connect(preferences, &Preferences::changed, this, &MainActions::updateHiddenItemsShownAction);
    QtUt::connect(CoreObjects::bookmarks(), &Bookmarks::changed, this, &MainActions::onBookmarksChanged);
    QtUt::connect(CoreObjects::predefinedFilters(), &PredefinedFilters::changed, this,
                  &MainActions::updateFilterActions);
    if (Commands* commands = Commands::instance())
        QtUt::connect(commands, &Commands::changed, this, &MainActions::onCommandsChanged);

    buildPanelsMenu();
    buildItemsMenu();
    buildOperationsMenu();
    buildToolsMenu();
    buildHelpMenu();

    // The zoom keys are fixed here instead of coming from a ShortcutManager entry, and the build
    // methods put these two actions in no menu. They change a font size preference, so no panel is
    // looked up.
    m_zoomInAction = addAction(QKeySequence(Qt::CTRL | Qt::Key_Plus), QStringLiteral("ui-zoom-in.svg"));
    connect(m_zoomInAction, &QAction::triggered, this, [] { Preferences::increaseFontSize(); });
    m_zoomOutAction = addAction(QKeySequence(Qt::CTRL | Qt::Key_Minus), QStringLiteral("ui-zoom-out.svg"));
    connect(m_zoomOutAction, &QAction::triggered, this, [] { Preferences::decreaseFontSize(); });

    // With the default context Qt would answer these keys only in the window that holds the
    // action. The application-wide context makes them work while a tool window has the focus as
    // well.
    for (QAction* action : {m_showHideHiddenItemsAction, m_terminalAction, m_editCommandsAction,
                            m_findFilesAndFoldersAction, m_findTextInFilesAction, m_findDuplicateFilesAction,
                            m_recentFilesAction, m_preferencesAction, m_helpAction})
        action->setShortcutContext(Qt::ApplicationShortcut);
    // Its key means something else in the tool windows.
    m_compareAndSynchronizeAction->setShortcutContext(Qt::WindowShortcut);

    // On macOS Qt moves entries with these roles into the application menu. Setting the role
    // outright keeps that independent of the label, from which Qt would otherwise guess it and
    // which changes with the language.
    m_quitAction->setMenuRole(QAction::QuitRole);
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    m_aboutAction->setMenuRole(QAction::AboutRole);
    m_checkForUpdatesAction->setMenuRole(QAction::ApplicationSpecificRole);

    // The callback writes to the menus and to the actions made above, so it may be installed only
    // once they all exist.
    Translator::install(this, [this] { retranslate(); });
    // retranslate() rebuilds the bookmark and command actions but not these, as filter actions
    // carry no text. This call makes the first set; after it the changed signal of the predefined
    // filters does.
    updateFilterActions();
}

// Asks the window each time and keeps nothing, so a trigger reaches the panel that is active at
// that moment. This can differ for a while from m_panel, the panel whose signals are connected;
// isWired() compares the two. The result may be null.
DirListPanel* MainActions::activePanel() const
{
    return m_mainWindow->activePanel();
}

DirListPanel* MainActions::inactivePanel() const
{
    return m_mainWindow->inactivePanel();
}

// Null when there is no active panel, and the callers check for that. listModel() follows the same
// rule.
DirListView* MainActions::listView() const
{
    const DirListPanel* panel = activePanel();
    return panel ? panel->listView() : nullptr;
}

DirListModel* MainActions::listModel() const
{
    const DirListPanel* panel = activePanel();
    return panel ? panel->listModel() : nullptr;
}

// Stricter than the two lookups above: a panel that has no list view yields null as well, so the
// operations are not started without a list to work on.
DirListOperations* MainActions::operations() const
{
    const DirListPanel* panel = activePanel();
    return panel && panel->listView() ? panel->operations() : nullptr;
}

// The other overloads end here, so each action is a child of the main window and is made the same
// way. An empty icon name means that no icon is set at this point; some of those actions get
// theirs later from an update method.
Action* MainActions::addAction(const Shortcut* entry, const QString& iconName)
{
    auto* action = new Action(m_mainWindow);
    if (!iconName.isEmpty())
        action->setIconName(iconName, 1.0);
    // Passes on the address of the manager's own entry, not a copy of its keys. Actions without an
    // entry pass null.
    action->bindShortcut(entry);
    return action;
}

// For keys that belong to no menu entry, such as those of bookmarks and predefined filters. The
// action has neither text nor icon, and the caller keeps it in a list so that it can be deleted at
// the next change.
Action* MainActions::addKeyOnlyAction(const QKeySequence& keys)
{
    Action* action = addAction(keys, QString());
    // Also from the tool windows.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

Action* MainActions::addAction(const QKeySequence& keys, const QString& iconName)
{
    return addAction(QList<QKeySequence>{keys}, iconName);
}

// For keys that are fixed in the code. The cast selects the Shortcut overload, and the keys are
// set after bindShortcut() has run, so they are what the action ends up with.
Action* MainActions::addAction(const QList<QKeySequence>& keys, const QString& iconName)
{
    Action* action = addAction(static_cast<const Shortcut*>(nullptr), iconName);
    action->setShortcuts(keys);
    return action;
}

// The view is looked up inside the lambda, at the trigger, so one connection serves whichever
// panel is active and does nothing without one. The slot is copied into the lambda and gets the
// view as its argument. As the template is defined in this source file, it can be used from here
// only.
template<typename Slot>
void MainActions::connectToView(QAction* action, Slot slot)
{
    connect(action, &QAction::triggered, this, [this, slot] {
        if (DirListView* view = listView())
            slot(view);
    });
}

// The counterpart for DirListOperations: it takes a pointer to a member function without
// parameters and calls it on the object that operations() returns at the trigger. A null result
// makes the trigger do nothing.
template<typename Slot>
void MainActions::connectToOperations(QAction* action, Slot slot)
{
    connect(action, &QAction::triggered, this, [this, slot] {
        if (DirListOperations* ops = operations())
            (ops->*slot)();
    });
}

// Like the other build methods, this one creates actions without a label. A new entry therefore
// also needs its text in retranslate() or in one of the update methods called from there, or it
// appears blank in the menu.
void MainActions::buildPanelsMenu()
{
    ShortcutManager* keys = ShortcutManager::instance();
    m_panelsMenu = new QMenu(m_mainWindow);

    m_changeLocationAction = addAction(&keys->m_changeLocation, QStringLiteral("change-location.svg"));
    // The folder is not fixed when the entry is made: this lambda and the two below ask for the
    // active panel when triggered, and do nothing if there is none.
    connect(m_changeLocationAction, &QAction::triggered, this, [this] {
        if (DirListPanel* panel = activePanel())
            panel->changeLocation();
    });
    m_editLocationAction = addAction(&keys->m_editLocation, QString());
    connect(m_editLocationAction, &QAction::triggered, this, [this] {
        if (DirListPanel* panel = activePanel())
            panel->editLocation();
    });
    m_editBookmarkAction = addAction(&keys->m_editBookmark, QString());
    connect(m_editBookmarkAction, &QAction::triggered, this, [this] {
        if (DirListPanel* panel = activePanel())
            Operations::editBookmark(panel->currentDir(), m_mainWindow);
    });
    m_panelsMenu->addActions({m_changeLocationAction, m_editLocationAction, m_editBookmarkAction});
    m_panelsMenu->addSeparator();

    // Whether back and forward are enabled is decided by the history of the wired panel, connected
    // in onActivePanelChanged(). Going to the parent is switched in onCurrentDirChanged() instead.
    m_goToPreviousLocationAction = addAction(&keys->m_goToPreviousLocation, QStringLiteral("go-to-previous.svg"));
    connect(m_goToPreviousLocationAction, &QAction::triggered, this, &MainActions::goBackwardDir);
    m_goToNextLocationAction = addAction(&keys->m_goToNextLocation, QStringLiteral("go-to-next.svg"));
    connect(m_goToNextLocationAction, &QAction::triggered, this, &MainActions::goForwardDir);
    m_goToParentAction = addAction(&keys->m_goToParent, QStringLiteral("go-to-parent.svg"));
    connect(m_goToParentAction, &QAction::triggered, this, &MainActions::goToParentFolder);
    m_panelsMenu->addActions({m_goToPreviousLocationAction, m_goToNextLocationAction, m_goToParentAction});
    m_panelsMenu->addSeparator();

    m_clonePanelAction = addAction(&keys->m_clonePanel, QString());
    connect(m_clonePanelAction, &QAction::triggered, this, &MainActions::clonePanel);
    m_panelsMenu->addAction(m_clonePanelAction);
    m_panelsMenu->addSeparator();

    // This entry and the next have wording and icons that depend on the current state, so they get
    // both from updateHiddenItemsShownAction() and updateViewModeAction().
    m_showHideHiddenItemsAction = addAction(&keys->m_showHideHiddenItems, QString());
    connect(m_showHideHiddenItemsAction, &QAction::triggered, this, &MainActions::toggleHiddenItemsShown);
    m_toggleThumbnailModeAction = addAction(&keys->m_toggleThumbnailMode, QString());
    connect(m_toggleThumbnailModeAction, &QAction::triggered, this, &MainActions::toggleThumbnailMode);
    m_panelsMenu->addActions({m_showHideHiddenItemsAction, m_toggleThumbnailModeAction});
    m_panelsMenu->addSeparator();

    m_newTabAction = addAction(&keys->m_newTab, QStringLiteral("new-tab.svg"));
    m_closeTabAction = addAction(&keys->m_closeTab, QStringLiteral("close-tab.svg"));
    m_nextTabAction = addAction(&keys->m_nextTab, QString());
    m_previousTabAction = addAction(&keys->m_previousTab, QString());
    m_panelsMenu->addActions({m_newTabAction, m_closeTabAction, m_nextTabAction, m_previousTabAction});
    m_panelsMenu->addSeparator();

    // Through the window's own close, so running tasks are asked about first.
    m_quitAction = addAction(&keys->m_quit, QString());
    connect(m_quitAction, &QAction::triggered, m_mainWindow, &QWidget::close);
    m_panelsMenu->addAction(m_quitAction);
}

void MainActions::buildItemsMenu()
{
    ShortcutManager* keys = ShortcutManager::instance();
    m_itemsMenu = new QMenu(m_mainWindow);

    m_selectAllAction = addAction(&keys->m_selectAll, QString());
    connect(m_selectAllAction, &QAction::triggered, this, &MainActions::selectAll);
    m_invertSelectionAction = addAction(&keys->m_invertSelection, QString());
    connect(m_invertSelectionAction, &QAction::triggered, this, &MainActions::invertSelection);
    m_selectByExtensionAction = addAction(&keys->m_selectByExtension, QString());
    connect(m_selectByExtensionAction, &QAction::triggered, this, &MainActions::selectByExtension);
    m_itemsMenu->addActions({m_selectAllAction, m_invertSelectionAction, m_selectByExtensionAction});
    m_itemsMenu->addSeparator();

    m_setFilterAction = addAction(&keys->m_setFilter, QString());
    connectToOperations(m_setFilterAction, &DirListOperations::setFilter);
    m_itemsMenu->addAction(m_setFilterAction);
    m_itemsMenu->addSeparator();

    // The numbers are column indexes: 0 for name, 1 for size and 2 for time. They have to change
    // together with the order of the list's columns.
    m_sortByNameAction = addAction(&keys->m_sortByName, QString());
    connectToView(m_sortByNameAction, [](DirListView* view) { view->changeSortColumn(0); });
    m_sortBySizeAction = addAction(&keys->m_sortBySize, QString());
    connectToView(m_sortBySizeAction, [](DirListView* view) { view->changeSortColumn(1); });
    m_sortByTimeAction = addAction(&keys->m_sortByTime, QString());
    connectToView(m_sortByTimeAction, [](DirListView* view) { view->changeSortColumn(2); });
    m_itemsMenu->addActions({m_sortByNameAction, m_sortBySizeAction, m_sortByTimeAction});
    m_itemsMenu->addSeparator();

    m_sortByPreviousColumnAction = addAction(&keys->m_sortByPreviousColumn, QString());
    connectToOperations(m_sortByPreviousColumnAction, &DirListOperations::sortPreviousColumn);
    m_sortByNextColumnAction = addAction(&keys->m_sortByNextColumn, QString());
    connectToOperations(m_sortByNextColumnAction, &DirListOperations::sortNextColumn);
    m_sortAscendinglyAction = addAction(&keys->m_sortAscendingly, QString());
    connectToOperations(m_sortAscendinglyAction, &DirListOperations::sortAscending);
    m_sortDescendinglyAction = addAction(&keys->m_sortDescendingly, QString());
    connectToOperations(m_sortDescendinglyAction, &DirListOperations::sortDescending);
    m_itemsMenu->addActions({m_sortByPreviousColumnAction, m_sortByNextColumnAction, m_sortAscendinglyAction,
                             m_sortDescendinglyAction});
    m_itemsMenu->addSeparator();

    m_folderContentAction = addAction(&keys->m_folderContent, QStringLiteral("folder-content.svg"));
    connectToView(m_folderContentAction, [](DirListView* view) { view->collectDirInfo(); });
    m_propertiesAction = addAction(&keys->m_properties, QStringLiteral("properties.svg"));
    connectToOperations(m_propertiesAction, &DirListOperations::showProperties);
    m_itemsMenu->addActions({m_folderContentAction, m_propertiesAction});
}

void MainActions::buildOperationsMenu()
{
    ShortcutManager* keys = ShortcutManager::instance();
    m_operationsMenu = new QMenu(m_mainWindow);

    // No key: the list view handles Enter itself; the text shows its name.
    m_openAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connectToView(m_openAction, [](DirListView* view) { view->openCurrentItem(); });
    m_openWithAction = addAction(&keys->m_openWith, QString());
    connectToOperations(m_openWithAction, &DirListOperations::openWith);
    m_operationsMenu->addActions({m_openAction, m_openWithAction});
    m_operationsMenu->addSeparator();

    // The clipboard keys follow the platform's standard and are not ShortcutManager entries. A
    // QKeySequence made from a standard key holds only the platform's first binding, so further
    // ones, such as Shift+Insert for paste where the platform has it, are not bound by this.
    m_cutAction = addAction(QKeySequence(QKeySequence::Cut), QStringLiteral("cut.svg"));
    connectToOperations(m_cutAction, &DirListOperations::cutItemsToClipboard);
    m_copyAction = addAction(QKeySequence(QKeySequence::Copy), QStringLiteral("copy.svg"));
    connectToOperations(m_copyAction, &DirListOperations::copyItemsToClipboard);
    m_pasteAction = addAction(QKeySequence(QKeySequence::Paste), QStringLiteral("paste.svg"));
    connectToOperations(m_pasteAction, &DirListOperations::pasteItemsFromClipboard);
    // The clipboard can change through another program while the folder stays the same, so Paste
    // needs this signal besides the refresh in onCurrentDirChanged().
    QtUt::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                  &MainActions::updatePasteActionState);
    m_operationsMenu->addActions({m_cutAction, m_copyAction, m_pasteAction});
    m_operationsMenu->addSeparator();

    m_renameAction = addAction(&keys->m_rename, QStringLiteral("rename.svg"));
    connectToOperations(m_renameAction, &DirListOperations::renameItems);
    m_viewFileAction = addAction(&keys->m_viewFile, QStringLiteral("view-file.svg"));
    connectToOperations(m_viewFileAction, &DirListOperations::viewFile);
    m_editFileAction = addAction(&keys->m_editFile, QStringLiteral("edit-file.svg"));
    connectToOperations(m_editFileAction, &DirListOperations::editFile);
    m_createFileAction = addAction(&keys->m_createFile, QStringLiteral("create-file.svg"));
    connectToOperations(m_createFileAction, &DirListOperations::createFile);
    m_operationsMenu->addActions({m_renameAction, m_viewFileAction, m_editFileAction, m_createFileAction});
    m_operationsMenu->addSeparator();

    m_copyToAction = addAction(&keys->m_copyTo, QStringLiteral("copy-to.svg"));
    connectToOperations(m_copyToAction, &DirListOperations::copyItemsTo);
    m_moveToAction = addAction(&keys->m_moveTo, QStringLiteral("move-to.svg"));
    connectToOperations(m_moveToAction, &DirListOperations::moveItemsTo);
    m_makeFolderAction = addAction(&keys->m_makeFolder, QStringLiteral("make-folder.svg"));
    connectToOperations(m_makeFolderAction, &DirListOperations::makeDir);
    m_operationsMenu->addActions({m_copyToAction, m_moveToAction, m_makeFolderAction});
    m_operationsMenu->addSeparator();

    m_compressToArchiveAction = addAction(&keys->m_compressToArchive, QStringLiteral("compress.svg"));
    connectToOperations(m_compressToArchiveAction, &DirListOperations::compressItems);
    m_extractFromArchiveAction = addAction(&keys->m_extractFromArchive, QStringLiteral("extract.svg"));
    connectToOperations(m_extractFromArchiveAction, &DirListOperations::extractItems);
    m_operationsMenu->addActions({m_compressToArchiveAction, m_extractFromArchiveAction});
    m_operationsMenu->addSeparator();

    m_duplicateAction = addAction(&keys->m_duplicate, QString());
    connectToOperations(m_duplicateAction, &DirListOperations::duplicateItems);
    m_createLinkAction = addAction(&keys->m_createLink, QStringLiteral("create-link.svg"));
    connectToOperations(m_createLinkAction, &DirListOperations::createLink);
    m_operationsMenu->addActions({m_duplicateAction, m_createLinkAction});
    m_operationsMenu->addSeparator();

    m_moveToTrashAction = addAction(&keys->m_moveToTrash, QStringLiteral("trash.svg"));
    connectToOperations(m_moveToTrashAction, &DirListOperations::moveItemsToTrash);
    m_deleteAction = addAction(&keys->m_delete, QStringLiteral("delete.svg"));
    connectToOperations(m_deleteAction, &DirListOperations::deleteItems);
    m_operationsMenu->addActions({m_moveToTrashAction, m_deleteAction});
}

void MainActions::buildToolsMenu()
{
    ShortcutManager* keys = ShortcutManager::instance();
    m_toolsMenu = new QMenu(m_mainWindow);

    m_copyPathAction = addAction(&keys->m_copyPath, QStringLiteral("copy-path.svg"));
    connectToOperations(m_copyPathAction, &DirListOperations::copyPathsToClipboard);
    m_terminalAction = addAction(&keys->m_terminal, QStringLiteral("command-line.svg"));
    connect(m_terminalAction, &QAction::triggered, this, &MainActions::openTerminal);
    m_toolsMenu->addActions({m_copyPathAction, m_terminalAction});

    // Only the fixed top of the submenu is made here. onCommandsChanged() appends the user's
    // commands below the separator and later removes just those, so the first entry and the
    // separator stay.
    m_commandsMenu = new QMenu(m_mainWindow);
    m_editCommandsAction = addAction(&keys->m_editCommands, QStringLiteral("command-center.svg"));
    connect(m_editCommandsAction, &QAction::triggered, this, &MainActions::openCommandCenter);
    m_commandsMenu->addAction(m_editCommandsAction);
    m_commandsMenu->addSeparator();
    m_toolsMenu->addMenu(m_commandsMenu);
    m_toolsMenu->addSeparator();

    m_findFilesAndFoldersAction = addAction(&keys->m_findFilesAndFolders, QStringLiteral("find-items.svg"));
    connect(m_findFilesAndFoldersAction, &QAction::triggered, this,
            [this] { m_mainWindow->openFindFilesAndDirsWindow(); });
    m_findTextInFilesAction = addAction(&keys->m_findTextInFiles, QStringLiteral("find-text.svg"));
    connect(m_findTextInFilesAction, &QAction::triggered, this,
            [this] { m_mainWindow->openFindTextInFilesWindow(); });
    m_findDuplicateFilesAction = addAction(&keys->m_findDuplicateFiles, QString());
    connect(m_findDuplicateFilesAction, &QAction::triggered, m_mainWindow, &MainWindow::openFindDuplicateFilesWindow);
    m_compareAndSynchronizeAction = addAction(&keys->m_compareAndSynchronize, QStringLiteral("synchronize.svg"));
    connect(m_compareAndSynchronizeAction, &QAction::triggered, this,
            [this] { m_mainWindow->openSynchronizeDirsWindow(); });
    m_recentFilesAction = addAction(&keys->m_recentFiles, QStringLiteral("recentfiles.svg"));
    connect(m_recentFilesAction, &QAction::triggered, this, &MainActions::openRecentFiles);
    m_toolsMenu->addActions({m_findFilesAndFoldersAction, m_findTextInFilesAction, m_findDuplicateFilesAction,
                             m_compareAndSynchronizeAction, m_recentFilesAction});
    m_toolsMenu->addSeparator();

    m_preferencesAction = addAction(&keys->m_preferences, QStringLiteral("preferences.svg"));
    connect(m_preferencesAction, &QAction::triggered, this, [] { MainWindow::openPreferencesWindow(); });
    m_toolsMenu->addAction(m_preferencesAction);
}

void MainActions::buildHelpMenu()
{
    ShortcutManager* keys = ShortcutManager::instance();
    m_helpMenu = new QMenu(m_mainWindow);

    m_helpAction = addAction(&keys->m_help, QStringLiteral("help.svg"));
    connect(m_helpAction, &QAction::triggered, this, [] { HelpManager::openHelpForFocusedWidget(); });
    m_keyShortcutsAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    // Without the maker's pages, the program's own table is the list.
    connect(m_keyShortcutsAction, &QAction::triggered, this, [this] {
        // Asked at each trigger, so this entry has something to show in both cases and is never
        // disabled for want of a help site.
        if (HelpManager::hasHelpSite())
            HelpManager::openKeyShortcuts();
        else
            ShortcutPreferencesPage::showAsHelp(m_mainWindow);
    });
    m_introductionAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connect(m_introductionAction, &QAction::triggered, this, &MainActions::openIntroduction);
    m_helpMenu->addActions({m_helpAction, m_keyShortcutsAction, m_introductionAction});
    m_helpMenu->addSeparator();

    m_reportIssueAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connect(m_reportIssueAction, &QAction::triggered, this, &MainActions::reportIssue);
    m_showChangeLogAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connect(m_showChangeLogAction, &QAction::triggered, this, &MainActions::showChangeLog);
    m_checkForUpdatesAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connect(m_checkForUpdatesAction, &QAction::triggered, m_mainWindow, &MainWindow::checkUpdatesBespoke);
    m_aboutAction = addAction(static_cast<const Shortcut*>(nullptr), QString());
    connect(m_aboutAction, &QAction::triggered, this, &MainActions::openAboutWindow);
    m_helpMenu->addActions({m_reportIssueAction, m_showChangeLogAction, m_checkForUpdatesAction, m_aboutAction});

    // Entries that reach the maker stay in the menu, disabled, with a tooltip
    // that says why, when this build knows no such place.
    m_helpMenu->setToolTipsVisible(true);
    // Read once, while the menu is built. retranslate() later looks at the enabled state of these
    // entries to decide which of them get a tooltip with the reason.
    const bool site = HelpManager::hasHelpSite();
    // Help itself always answers: without the site it shows the key shortcuts.
    for (Action* action : {m_showChangeLogAction, m_checkForUpdatesAction})
        action->setEnabled(site);
    // Both are needed because the message in reportIssue() contains a link to the tracker and the
    // mail address. With one of them empty the entry is disabled.
    m_reportIssueAction->setEnabled(!ServiceAddresses::reportIssuesUrl().isEmpty() && !ServiceAddresses::supportEmail().isEmpty());
}

// Sets the labels again in the current language. Fixed labels are written directly; those that
// depend on a panel, a preference or the bookmarks come from the update methods called at the end,
// so that the choice between two wordings is made in one place. It expects all menus and actions
// to exist.
void MainActions::retranslate()
{
    m_panelsMenu->setTitle(tr("&Panels"));
    m_changeLocationAction->setText(dialogText(Id::ChangeLocation));
    m_editLocationAction->setText(dialogText(Id::EditLocation));
    m_goToPreviousLocationAction->setText(Texts::get(Id::GoToPreviousLocation));
    m_goToNextLocationAction->setText(Texts::get(Id::GoToNextLocation));
    m_goToParentAction->setText(Texts::get(Id::GoToParentFolder));
    m_newTabAction->setText(Texts::get(Id::NewTab));
    m_nextTabAction->setText(Texts::get(Id::NextTab));
    m_previousTabAction->setText(Texts::get(Id::PreviousTab));
    m_closeTabAction->setText(Texts::get(Id::CloseTab));
    m_clonePanelAction->setText(Texts::get(Id::ClonePanel));
    m_quitAction->setText(Texts::get(Id::Quit));

    m_itemsMenu->setTitle(tr("&Items"));
    m_sortByNameAction->setText(Texts::get(Id::SortByName));
    m_sortBySizeAction->setText(Texts::get(Id::SortBySize));
    m_sortByTimeAction->setText(Texts::get(Id::SortByTime));
    m_sortByPreviousColumnAction->setText(Texts::get(Id::SortByPreviousColumn));
    m_sortByNextColumnAction->setText(Texts::get(Id::SortByNextColumn));
    m_sortAscendinglyAction->setText(Texts::get(Id::SortAscendingly));
    m_sortDescendinglyAction->setText(Texts::get(Id::SortDescendingly));
    m_selectAllAction->setText(Texts::get(Id::SelectAll));
    m_invertSelectionAction->setText(Texts::get(Id::InvertSelection));
    m_selectByExtensionAction->setText(Texts::get(Id::SelectByExtension));

    m_operationsMenu->setTitle(tr("&Operations"));
    // In a menu Qt draws what follows the tab in the column for shortcuts. The key's name is thus
    // shown as if it were bound, while the action itself holds no key that could take Enter from
    // the list view.
    m_openAction->setText(Texts::get(Id::Open) + QLatin1Char('\t')
                          + QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText));
    m_openWithAction->setText(dialogText(Id::OpenWith));
    m_propertiesAction->setText(Texts::get(Id::Properties));
    m_folderContentAction->setText(Texts::get(Id::FolderContent));
    m_cutAction->setText(Texts::get(Id::Cut));
    m_copyAction->setText(Texts::get(Id::Copy));
    m_pasteAction->setText(Texts::get(Id::Paste));
    m_createLinkAction->setText(dialogText(Id::CreateLink));
    m_duplicateAction->setText(dialogText(Id::Duplicate));
    m_copyPathAction->setText(dialogText(Id::CopyPath));
    m_renameAction->setText(dialogText(Id::Rename));
    m_viewFileAction->setText(Texts::get(Id::ViewFile));
    m_editFileAction->setText(Texts::get(Id::EditFile));
    m_createFileAction->setText(dialogText(Id::CreateFile));
    m_copyToAction->setText(dialogText(Id::CopyTo));
    m_moveToAction->setText(dialogText(Id::MoveTo));
    m_compressToArchiveAction->setText(dialogText(Id::CompressToArchive));
    m_extractFromArchiveAction->setText(dialogText(Id::ExtractFromArchive));
    m_makeFolderAction->setText(dialogText(Id::MakeFolder));
    m_moveToTrashAction->setText(dialogText(Id::MoveToTrash));
    m_deleteAction->setText(dialogText(Id::Delete));

    m_toolsMenu->setTitle(tr("&Tools"));
    m_findFilesAndFoldersAction->setText(Texts::get(Id::FindFilesAndFolders));
    m_findTextInFilesAction->setText(Texts::get(Id::FindTextInFiles));
    m_findDuplicateFilesAction->setText(Texts::get(Id::FindDuplicateFiles));
    m_compareAndSynchronizeAction->setText(Texts::get(Id::CompareAndSynchronize));
    m_recentFilesAction->setText(Texts::get(Id::RecentFiles));
    m_terminalAction->setText(Texts::get(Id::Terminal));
    m_editCommandsAction->setText(Texts::get(Id::CommandCenter));
    m_commandsMenu->setTitle(Texts::get(Id::Commands));
    m_preferencesAction->setText(Texts::get(Id::Preferences));

    m_helpMenu->setTitle(tr("&Help"));
    m_helpAction->setText(Texts::get(Id::Help));
    m_introductionAction->setText(Texts::get(Id::Introduction));
    m_keyShortcutsAction->setText(tr("Keyboard shortcuts"));
    m_checkForUpdatesAction->setText(tr("Check for updates"));
    m_reportIssueAction->setText(tr("Report issue"));
    m_showChangeLogAction->setText(tr("Show changelog"));
    m_aboutAction->setText(Texts::get(Id::AboutOmbrix));
    // Explains that Help shows something local here. The entry stays enabled, so the test is for
    // the site and not, as with the three entries below, for the action's state.
    if (!HelpManager::hasHelpSite())
        m_helpAction->setToolTip(HelpManager::localHelpText());
    if (!m_showChangeLogAction->isEnabled())
        m_showChangeLogAction->setToolTip(HelpManager::noHelpSiteText());
    if (!m_checkForUpdatesAction->isEnabled())
        m_checkForUpdatesAction->setToolTip(WebService::noUpdateServiceText());
    if (!m_reportIssueAction->isEnabled())
        m_reportIssueAction->setToolTip(tr("No issue tracker is configured for this build of Ombrix."));

    m_zoomInAction->setText(Texts::get(Id::ZoomIn));
    m_zoomOutAction->setText(Texts::get(Id::ZoomOut));

    // These labels depend on state, so each method picks the wording anew. onBookmarksChanged()
    // also makes the bookmark keys again, and sets the text of the bookmark entry through the call
    // at its end.
    updateHiddenItemsShownAction();
    onBookmarksChanged();
    updateSetFilterAction();
    updateViewModeAction();
    // The labels of untitled commands are translated.
    onCommandsChanged();
}

// True only while the panel connected in onActivePanelChanged() is also the one the window calls
// active. Slots that set enabled states return early otherwise, so a signal from a panel that is
// no longer active, or one that comes before the first panel is set, does not change the menus.
bool MainActions::isWired() const
{
    const DirListPanel* active = activePanel();
    return active && m_panel && m_panel == active;
}

// Moves the connections from the previous panel to the new one and then refreshes the actions. The
// window has to return the new panel from activePanel() by the time it emits the signal: the
// refresh slots at the end test isWired() and would otherwise do nothing. Being told of the same
// panel twice is harmless, as the second call returns at once and no signal is connected twice.
void MainActions::onActivePanelChanged(DirListPanel* panel)
{
    if (m_panel && m_panel == panel)
        return;
    // Asked before m_panel is overwritten below, because the branch for a null panel needs to know
    // whether one was wired until now.
    const bool hadPanel = !m_panel.isNull();
    if (m_panel) {
        // The view, its history and the model are used without a check here, so a wired panel must
        // still have them when it is replaced.
        DirListView* oldView = m_panel->listView();
        PathNavigationHistory* history = oldView->navigationHistory();
        // The history is connected straight to the two actions, not to this object, so the actions
        // have to be named as receivers. Left in place, the old panel's history would go on
        // switching back and forward for the new one.
        disconnect(history, nullptr, m_goToPreviousLocationAction, nullptr);
        disconnect(history, nullptr, m_goToNextLocationAction, nullptr);
        m_goToPreviousLocationAction->setEnabled(false);
        m_goToNextLocationAction->setEnabled(false);
        // Cuts all connections from the old view to this object, whatever the signal, and the next
        // line does so for the model. A signal connected further down therefore needs no line of
        // its own here, but a lasting connection from either of them to this object would be lost
        // too.
        disconnect(oldView, nullptr, this, nullptr);
        disconnect(m_panel->listModel(), nullptr, this, nullptr);
    }
    m_panel = panel;
    if (!panel) {
        // With no view the entry returns to the wording for thumbnail mode. If no panel was wired
        // before, nothing has changed and the call is skipped. The other actions keep their state,
        // and their triggers find no panel to act on.
        if (hadPanel)
            updateViewModeAction();
        return;
    }

    DirListView* view = panel->listView();
    PathNavigationHistory* history = view->navigationHistory();
    connect(history, &PathNavigationHistory::canGoBackwardChanged, m_goToPreviousLocationAction,
            &QAction::setEnabled);
    connect(history, &PathNavigationHistory::canGoForwardChanged, m_goToNextLocationAction, &QAction::setEnabled);
    // The signals above tell only of later changes, so the present state is copied once. Without
    // this, a panel that already has a history would show both entries disabled until its next
    // move.
    m_goToPreviousLocationAction->setEnabled(history->canGoBackward());
    m_goToNextLocationAction->setEnabled(history->canGoForward());

    DirListModel* model = panel->listModel();
    QtUt::connect(model, &DirListModel::currentDirChanged, this, &MainActions::onCurrentDirChanged);
    connect(model, &DirListModel::selectionChanged, this, &MainActions::onItemSelectionChanged);
    connect(model, &DirListModel::filterChanged, this, &MainActions::updateSetFilterAction);
    connect(view, &DirListView::currentItemChanged, this, &MainActions::onCurrentItemChanged);
    connect(view, &DirListView::viewModeChanged, this, &MainActions::updateViewModeAction);

    // Brings the actions up to date with the new panel, which may have changed folder, marks or
    // current row while it was not connected. These calls come after m_panel is set, since
    // isWired() depends on it.
    onCurrentDirChanged();
    onItemSelectionChanged();
    onCurrentItemChanged();
    updateViewModeAction();
}

// Refreshes what depends on the folder itself: paste, the bookmark entry, the filter, the view
// mode and the way to the parent. Entries that depend on rows are left to the two slots for the
// current item and the selection.
void MainActions::onCurrentDirChanged()
{
    if (!isWired())
        return;
    updatePasteActionState();
    updateEditBookmarkAction();
    updateSetFilterAction();
    updateViewModeAction();
    const DirListPanel* panel = activePanel();
    m_goToParentAction->setEnabled(panel && DriveUtils::canGoToParentFolder(panel->currentDir()));
}

void MainActions::onCurrentItemChanged()
{
    // The view may not have its model yet, and then there is no current row to ask for.
    if (!isWired() || !m_panel->listView()->model())
        return;
    const DirListView* view = m_panel->listView();
    const DirListModel* model = m_panel->listModel();
    const Path path = view->currentPath();
    // The row that leads upwards is recognised by its path, which equals the listed folder. With
    // /a/b listed, a current path of /a/b is that row, while /a/b/c is an ordinary item.
    const bool parentRow = path == model->currentDir();
    for (QAction* action : {m_selectByExtensionAction, m_openWithAction, m_createLinkAction, m_duplicateAction})
        action->setEnabled(!parentRow);
    // View and edit follow the current row even when other items are marked, and are off for
    // folders.
    for (QAction* action : {m_viewFileAction, m_editFileAction})
        action->setEnabled(path.isFile());
    // Marked items take precedence, so moving the current row leaves these actions alone while
    // there are any. Without marks the current row counts as a selection of one: for a plain file
    // in an ordinary folder hasItems is true and the next three flags are false, which enables
    // Copy and Properties and disables Folder content.
    if (!model->hasSelection())
        updateSelectionRelatedActions(!path.isNull(), path.isArchived(), path.isDir(), parentRow,
                                      CorePreferences::isEnabledArchiveFormat(path));
}

// Chooses what the item actions refer to: the marked items if there are any, else the current row,
// else nothing. The last case switches all of them off. When the last mark is removed, the state
// thus falls back to that of the current row.
void MainActions::onItemSelectionChanged()
{
    if (!isWired() || !m_panel->listView()->model())
        return;
    const DirListView* view = m_panel->listView();
    const DirListModel* model = m_panel->listModel();
    const bool inArchive = model->currentDir().isArchived();
    if (model->hasSelection()) {
        // The totals are kept as marks change: one change costs the same in
        // any folder. Only a single selected file is looked for.
        const SelectionTotals& totals = model->selectionTotals();
        bool isArchive = false;
        // Extracting is offered for exactly one marked file. With one file and one folder marked,
        // count is 2 and the search is skipped, so isArchive stays false. With a single file the
        // loop stops at the first marked row, which is the only one.
        if (totals.count == 1 && totals.files == 1) {
            for (int row = 0; row < model->itemCount(); ++row) {
                if (model->isItemSelected(row)) {
                    isArchive = CorePreferences::isEnabledArchiveFormat(model->item(row).pathInfo.path);
                    break;
                }
            }
        }
        // parentRow is false whatever the current row is, since the marked items are what counts
        // here. With three files and one folder marked, dirs is 1, so Folder content is enabled
        // and Extract is not.
        updateSelectionRelatedActions(true, inArchive, totals.dirs > 0, false, isArchive);
    } else if (!view->hasCurrentIndex()) {
        updateSelectionRelatedActions(false, inArchive, false, false, false);
    } else {
        const Path path = view->currentPath();
        updateSelectionRelatedActions(true, inArchive, path.isDir(), path == model->currentDir(),
                                      CorePreferences::isEnabledArchiveFormat(path));
    }
}

// The one place where the rules for item actions are kept; both callers only work out the flags.
// The parent row blocks whatever would copy, move, rename, pack or remove it, yet still allows
// Folder content, Properties outside an archive, and Copy path. isArchive alone decides about
// Extract, so callers must pass false when there is no item.
void MainActions::updateSelectionRelatedActions(bool hasItems, bool inArchive, bool anyFolder, bool parentRow,
                                                bool isArchive)
{
    m_folderContentAction->setEnabled(hasItems && anyFolder);
    m_propertiesAction->setEnabled(hasItems && !inArchive);
    for (QAction* action : {m_cutAction, m_copyAction, m_renameAction, m_copyToAction, m_moveToAction,
                            m_compressToArchiveAction, m_moveToTrashAction, m_deleteAction})
        action->setEnabled(hasItems && !parentRow);
    m_copyPathAction->setEnabled(hasItems);
    m_extractFromArchiveAction->setEnabled(isArchive);
}

// Only what the paste operation can paste: file URLs. Other desktops'
// clipboard formats would leave Paste enabled and doing nothing.
void MainActions::updatePasteActionState()
{
    // Skipping the update loses nothing: onCurrentDirChanged() calls this method again once a
    // panel is wired.
    if (!isWired())
        return;
    // QClipboard may return null here, so the pointer is tested before it is asked for URLs.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    m_pasteAction->setEnabled(data && data->hasUrls());
}

// The label names the mode that a trigger would switch to, not the present one: a view showing
// thumbnails offers the list mode. Having no view counts as list mode.
void MainActions::updateViewModeAction()
{
    const DirListView* view = listView();
    if (view && view->viewMode() == ViewMode::Thumbnails) {
        m_toggleThumbnailModeAction->setText(tr("View in list mode"));
        m_toggleThumbnailModeAction->setIconName(QStringLiteral("list-mode.svg"), 1.0);
    } else {
        m_toggleThumbnailModeAction->setText(tr("View in thumbnail mode"));
        m_toggleThumbnailModeAction->setIconName(QStringLiteral("thumbnail-mode.svg"), 1.0);
    }
}

// The label says what a trigger will do, the tooltip adds how things are now. With hidden items
// shown this gives "Hide hidden items (currently visible)". The tooltip reads the label back from
// the action, so setText() has to come first.
void MainActions::updateHiddenItemsShownAction()
{
    const bool shown = Preferences::hiddenItemsShown.value();
    m_showHideHiddenItemsAction->setText(shown ? tr("Hide hidden items") : tr("Show hidden items"));
    m_showHideHiddenItemsAction->setIconName(shown ? QStringLiteral("hide.svg") : QStringLiteral("unhide.svg"),
                                             1.0);
    m_showHideHiddenItemsAction->setToolTip(
        QStringLiteral("%1 (%2)").arg(m_showHideHiddenItemsAction->text(),
                                      shown ? tr("currently visible") : tr("currently not visible")));
}

// The trigger calls the same function in both cases; only label and icon tell whether the current
// folder is already a bookmark. It is refreshed when the folder changes, when the bookmarks change
// and when the language does.
void MainActions::updateEditBookmarkAction()
{
    const DirListPanel* panel = activePanel();
    if (panel && CoreObjects::bookmarks()->contains(panel->currentDir())) {
        m_editBookmarkAction->setText(dialogText(Id::EditBookmark));
        m_editBookmarkAction->setIconName(QStringLiteral("bookmark.svg"), 1.0);
    } else {
        m_editBookmarkAction->setText(dialogText(Id::AddBookmark));
        m_editBookmarkAction->setIconName(QStringLiteral("non-bookmark.svg"), 1.0);
    }
}

// A null filter means that none is set, and a missing model is treated the same way. Called for a
// changed filter, a changed folder, a new panel and a new language.
void MainActions::updateSetFilterAction()
{
    const DirListModel* model = listModel();
    if (model && !model->filter().isNull()) {
        m_setFilterAction->setText(tr("Change filter") + QStringLiteral("..."));
        m_setFilterAction->setIconName(QStringLiteral("filter-on.svg"), 1.0);
    } else {
        m_setFilterAction->setText(dialogText(Id::SetFilter));
        m_setFilterAction->setIconName(QStringLiteral("filter-off.svg"), 1.0);
    }
}

void MainActions::goBackwardDir()
{
    if (DirListView* view = listView())
        view->goBackward();
}

void MainActions::goForwardDir()
{
    if (DirListView* view = listView())
        view->goForward();
}

void MainActions::goToParentFolder()
{
    if (DirListView* view = listView())
        view->goToParentDir();
}

void MainActions::selectAll()
{
    if (DirListView* view = listView())
        view->selectAll();
}

void MainActions::invertSelection()
{
    if (DirListModel* model = listModel())
        model->invertSelection();
}

void MainActions::selectByExtension()
{
    if (DirListView* view = listView())
        view->selectByExtension();
}

void MainActions::toggleThumbnailMode()
{
    if (DirListView* view = listView())
        view->toggleViewMode();
}

// Stores the value first and then announces it. The label is not touched here: the changed signal
// reaches updateHiddenItemsShownAction() through the connection made in the constructor, and that
// reads the new value. Without a Preferences instance the value is still set but nobody is told.
void MainActions::toggleHiddenItemsShown()
{
    Preferences::hiddenItemsShown.setValue(!Preferences::hiddenItemsShown.value());
    if (Preferences* preferences = Preferences::instance())
        emit preferences->changed();
}

// Shows the active panel's folder in the other panel, with the same item current, and moves the
// focus there. It needs both panels and does nothing with just one.
void MainActions::clonePanel()
{
    DirListPanel* active = activePanel();
    DirListPanel* inactive = inactivePanel();
    if (!active || !inactive)
        return;
    // Read from the active panel before anything changes. The folder must then be set before the
    // item, because the item can only be made current in a list that shows its folder.
    const Path item = active->currentPath();
    inactive->setCurrentDir(active->currentDir());
    inactive->listView()->setCurrentItem(item, ListView::ScrollToCenter);
    inactive->setFocus(Qt::OtherFocusReason);
}

void MainActions::openTerminal()
{
    if (DirListPanel* panel = activePanel())
        Operations::openTerminal(panel->currentDir(), m_mainWindow);
}

void MainActions::openCommandCenter()
{
    const Path item = m_mainWindow->currentPath();
    const Path folder = m_mainWindow->currentDir();
    // The lambda refers to the two local paths, so it may run only during this call; if it were
    // ever kept for later, they would have to be captured by value. The item and folder are passed
    // to the window at its creation. The result can be null, hence the test.
    if (auto* window = SingleWindow::activateOrCreate<CommandCenterWindow>(
            [&] { return new CommandCenterWindow(item, folder); }))
        window->show();
}

void MainActions::openAboutWindow()
{
    // QDialog::open() shows the dialog modal to its parent window and returns at once, so no
    // nested event loop runs here.
    if (auto* dialog = SingleWindow::activateOrCreate<AboutDialog>([this] { return new AboutDialog(m_mainWindow); }))
        dialog->open();
}

void MainActions::openIntroduction()
{
    // False stands for firstRun: opened from the menu, the introduction does not start with the
    // page of basic settings.
    if (auto* dialog = SingleWindow::activateOrCreate<IntroductionDialog>(
            [this] { return new IntroductionDialog(false, m_mainWindow); }))
        dialog->open();
}

void MainActions::openRecentFiles()
{
    auto* window = SingleWindow::activateOrCreate<RecentFilesWindow>([] { return new RecentFilesWindow(); });
    if (!window)
        return;
    window->show();
    // Drawn before the history and the disk are read.
    QCoreApplication::processEvents();
    // Made after the events have been handled and kept until the end of the function, so the wait
    // cursor covers load() and not the first drawing.
    ScopedCursorOverride busy(Qt::WaitCursor);
    window->load();
}

void MainActions::showChangeLog()
{
    // The entry is disabled in this case already; the test also covers a call that does not come
    // through the menu.
    if (!HelpManager::hasHelpSite())
        return;
    // A browser that fails to start has nothing more to tell the user.
    QDesktopServices::openUrl(WebService::changelogUrl());
}

// Opens no tracker page by itself. It shows a message with a link to the tracker and the mail
// address, which is why buildHelpMenu() enables the entry only when both are known.
void MainActions::reportIssue()
{
    const QUrl tracker = ServiceAddresses::reportIssuesUrl();
    // Leaves the scheme, host and port as the readable text of the link, while its target below
    // keeps the full address.
    const QString site = tracker.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                          | QUrl::RemoveUserInfo)
                             .toString();
    // Both values go into one arg() call, which fills the markers in a single pass. With chained
    // calls a percent code in the address, such as %2F, would be taken for the marker %2. The
    // message below passes its two values together for the same reason.
    const QString link =
        QStringLiteral("<a href='%1'>%2</a>").arg(tracker.toString().toHtmlEscaped(), site.toHtmlEscaped());
    WidgetUtils::informationWithLinks(
        m_mainWindow,
        tr("The current reporting service on %1 is temporarily unavailable because its policy was changed by the "
           "provider and does not allow reporting issues by users without being logged-in. Until this is fixed, "
           "please report the issue by sending email to %2. Apologies for any inconvenience.")
            .arg(link, ServiceAddresses::emailHtmlElement()));
}

// Makes the user's part of the commands menu anew. Deleting a QAction also takes it out of the
// menus it was added to, so the old entries need no separate removal; the list is cleared at once
// so that it holds no dead pointers. Without a Commands instance only the fixed entry and the
// separator remain.
void MainActions::onCommandsChanged()
{
    qDeleteAll(m_commandActions);
    m_commandActions.clear();
    const Commands* commands = Commands::instance();
    if (!commands)
        return;
    for (const Command& command : commands->items()) {
        // A command that is not valid gets neither a menu entry nor a key.
        if (!command.isValid())
            continue;
        auto* action = new Action(m_mainWindow);
        action->setText(command.label());
        // No application-wide context is set, unlike for the keys of bookmarks and filters, which
        // go through addKeyOnlyAction().
        action->setShortcut(command.keyShortcut);
        m_commandsMenu->addAction(action);
        // A copy: the entry runs the command as it was when the menu was made.
        connect(action, &QAction::triggered, this, [command, mainWindow = m_mainWindow] {
            Operations::runCommand(mainWindow->currentPath(), mainWindow->currentDir(), command, mainWindow);
        });
        m_commandActions.append(action);
    }
}

// Drops the old key actions and makes one for each bookmark that has a shortcut; the others need
// none, as these actions appear in no menu. Since the current folder may have just become a
// bookmark or ceased to be one, the bookmark entry is refreshed at the end.
void MainActions::onBookmarksChanged()
{
    qDeleteAll(m_bookmarkActions);
    m_bookmarkActions.clear();
    for (const Bookmark& bookmark : CoreObjects::bookmarks()->items()) {
        if (bookmark.shortcut.isEmpty())
            continue;
        Action* action = addKeyOnlyAction(bookmark.shortcut);
        // Captures a copy of the path, not the loop's reference, which would no longer be valid
        // when the key is pressed.
        connect(action, &QAction::triggered, this, [path = bookmark.path] { Operations::goToPath(path, nullptr); });
        m_bookmarkActions.append(action);
    }
    updateEditBookmarkAction();
}

// Works like onBookmarksChanged(): all old actions go, and only filters with a shortcut get a new
// one. No label depends on the result, so nothing else is refreshed here.
void MainActions::updateFilterActions()
{
    qDeleteAll(m_filterActions);
    m_filterActions.clear();
    for (const PredefinedFilter& filter : CoreObjects::predefinedFilters()->filters()) {
        if (filter.shortcut.isEmpty())
            continue;
        Action* action = addKeyOnlyAction(filter.shortcut);
        // In place of any filter the list had, the dialog's too.
        connect(action, &QAction::triggered, this, [this, name = filter.name()] {
            // The view is looked up when the key is pressed. The new filter holds just the name of
            // the predefined one, with its first two parts left empty. The model's filterChanged
            // signal then brings the filter entry up to date.
            if (DirListView* view = listView())
                view->setFilter(Filter({}, {}, {name}));
        });
        m_filterActions.append(action);
    }
}

}
