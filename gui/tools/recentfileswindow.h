#pragma once

#include "core/paths/path.h"
#include "cpputils/singleton.h"
#include "gui/foundation/basemainwindow.h"

class QAction;

namespace OB {

class BaseDirListView;
class HistoryListModel;
class LinePushButton;
class SearchableButtonGroup;

// The programs recently run and the files recently opened, edited and viewed,
// newest first, narrowed by kind of use and by a typed name pattern. Exists
// once; deletes itself when closed. The list is read by load() and again
// only after the history was cleared here.
class RecentFilesWindow : public BaseMainWindow, public Singleton<RecentFilesWindow>
{
    Q_OBJECT

public:
    RecentFilesWindow();
    ~RecentFilesWindow() override;

    void load();
    void updateFilter();
    Path currentPath() const;
    void goToCurrentItem();
    void viewCurrentItem();
    void onClearListClicked();

    BaseDirListView* listView() const { return m_listView; }
    HistoryListModel* model() const { return m_model; }
    SearchableButtonGroup* filterRow() const { return m_filterRow; }
    LinePushButton* clearButton() const { return m_clearButton; }

private:
    void retranslate();

    BaseDirListView* m_listView = nullptr;
    HistoryListModel* m_model = nullptr;
    QAction* m_goToAction = nullptr;
    QAction* m_viewAction = nullptr;
    LinePushButton* m_clearButton = nullptr;
    SearchableButtonGroup* m_filterRow = nullptr;
};

}
