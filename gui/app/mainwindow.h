#pragma once

#include "core/paths/path.h"
#include "cpputils/singleton.h"
#include "gui/foundation/navigator.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

namespace OB {

class DirListPanel;
class DriveInfo;
class MainActions;
class TaskManager;
class ToolBar;
class Workspace;

namespace Test {
class MainWindowHook;
}

// The program's one main window: the two panels, the folder tabs, the menus
// and toolbars, and the task area. The other windows reach it as the
// navigator.
class MainWindow : public QMainWindow, public Singleton<MainWindow>, public Navigator
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    using Singleton<MainWindow>::instance;

    // The deferred part of the start, once the event loop turns.
    void start();
    // The user's update check, refused while tasks run.
    void checkUpdatesBespoke();
    void updateWindowTitle();
    void updateTabsToolBarVisibility();

    // Null while there is no workspace; the active panel is null until a
    // panel has had the focus.
    DirListPanel* leftPanel() const override;
    DirListPanel* rightPanel() const override;
    DirListPanel* activePanel() const override;
    DirListPanel* inactivePanel() const override;
    DirListView* activeListView() const override;
    // The active panel's folder; null when no panel is active.
    Path currentDir() const override;
    Path currentPath() const;

    QWidget* promptWindow() override { return this; }
    // The active panel shows the path; a null path is ignored.
    void goToPath(const Path& path) override;
    void goToPathInPanel(const Path& path, DirListPanel* panel) override;
    // The panel shows the path and takes the focus.
    void doGoToPath(const Path& path, DirListPanel* panel);

    // Brings the one preferences window to the front, making it when needed.
    static void openPreferencesWindow();
    // A further window each time, on the active panel's folder.
    void openFindDuplicateFilesWindow();
    // A new compare window on the two selected folders of the active panel,
    // else on the folders of the left and the right panel.
    void openSynchronizeDirsWindow();
    void openFindFilesAndDirsWindow();
    void openFindTextInFilesWindow();

    MainActions* mainActions() const { return m_actions; }
    TaskManager* taskManager() const { return m_taskManager; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void activePanelChanged(OB::DirListPanel* panel);

public slots:
    void onActivePanelChanged(OB::DirListPanel* panel);
    void onCurrentDirChanged(const OB::Path& dir);
    void onDriveAdded(const OB::DriveInfo& info);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Test::MainWindowHook;

    // Tests that make their own panels put them here instead of the workspace's.
    struct PanelsOverride
    {
        DirListPanel* left = nullptr;
        DirListPanel* right = nullptr;
        DirListPanel* active = nullptr;
        std::optional<Path> currentDir;
    };

    Workspace* m_workspace = nullptr;
    MainActions* m_actions = nullptr;
    TaskManager* m_taskManager = nullptr;
    QWidget* m_topBar = nullptr;
    QPointer<QWidget> m_bottomBar;
    ToolBar* m_zoomToolBar = nullptr;
    ToolBar* m_tabsToolBar = nullptr;
    std::unique_ptr<PanelsOverride> m_panelsOverride;
};

}
