#pragma once

#include "core/paths/path.h"
#include "cpputils/singleton.h"

#include <QMainWindow>

namespace OB {

class DirListPanel;
class MainActions;

// The program's one main window: the two panels, the folder tabs, the menus
// and toolbars, and the task area.
class MainWindow : public QMainWindow, public Singleton<MainWindow>
{
    Q_OBJECT

public:
    MainWindow();

    // Null while there is no workspace; the active panel is null until a
    // panel has had the focus.
    DirListPanel* leftPanel() const;
    DirListPanel* rightPanel() const;
    DirListPanel* activePanel() const;
    DirListPanel* inactivePanel() const;
    // The active panel's folder; null when no panel is active.
    Path currentDir() const;
    // The active panel's current item; null when no panel is active.
    Path currentPath() const;
    MainActions* mainActions() const;

    // The active panel shows the path; a null path is ignored.
    void goToPath(const Path& path);

    void openFindFilesAndDirsWindow();
    void openFindTextInFilesWindow();
    void openFindDuplicateFilesWindow();
    void openSynchronizeDirsWindow();
    void openPreferencesWindow();
    void checkUpdatesBespoke();

signals:
    // After the workspace's active panel changed.
    void activePanelChanged(OB::DirListPanel* panel);
};

}
