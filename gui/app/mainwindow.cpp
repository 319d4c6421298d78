/*
 * Puts the main window together and answers for its panels. The constructor makes the shared
 * actions first, then the bars, then the workspace with the panels; start() is a separate, later
 * step that sets the workspace going. Queries for panels go to the workspace unless
 * m_panelsOverride is set, whose values then answer instead. Changes of panel or folder reported
 * by the workspace flow into the history, the window title and the activePanelChanged signal.
 * Closing passes a chain of checks, and the tasks are stopped only at its end.
 */
#include "gui/app/mainwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/services/driveinfo.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/app/application.h"
#include "gui/app/introductiondialog.h"
#include "gui/app/mainactions.h"
#include "gui/app/maintoolbar.h"
#include "gui/app/newdrivedialog.h"
#include "gui/app/startnotice.h"
#include "gui/app/versionupdater.h"
#include "gui/app/workspace.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/foundation/action.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/singlewindow.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/placestoolbar.h"
#include "gui/preferences/preferencesdialog.h"
#include "gui/tasks/taskmanager.h"
#include "gui/tasks/taskprogressdialog.h"
#include "gui/tools/duplicateswindow.h"
#include "gui/tools/finditemswindow.h"
#include "gui/tools/findtextinfileswindow.h"
#include "gui/tools/synchronizefolderswindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTimer>

