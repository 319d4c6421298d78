#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace OB {

class BaseDirListOperations;
class BaseDirListView;
class SelectableListModel;
struct Shortcut;

// The keyboard actions of a tool window's result list. They act only while
// the list itself has the focus, so the same keys can serve the panels of the
// main window at the same time; most follow the user's key-shortcut table.
// The list's context menu is built from them. GUI thread only.
class BaseDirListActions : public QObject
{
    Q_OBJECT

public:
    BaseDirListActions(BaseDirListOperations* operations, BaseDirListView* view, SelectableListModel* model);

    // A null entry binds no keys: the caller sets fixed ones.
    QAction* addAction(const QString& text, Shortcut* shortcut);

    // In the order they are made.
    QList<QAction*> allActions() const;

    QAction* m_selectByExtensionAction;
    QAction* m_deleteAction;
    QAction* m_moveToTrashAction;
    QAction* m_cutAction;
    QAction* m_copyAction;
    QAction* m_copyPathAction;
    QAction* m_viewFileAction;
    QAction* m_editFileAction;
    QAction* m_renameAction;
    QAction* m_copyToAction;
    QAction* m_moveToAction;
    QAction* m_propertiesAction;
    QAction* m_openAction;
    QAction* m_openWithAction;
    QAction* m_goToAction;
    QAction* m_extractFromArchiveAction;
    QAction* m_compressToArchiveAction;
    QAction* m_sortByPathAction;
    QAction* m_sortBySizeAction;
    QAction* m_sortByTimeAction;
    QAction* m_sortByPreviousColumnAction;
    QAction* m_sortByNextColumnAction;
    QAction* m_sortAscendinglyAction;
    QAction* m_sortDescendinglyAction;

public slots:
    virtual void updateActionStates();

private:
    BaseDirListView* m_view;
    SelectableListModel* m_model;
    BaseDirListOperations* m_operations;
};

}
