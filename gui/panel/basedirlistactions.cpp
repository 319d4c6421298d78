/*
 * Creates the commands of a file list, with their texts and keys, and routes them to the view or
 * to the operations object. The constructor makes them through addAction(), which also attaches
 * them to the view so that their keys work there, and allActions() hands them out as a list.
 * Changes of the current row or the selection lead to updateActionStates(), which enables viewing
 * and editing for files.
 */
#include "gui/panel/basedirlistactions.h"

#include "core/paths/texts.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/selectablelistmodel.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/panel/basedirlistoperations.h"

#include <QAction>

namespace OB {

namespace {

QString dotted(Texts::Id id)
{
    return Texts::get(id) + QStringLiteral("...");
}

}

// The view becomes the parent, so this object and its actions go with it. The operations object is
// captured as a plain pointer and is not the context of the connections, so it must stay alive as
// long as an action can be triggered.
BaseDirListActions::BaseDirListActions(BaseDirListOperations* operations, BaseDirListView* view,
                                       SelectableListModel* model)
    : QObject(view)
    , m_view(view)
    , m_model(model)
    , m_operations(operations)
{
    // updateActionStates() uses actions that are created further down, so nothing in this
    // constructor may change the current row or the selection before they exist.
    connect(view, &ListView::currentItemChanged, this, &BaseDirListActions::updateActionStates);
    connect(model, &SelectableListModel::selectionChanged, this, &BaseDirListActions::updateActionStates);

    ShortcutManager* keys = ShortcutManager::instance();
    // Takes a pointer to member and yields the address of that entry inside the shared manager, or
    // null when there is no manager.
    const auto entry = [keys](Shortcut ShortcutManager::*member) -> Shortcut* {
        return keys ? &(keys->*member) : nullptr;
    };
    // Returns the action so that creating, connecting and storing it fit in one statement. The
    // slots take no argument, so the checked flag of the signal is dropped.
    const auto add = [this](QAction* action, auto slot) {
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    BaseDirListOperations* ops = operations;

    m_selectByExtensionAction = add(addAction(Texts::get(Texts::Id::SelectByExtension),
                                              entry(&ShortcutManager::m_selectByExtension)),
                                    [view] { view->selectByExtension(); });
    m_deleteAction = add(addAction(dotted(Texts::Id::Delete), entry(&ShortcutManager::m_delete)),
                         [ops] { ops->deleteItems(); });
    m_moveToTrashAction = add(addAction(dotted(Texts::Id::MoveToTrash), entry(&ShortcutManager::m_moveToTrash)),
                              [ops] { ops->moveItemsToTrash(); });
    m_cutAction = add(addAction(Texts::get(Texts::Id::Cut), nullptr), [ops] { ops->cutItemsToClipboard(); });
    // Cut, copy, open and go to pass no manager entry and get fixed keys instead. The key is set
    // after addAction(), so the binding done in there cannot replace it. QKeySequence::Cut stands
    // for the platform's usual key.
    m_cutAction->setShortcut(QKeySequence::Cut);
    m_copyAction = add(addAction(Texts::get(Texts::Id::Copy), nullptr), [ops] { ops->copyItemsToClipboard(); });
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyPathAction = add(addAction(dotted(Texts::Id::CopyPath), entry(&ShortcutManager::m_copyPath)),
                           [ops] { ops->copyPathsToClipboard(); });
    // Virtual, so that a tool's own viewer runs.
    m_viewFileAction = add(addAction(Texts::get(Texts::Id::ViewFile), entry(&ShortcutManager::m_viewFile)),
                           [ops] { ops->viewFile(); });
    m_editFileAction = add(addAction(Texts::get(Texts::Id::EditFile), entry(&ShortcutManager::m_editFile)),
                           [ops] { ops->editFile(); });
    m_renameAction = add(addAction(dotted(Texts::Id::Rename), entry(&ShortcutManager::m_rename)),
                         [ops] { ops->renameItems(); });
    m_copyToAction = add(addAction(dotted(Texts::Id::CopyTo), entry(&ShortcutManager::m_copyTo)),
                         [ops] { ops->copyItemsTo(); });
    m_moveToAction = add(addAction(dotted(Texts::Id::MoveTo), entry(&ShortcutManager::m_moveTo)),
                         [ops] { ops->moveItemsTo(); });
    m_propertiesAction = add(addAction(Texts::get(Texts::Id::Properties), entry(&ShortcutManager::m_properties)),
                             [ops] { ops->showProperties(); });
    m_openAction = add(addAction(Texts::get(Texts::Id::Open), nullptr), [view] { view->openCurrentItem(); });
    // Qt tells the keypad's Enter from the main Return key, so both are listed.
    m_openAction->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    m_openWithAction = add(addAction(dotted(Texts::Id::OpenWith), entry(&ShortcutManager::m_openWith)),
                           [ops] { ops->openWith(); });
    m_goToAction = add(addAction(Texts::get(Texts::Id::GoTo), nullptr), [ops] { ops->goToCurrentItem(); });
    m_goToAction->setShortcut(QKeySequence(Qt::Key_Space));
    m_extractFromArchiveAction = add(addAction(dotted(Texts::Id::ExtractFromArchive),
                                               entry(&ShortcutManager::m_extractFromArchive)),
                                     [ops] { ops->extractItems(); });
    m_compressToArchiveAction = add(addAction(dotted(Texts::Id::CompressToArchive),
                                              entry(&ShortcutManager::m_compressToArchive)),
                                    [ops] { ops->compressItems(); });
    // Result lists show paths, so their first column sorts by path; the key is
    // that of sorting by name.
    m_sortByPathAction = add(addAction(Texts::get(Texts::Id::SortByPath), entry(&ShortcutManager::m_sortByName)),
                             [view] { view->changeSortColumn(0); });
    // The column numbers are fixed as 0 for path, 1 for size and 2 for time. A model that orders
    // its columns differently would be sorted by the wrong one.
    m_sortBySizeAction = add(addAction(Texts::get(Texts::Id::SortBySize), entry(&ShortcutManager::m_sortBySize)),
                             [view] { view->changeSortColumn(1); });
    m_sortByTimeAction = add(addAction(Texts::get(Texts::Id::SortByTime), entry(&ShortcutManager::m_sortByTime)),
                             [view] { view->changeSortColumn(2); });
    m_sortByPreviousColumnAction = add(addAction(Texts::get(Texts::Id::SortByPreviousColumn),
                                                 entry(&ShortcutManager::m_sortByPreviousColumn)),
                                       [ops] { ops->sortPreviousColumn(); });
    m_sortByNextColumnAction = add(addAction(Texts::get(Texts::Id::SortByNextColumn),
                                             entry(&ShortcutManager::m_sortByNextColumn)),
                                   [ops] { ops->sortNextColumn(); });
    m_sortAscendinglyAction = add(addAction(Texts::get(Texts::Id::SortAscendingly),
                                            entry(&ShortcutManager::m_sortAscendingly)),
                                  [ops] { ops->sortAscending(); });
    m_sortDescendinglyAction = add(addAction(Texts::get(Texts::Id::SortDescendingly),
                                             entry(&ShortcutManager::m_sortDescendingly)),
                                   [ops] { ops->sortDescending(); });
}

QAction* BaseDirListActions::addAction(const QString& text, Shortcut* shortcut)
{
    auto* action = new QAction(text, this);
    // The key acts only while the view itself has the focus, so two lists in one window can use
    // the same keys without becoming ambiguous. This relies on the action being added to the view
    // below.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    m_view->addAction(action);
    // Without a manager the action still works from a menu, but has no configured key. For the
    // actions with fixed keys the entry passed on is null.
    if (ShortcutManager* keys = ShortcutManager::instance())
        keys->bindShortcut(action, shortcut);
    return action;
}

// Kept by hand in the order of creation: a new action must be added here as well as in the
// constructor, or users of this list will miss it. The actions stay owned by this object.
QList<QAction*> BaseDirListActions::allActions() const
{
    return {m_selectByExtensionAction, m_deleteAction, m_moveToTrashAction, m_cutAction, m_copyAction,
            m_copyPathAction, m_viewFileAction, m_editFileAction, m_renameAction, m_copyToAction,
            m_moveToAction, m_propertiesAction, m_openAction, m_openWithAction, m_goToAction,
            m_extractFromArchiveAction, m_compressToArchiveAction, m_sortByPathAction, m_sortBySizeAction,
            m_sortByTimeAction, m_sortByPreviousColumnAction, m_sortByNextColumnAction, m_sortAscendinglyAction,
            m_sortDescendinglyAction};
}

// The result depends on the current row, not on what is selected. Moving from a file to a folder
// disables viewing and editing, and with them their keys; the other actions are left as they are.
void BaseDirListActions::updateActionStates()
{
    // An emptied list keeps the states of its last current row.
    if (!m_view->hasCurrentIndex())
        return;
    const bool file = m_view->currentPath().isFile();
    m_viewFileAction->setEnabled(file);
    m_editFileAction->setEnabled(file);
}

}