namespace OB {

namespace {

constexpr double initialSizeFactor = 0.75;

// What may stay open over a closed main window without keeping it: menus,
// tool tips and the like close with their parents, a task's progress window
// and the question it asks on closing go with the task.
bool keepsApplicationOpen(const QWidget* widget)
{
    // Qt's list of top-level widgets includes hidden ones, which must not block the close.
    if (!widget->isVisible())
        return false;
    // The walk starts at the widget itself and climbs its parents, so a message box opened over a
    // progress window is recognised as well as the progress window.
    for (const QWidget* owner = widget; owner; owner = owner->parentWidget()) {
        if (qobject_cast<const TaskProgressDialog*>(owner))
            return false;
    }
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

}

MainWindow::MainWindow()
{
    // Comes first: the menu bar, the tool bars and the workspace below take their actions from it.
    m_actions = new MainActions(this);
    for (QMenu* menu : {m_actions->m_panelsMenu, m_actions->m_itemsMenu, m_actions->m_operationsMenu,
                        m_actions->m_toolsMenu, m_actions->m_helpMenu}) {
        if (menu)
            menuBar()->addMenu(menu);
    }
    // The filter sends context menu requests on the menu bar to eventFilter; the top bar gets the
    // same below.
    menuBar()->installEventFilter(this);

    auto* taskArea = new QWidget;
    auto* taskLayout = new QHBoxLayout(taskArea);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    m_taskManager = new TaskManager(taskArea, this);

    // Made here but handed to the workspace further down, so it has to exist before the workspace
    // does.
    auto* tabBar = new ToolBar(nullptr);
    tabBar->layout()->setSpacing(1);
    m_tabsToolBar = new ToolBar(nullptr);
    m_tabsToolBar->setObjectName(QStringLiteral("tabRow"));
    m_tabsToolBar->layout()->setSpacing(1);
    m_tabsToolBar->layout()->addWidget(tabBar);
    if (m_actions->m_newTabAction)
        m_tabsToolBar->addAction(m_actions->m_newTabAction);

    m_topBar = new QWidget;
    auto* topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(Spacing::normal());
    topLayout->addWidget(new MainToolBar(m_actions));
    topLayout->addStretch();
    topLayout->addWidget(m_tabsToolBar);
    m_topBar->installEventFilter(this);

    m_zoomToolBar = new ToolBar(nullptr);
    for (QAction* action : {static_cast<QAction*>(m_actions->m_zoomInAction),
                            static_cast<QAction*>(m_actions->m_zoomOutAction)}) {
        if (action)
            m_zoomToolBar->addAction(action);
    }

    QtUt::connect(CoreObjects::drivesWatcher(), &DrivesWatcher::driveAdded, this, &MainWindow::onDriveAdded);

    auto* placesToolBar = new PlacesToolBar(this, nullptr);
    m_bottomBar = new QWidget;
    auto* bottomLayout = new QHBoxLayout(m_bottomBar);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(placesToolBar);
    bottomLayout->addStretch();
    bottomLayout->addWidget(taskArea);
    bottomLayout->addWidget(m_zoomToolBar);

    m_workspace = new Workspace(m_actions, tabBar, nullptr);
    // Connected before loadFromSettings, so that a panel or folder change signalled during loading
    // is not missed.
    QtUt::connect(m_workspace, &Workspace::activePanelChanged, this, &MainWindow::onActivePanelChanged);
    QtUt::connect(m_workspace, &Workspace::currentDirChanged, this, &MainWindow::onCurrentDirChanged);

    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(Spacing::small(), Spacing::small(), Spacing::small(), Spacing::small());
    outer->setSpacing(Spacing::small());
    outer->addWidget(m_topBar);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(Spacing::small());
    // The stretch of 1 gives the workspace the spare height, while the bar below it keeps its own.
    inner->addWidget(m_workspace, 1);
    inner->addWidget(m_bottomBar);
    outer->addLayout(inner, 1);
    setCentralWidget(central);

    m_workspace->loadFromSettings();

    QtUt::connect(Preferences::instance(), &Preferences::changed, this, &MainWindow::updateTabsToolBarVisibility);
    // The signal reports later changes only, so the first state is set by hand.
    updateTabsToolBarVisibility();

    WindowStatePersistor::watchGeometry(this, initialSizeFactor, initialSizeFactor);
}

MainWindow::~MainWindow() = default;

void MainWindow::start()
{
    updateWindowTitle();
    m_workspace->start();
    // The panels have their folders now, whether or not the window has had
    // the focus yet.
    updateWindowTitle();
    // Lets the events that are already pending, such as painting, be handled before the start is
    // confirmed.
    QCoreApplication::processEvents();
    // Shown and at work: the run that started this one for an update may go.
    VersionUpdater::confirmStart();
    if (Application::firstRun()) {
        auto* introduction = new IntroductionDialog(true, this);
        introduction->setAttribute(Qt::WA_DeleteOnClose);
        // Blocks until the introduction is closed, so the update check and the start notice below
        // are not even scheduled before that.
        introduction->exec();
    }
    // Queued, so the check runs from the event loop after start() has returned.
    if (VersionUpdater* updater = Application::versionUpdater())
        QMetaObject::invokeMethod(updater, &VersionUpdater::checkUpdatesAtStartup, Qt::QueuedConnection);
    // What the start found of a run that did not end in order, in one box,
    // over the panels with their folders.
    QTimer::singleShot(0, this, [this] { StartNotice::show(this); });
}

void MainWindow::checkUpdatesBespoke()
{
    // Waiting tasks count too: an update ends with a restart.
    if (TaskManager::taskCount() > 0) {
        WidgetUtils::information(this, tr("You cannot check for updates while some tasks are running."));
        return;
    }
    if (VersionUpdater* updater = Application::versionUpdater())
        updater->checkUpdatesBespoke();
}

void MainWindow::updateWindowTitle()
{
    QString title = QApplication::applicationDisplayName();
    // Stays a null path when no panel is active and none holds the focus; the title is then the
    // program's name alone.
    Path folder;
    if (activePanel()) {
        folder = currentDir();
    } else {
        // Until the window has had the focus no panel is active: the one that
        // will be, holding the window's focus, names the folder meanwhile.
        const QWidget* focus = focusWidget();
        for (const DirListPanel* panel : {leftPanel(), rightPanel()}) {
            // The focus is usually on a child of the panel, not the panel itself, so both are
            // tested.
            if (panel && focus && (focus == panel || panel->isAncestorOf(focus)))
                folder = panel->currentDir();
        }
    }
    const QString text = FileNameCodec::displayText(folder.toNativePath());
    if (!text.isEmpty())
        title += QStringLiteral(" - ") + text;
    setWindowTitle(title);
}

void MainWindow::updateTabsToolBarVisibility()
{
    // Hides the whole row, the new tab button included, not just the tabs.
    m_tabsToolBar->setVisible(Preferences::tabsMode.value() != TabsMode::NoTabs);
}

DirListPanel* MainWindow::leftPanel() const
{
    // While the override is set its pointer is returned even when null, with no fallback to the
    // workspace. The other panel getters do the same.
    if (m_panelsOverride)
        return m_panelsOverride->left;
    // The null test matters during construction: MainActions receives this window before the
    // workspace is made.
    return m_workspace ? m_workspace->leftPanel() : nullptr;
}

DirListPanel* MainWindow::rightPanel() const
{
    if (m_panelsOverride)
        return m_panelsOverride->right;
    return m_workspace ? m_workspace->rightPanel() : nullptr;
}

DirListPanel* MainWindow::activePanel() const
{
    if (m_panelsOverride)
        return m_panelsOverride->active;
    return m_workspace ? m_workspace->activePanel() : nullptr;
}

DirListPanel* MainWindow::inactivePanel() const
{
    if (m_panelsOverride) {
        const PanelsOverride& panels = *m_panelsOverride;
        // Without this test a missing active panel would differ from left, and left would be
        // returned as the inactive one.
        if (!panels.active)
            return nullptr;
        return panels.active == panels.left ? panels.right : panels.left;
    }
    return m_workspace ? m_workspace->inactivePanel() : nullptr;
}

Path MainWindow::currentDir() const
{
    // The override's folder is optional in itself: with panels overridden but no folder given, the
    // overriding active panel is asked.
    if (m_panelsOverride && m_panelsOverride->currentDir)
        return *m_panelsOverride->currentDir;
    const DirListPanel* panel = activePanel();
    return panel ? panel->currentDir() : Path();
}

Path MainWindow::currentPath() const
{
    // No path of its own in the override, but activePanel() respects it, so the answer comes from
    // the same panel as the other queries.
    const DirListPanel* panel = activePanel();
    return panel ? panel->currentPath() : Path();
}

DirListView* MainWindow::activeListView() const
{
    const DirListPanel* panel = activePanel();
    return panel ? panel->listView() : nullptr;
}

void MainWindow::goToPath(const Path& path)
{
    if (path.isNull())
        return;
    // May pass null when no panel is active; goToPathInPanel then does nothing.
    goToPathInPanel(path, activePanel());
}

void MainWindow::goToPathInPanel(const Path& path, DirListPanel* panel)
{
    if (!panel)
        return;
    panel->goToPath(path);
}

void MainWindow::doGoToPath(const Path& path, DirListPanel* panel)
{
    if (!panel)
        return;
    panel->goToPath(path);
    // The difference from goToPathInPanel: the panel also takes the keyboard focus, so the user
    // can go on working there.
    panel->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && (watched == menuBar() || watched == m_topBar)) {
        Operations::execToolBarsContextMenu(this);
        // Ends the event here, so the default context menu of the bar does not appear as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onActivePanelChanged(DirListPanel* panel)
{
    // The history and title are brought up to date before the signal, so its receivers find the
    // window already describing the new panel.
    onCurrentDirChanged(currentDir());
    emit activePanelChanged(panel);
}

void MainWindow::onCurrentDirChanged(const Path& dir)
{
    CoreObjects::history()->addPath(dir, History::DirsUsed);
    updateWindowTitle();
}

void MainWindow::onDriveAdded(const DriveInfo& info)
{
    if (!Preferences::openNewDriveDialog.value())
        return;
    auto* dialog = new NewDriveDialog(info.path, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the dialog's buttons are clicked after this call has returned, when the info
    // reference may no longer hold.
    const Path root = info.path;
    // The panel is looked up at the click, so a panel replaced while the dialog was open is not
    // used.
    QtUt::connect(dialog, &NewDriveDialog::leftButtonClicked, this, [this, root] { doGoToPath(root, leftPanel()); });
    QtUt::connect(dialog, &NewDriveDialog::rightButtonClicked, this,
                  [this, root] { doGoToPath(root, rightPanel()); });
    // Returns at once, unlike exec(), so the signal that reported the drive is not held up.
    dialog->open();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With no tasks the question is skipped. A refusal here ends the close before another window
    // has been touched.
    if (TaskManager::taskCount() > 0
        && !WidgetUtils::yesNoQuestion(this, tr("Close application"),
                                       tr("Do you want to abort the active tasks and close the application?"),
                                       true)) {
        event->ignore();
        return;
    }
    QApplication::closeAllWindows();
    // A window that refused to close keeps the program, and so its tasks, alive.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window != this && keepsApplicationOpen(window)) {
            event->ignore();
            return;
        }
    }
    // Comes after the last check that can refuse, so a cancelled close leaves the tasks running.
    TaskManager::stopTasks();
    event->accept();
}

void MainWindow::openPreferencesWindow()
{
    if (auto* dialog = SingleWindow::activateOrCreate<PreferencesDialog>([] { return new PreferencesDialog(); }))
        dialog->show();
}

void MainWindow::openFindDuplicateFilesWindow()
{
    // A new window at each call, made without a parent and deleting itself on close. As a visible
    // top-level window it can hold back closeEvent when it refuses to close. The other tool
    // windows below are made the same way.
    auto* window = new DuplicatesWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setSearchWhere(currentDir());
    window->show();
}

void MainWindow::openFindFilesAndDirsWindow()
{
    auto* window = new FindItemsWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setSearchPath(currentDir());
    window->show();
}

void MainWindow::openFindTextInFilesWindow()
{
    auto* window = new FindTextInFilesWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setSearchWhere(currentDir());
    window->show();
}

void MainWindow::openSynchronizeDirsWindow()
{
    // Only exactly two selected folders name the pair; a file or a third
    // selection falls back to the two panels.
    Paths chosen;
    if (const DirListPanel* panel = activePanel()) {
        const DirListModel* model = panel->listModel();
        for (int row = 0; row < model->itemCount(); ++row) {
            const DirListItem& item = model->item(row);
            if (!item.isSelected())
                continue;
            // With folders A, B and C selected, A and B are appended; at C the size is already 2,
            // so the list is emptied and the loop ends. A selected file empties it in the same
            // way.
            if (!item.pathInfo.path.isDir() || chosen.size() == 2) {
                chosen.clear();
                break;
            }
            chosen.append(item.pathInfo.path);
        }
    }
    // Also reached with one selected folder or none. A selected pair skips this and keeps its row
    // order, the upper row first.
    if (chosen.size() != 2) {
        const DirListPanel* left = leftPanel();
        const DirListPanel* right = rightPanel();
        // A missing panel gives a null path, so the list has two entries in either case and the
        // at() calls below stay in range.
        chosen = {left ? left->currentDir() : Path(), right ? right->currentDir() : Path()};
    }
    auto* window = new SynchronizeFoldersWindow();
    window->setup(chosen.at(0), chosen.at(1));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}
