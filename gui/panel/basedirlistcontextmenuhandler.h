#pragma once

#include "gui/dirlist/basedirlistview.h"

#include <memory>

class QMenu;

namespace OB {

class BaseDirListActions;
class BaseDirListOperations;
class SelectableListModel;

// The context menu of a tool window's result list, made of the list's own
// actions so that it shows their keys and enabled states.
class BaseDirListContextMenuHandler : public AbstractContextMenuHandler
{
    Q_OBJECT

public:
    BaseDirListContextMenuHandler(BaseDirListView* view, BaseDirListActions* actions, QObject* parent);

    // Gives a tool window's list its keys and this menu, over the plain
    // operations unless the window brings its own; returns the list's actions.
    static BaseDirListActions* install(BaseDirListView* view, SelectableListModel* model, QObject* parent,
                                       BaseDirListOperations* operations = nullptr);

    void openContextMenu(const QPoint& globalPos) override;
    // The menu as it would open now.
    std::unique_ptr<QMenu> createMenu() const;

    // "Go to link target" for a current item that is a link outside an archive
    // with something at its end; a dangling link would only end in a message.
    static void addLinkTargetEntry(QMenu* menu, const BaseDirListView* view);

private:
    BaseDirListView* m_view;
    BaseDirListActions* m_actions;
};

}
