#pragma once

#include "core/paths/path.h"
#include "cpputils/singleton.h"

class QWidget;

namespace OB {

class DirListPanel;
class DirListView;

// The main window as the windows and dialogs of every layer see it: the window
// that carries prompts which belong to no other window, its two panels and the
// active panel's folder. The main window is the one implementation; instance()
// is null while there is none. Below the panel's layer the panels and the list
// view are handles to pass on. GUI thread only.
class Navigator : public Singleton<Navigator>
{
public:
    // The main window itself.
    virtual QWidget* promptWindow() = 0;
    // The main window, or null while there is none.
    static QWidget* promptParent() { return instance() ? instance()->promptWindow() : nullptr; }

    // Null while there is no workspace; the active panel is null until a
    // panel has had the focus.
    virtual DirListPanel* leftPanel() const = 0;
    virtual DirListPanel* rightPanel() const = 0;
    virtual DirListPanel* activePanel() const = 0;
    virtual DirListPanel* inactivePanel() const = 0;
    // The list view of the active panel; null when no panel is active.
    virtual DirListView* activeListView() const = 0;
    // The active panel's folder; null when no panel is active.
    virtual Path currentDir() const = 0;

    // The active panel shows the path; a null path is ignored.
    virtual void goToPath(const Path& path) = 0;
    // The panel shows the path; nothing without a panel.
    virtual void goToPathInPanel(const Path& path, DirListPanel* panel) = 0;

protected:
    Navigator() = default;
    ~Navigator() override = default;
};

}
