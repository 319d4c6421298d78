/*
 * Keeps together everything one comparison needs: the input fields, the worker with its thread,
 * the model behind the list and the controller of a running synchronisation. Widgets and model are
 * created in the constructor, and the window is their parent, so the raw pointers do not own them.
 * Results reach the private handlers through signals, and these handlers run in the window's
 * thread, so the fields need no lock.
 */
#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/workerthread.h"
#include "gui/foundation/basemainwindow.h"
#include "gui/tools/comparefilterflag.h"
#include "gui/tools/comparefoldersoptions.h"
#include "gui/tools/comparefoldersworker.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QCheckBox;

namespace OB {

class ElidedLabel;
class NameFilterComboBox;
class PathLineEdit;
class PushButton;
class SelectableListView;
class SelectionInfoWidget;
class SynchronizeFoldersController;
class SynchronizeFoldersModel;

namespace Test {
class SynchronizeFoldersWindowHook;
}

// Compares two folder trees on a thread of its own, lists the pairs with
// their states, and copies, moves or deletes items between the two sides.
class SynchronizeFoldersWindow : public BaseMainWindow
{
    Q_OBJECT

public:
    SynchronizeFoldersWindow();
    ~SynchronizeFoldersWindow() override;

    void setup(const Path& left, const Path& right);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Emitted by startCompare after all checks have passed. It is the only way to start the
    // worker, because a direct call to its start would run the comparison in the window's thread
    // and freeze the window.
    void compareStartRequested(const OB::PathInfo& leftDir, const OB::PathInfo& rightDir,
                               const OB::CompareFoldersOptions& options);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Test::SynchronizeFoldersWindowHook;

    void startCompare();
    void onCompareProgressReported(const QString& text);
    void onCompareFinished(const QList<OB::SynchronizeFoldersEntry>& entries);
    void openCompareFilesDialog();
    void openSynchronizeFoldersDialog();
    // Common end of the synchronise dialog and the context menu; expects entries taken from the
    // current comparison, as the base paths come from the model.
    void synchronizeItems(const QList<OB::SynchronizeFoldersEntry>& entries);
    void onSynchronizeProgressReported(const QList<OB::SynchronizeFoldersEntry>& entries);
    void onSynchronizeFinished();
    void onRowsChanged();
    void updateControls();
    void updateFilterButton(PushButton* button, CompareFilterFlags flag);
    void updateFilterButtons();
    // The count of the folders the comparison could not read, when any.
    void showUnreadFolders();
    void updateQuickFilterButton();
    void retranslate();
    // The list's keys that edit the quick filter; true when taken.
    bool handleQuickFilterKey(const QKeyEvent* event);
    void execContextMenu(const QContextMenuEvent* event, int row);

    PathLineEdit* m_leftDirEdit = nullptr;
    PathLineEdit* m_rightDirEdit = nullptr;
    NameFilterComboBox* m_namePatternComboBox = nullptr;
    QCheckBox* m_checkFileContentBox = nullptr;
    QCheckBox* m_checkSubfoldersBox = nullptr;
    QCheckBox* m_checkHiddenItemsBox = nullptr;
    QCheckBox* m_checkFilesOnlyBox = nullptr;
    PushButton* m_compareButton = nullptr;
    PushButton* m_abortButton = nullptr;
    QButtonGroup* m_filterButtonGroup = nullptr;
    PushButton* m_allButton = nullptr;
    PushButton* m_leftNewerButton = nullptr;
    PushButton* m_rightNewerButton = nullptr;
    PushButton* m_equalButton = nullptr;
    PushButton* m_differentButton = nullptr;
    PushButton* m_differentKindButton = nullptr;
    PushButton* m_rightOnlyButton = nullptr;
    PushButton* m_leftOnlyButton = nullptr;
    PushButton* m_notReadButton = nullptr;
    PushButton* m_quickFilterButton = nullptr;
    PushButton* m_synchronizeButton = nullptr;
    ElidedLabel* m_progressLabel = nullptr;
    // What the last comparison could not read: how many folders, and which
    // in its tool tip.
    ElidedLabel* m_unreadLabel = nullptr;
    // Cleared when a comparison starts and filled by the worker's foldersUnread signal.
    QStringList m_unreadFolders;
    SelectableListView* m_listView = nullptr;
    SelectionInfoWidget* m_selectionInfoWidget = nullptr;
    SynchronizeFoldersModel* m_model = nullptr;
    // Must have stopped before the members are destroyed, which the destructor ensures by waiting
    // for it.
    WorkerThread m_workerThread{nullptr};
    // Lives in m_workerThread after the constructor. Apart from abort, which only the window's
    // thread calls directly, reach it through signals.
    CompareFoldersWorker m_worker;
    QWidget* m_filterButtonsWidget = nullptr;
    // The options of the last accepted comparison, or the defaults before the first.
    CompareFoldersOptions m_options;
    // Null when no synchronisation has run or the last controller is already deleted.
    QPointer<SynchronizeFoldersController> m_controller;
};

}
