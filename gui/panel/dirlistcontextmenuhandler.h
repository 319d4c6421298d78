#pragma once

#include "gui/dirlist/basedirlistview.h"

#include <memory>

class QMenu;

namespace OB {

class DirListView;
struct PanelMenuActions;

// A panel's context menu, made of the main window's actions so that it shows
// the texts, keys and enabled states of the main menu. A child of the view.
class DirListContextMenuHandler : public AbstractContextMenuHandler
{
    Q_OBJECT

public:
    DirListContextMenuHandler(DirListView* view, PanelMenuActions* actions);

    void openContextMenu(const QPoint& globalPos) override;
    // The menu as it would open now; without main actions only the link entry.
    std::unique_ptr<QMenu> createMenu() const;

private:
    DirListView* m_view;
    PanelMenuActions* m_actions;
};

}
