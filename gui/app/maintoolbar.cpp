/*
 * Builds the main window's button row from the shared actions of MainActions and keeps two parts
 * of it up to date. Five buttons are shown or hidden when the toolbar preferences change, and the
 * actions and buttons of the user commands are torn down and made anew when the commands change.
 * Both updates also run once during construction, after the buttons they touch exist. A triggered
 * command asks the main window for its current paths and hands them to Operations.
 */
#include "gui/app/maintoolbar.h"

#include "core/services/commands.h"
#include "cpputils/qtut.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"

namespace OB {

namespace {

bool inMainToolBar(const PreferencesValue<Preferences::ActionPosition, int>& position)
{
    return position.value() == Preferences::ActionPosition::MainToolBar;
}

}

MainToolBar::MainToolBar(MainActions* actions)
    : ToolBar(nullptr)
{
    // These five buttons are kept because updateButtonVisibility hides and shows them later; the
    // others need no handle once added.
    m_changeLocationButton = addAction(actions->m_changeLocationAction);
    m_backButton = addAction(actions->m_goToPreviousLocationAction);
    m_forwardButton = addAction(actions->m_goToNextLocationAction);
    m_parentButton = addAction(actions->m_goToParentAction);
    m_bookmarkButton = addAction(actions->m_editBookmarkAction);
    for (QAction* action : {actions->m_showHideHiddenItemsAction, actions->m_toggleThumbnailModeAction,
                            actions->m_setFilterAction, actions->m_cutAction, actions->m_copyAction,
                            actions->m_pasteAction, actions->m_renameAction, actions->m_viewFileAction,
                            actions->m_editFileAction, actions->m_createFileAction, actions->m_copyToAction,
                            actions->m_moveToAction, actions->m_makeFolderAction,
                            actions->m_compressToArchiveAction, actions->m_extractFromArchiveAction,
                            actions->m_moveToTrashAction, actions->m_deleteAction, actions->m_folderContentAction,
                            actions->m_propertiesAction, actions->m_copyPathAction, actions->m_terminalAction,
                            actions->m_editCommandsAction, actions->m_findFilesAndFoldersAction,
                            actions->m_findTextInFilesAction, actions->m_compareAndSynchronizeAction,
                            actions->m_recentFilesAction, actions->m_preferencesAction})
        addAction(action);
    // Decided once: the button does not come or go while the window lives.
    if (Preferences::showHelpButtons.value())
        addAction(actions->m_helpAction);

    QtUt::connect(Preferences::instance(), &Preferences::toolbarsChanged, this,
                  &MainToolBar::updateButtonVisibility);
    // Needs the five pointers set above, as it uses them without a null check.
    updateButtonVisibility();
    if (Commands* commands = Commands::instance())
        QtUt::connect(commands, &Commands::changed, this, &MainToolBar::updateCommandButtons);
    updateCommandButtons();
}

MainToolBar::~MainToolBar() = default;

void MainToolBar::updateButtonVisibility()
{
    // The button is hidden, not its action: the menus share the action, and hiding that would take
    // the entry away from them too.
    m_changeLocationButton->setHidden(!inMainToolBar(Preferences::changeLocationActionPosition));
    const bool backAndForward = inMainToolBar(Preferences::backwardAndForwardActionsPosition);
    m_backButton->setHidden(!backAndForward);
    m_forwardButton->setHidden(!backAndForward);
    m_parentButton->setHidden(!inMainToolBar(Preferences::goToParentActionPosition));
    m_bookmarkButton->setHidden(!inMainToolBar(Preferences::bookmarkActionPosition));
}

void MainToolBar::updateCommandButtons()
{
    // The last build's actions and buttons go before new ones are made, and the lists are cleared
    // so that neither the getters nor the next rebuild meet deleted pointers.
    qDeleteAll(m_commandActions);
    m_commandActions.clear();
    qDeleteAll(m_commandButtons);
    m_commandButtons.clear();

    // Of three commands, one with a key alone, one with an icon alone and one with neither, two
    // get an action and one gets a button.
    for (int i = 0; Commands::instance() && i < Commands::count(); ++i) {
        const Command command = Commands::at(i);
        if (command.keyShortcut.isEmpty() && command.iconSource.isEmpty())
            continue;
        auto* action = new Action(this);
        action->setShortcut(command.keyShortcut);
        action->setIconName(command.iconSource, 1.0);
        action->setText(command.label());
        // A window shortcut of the bar works wherever the bar's window has the focus.
        QWidget::addAction(action);
        m_commandActions.append(action);
        // The handler keeps the command as it was when the buttons were built.
        QtUt::connect(action, &QAction::triggered, this, [this, command] {
            // The paths are read at each trigger, so a button built while one folder was open acts
            // on the folder open now.
            const MainWindow* mainWindow = MainWindow::instance();
            const Path item = mainWindow ? mainWindow->currentPath() : Path();
            const Path folder = mainWindow ? mainWindow->currentDir() : Path();
            Operations::runCommand(item, folder, command, window());
        });
        if (!command.iconSource.isEmpty())
            m_commandButtons.append(addAction(action));
    }
}

}
