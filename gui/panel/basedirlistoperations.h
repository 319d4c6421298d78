#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QObject>
#include <QString>

class QWidget;

namespace OB {

class AbstractTask;
class BaseDirListModel;
class BaseDirListView;

// Turns the user's requests on the items of one list view into the dialogs
// and tasks of the operations front end, or into a change of its sorting.
// Dialogs open window-modal without blocking and do their work on acceptance.
// A child of its view, which it registers itself with and whose requests to
// open an item it carries out. GUI thread only.
class BaseDirListOperations : public QObject
{
    Q_OBJECT

public:
    explicit BaseDirListOperations(BaseDirListView* view);

    BaseDirListView* view() const { return m_view; }
    BaseDirListModel* model() const;
    // The panel's folder; null for the result lists of tools.
    Path baseDir() const;
    QWidget* parentWindow() const;

    void openItem(const PathInfo& item);
    void renameItems();
    void duplicateItems();
    void cutItemsToClipboard();
    void copyItemsToClipboard();
    void pasteItemsFromClipboard();
    void copyPathsToClipboard();
    void showProperties();
    void goToCurrentItem();
    void copyItemsTo();
    void moveItemsTo();
    void compressItems();
    void extractItems();
    void createLink();
    void goToLinkTarget();
    void openWith();
    virtual void viewFile();
    void editFile();
    void deleteItems();
    void moveItemsToTrash();
    void sortPreviousColumn();
    void sortNextColumn();
    void sortAscending();
    void sortDescending();

    // The other panel's folder for the active panel; for other lists the
    // folder chosen in their last copy or move, until then the other panel's.
    Path suggestedTargetDir() const;
    Path lastTargetDir() const { return m_lastTargetDir; }
    static QString moveItemsToTrashTitle();

    void openDeleteItemsDialog(bool toTrash);
    // After the confirmation: asks about what cannot go to the trash, then
    // starts the task.
    void doDeleteItems(const Paths& paths, bool toTrash);
    void doCreateLink(const Path& linkPath, const QString& targetPath, bool replaceExisting = false);

protected:
    // The current item's link target, or the item itself; null when there is
    // none or the target is missing (the front end has said so).
    Path finalCurrentPath() const;
    void startTask(AbstractTask* task) const;
    // The task that deletes the confirmed items or moves them to the trash.
    virtual AbstractTask* makeDeleteTask(const Paths& paths, bool toTrash);

private:
    void sortInOrder(Qt::SortOrder order);

    BaseDirListView* m_view;
    Path m_lastTargetDir;
};

}
