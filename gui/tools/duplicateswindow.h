#pragma once

#include "core/paths/path.h"
#include "gui/foundation/basemainwindow.h"
#include "gui/panel/searchstatuswidget.h"
#include "gui/tools/duplicatesresults.h"
#include "gui/tools/duplicatesthread.h"

#include <QPointer>

namespace OB {

class BaseDirListView;
class CheckBox;
class DuplicatesModel;
class FileSizeEdit;
class LineComboBox;
class LineLabel;
class NameFilterComboBox;
class PathLineEdit;
class PushButton;

// Finds files with the same content or name below one or more folders. The
// search runs on a duplicates thread of its own, made anew for every search;
// its batches go into the window's model, shown in a tool list with the usual
// item operations.
class DuplicatesWindow : public BaseMainWindow
{
    Q_OBJECT

public:
    DuplicatesWindow();
    // A thread still running is stopped and waited for.
    ~DuplicatesWindow() override;

    void setSearchWhere(const Path& path);
    void startSearch();
    void abortSearch();

    DuplicatesModel* model() const { return m_model; }
    BaseDirListView* listView() const { return m_listView; }
    DuplicatesThread* thread() const { return m_thread; }
    SearchStatus status() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onProgressReported(const OB::Path& path, const OB::DuplicatesResults& results);
    void onSearchFinished();
    void updateControls();
    void retranslate();

    PushButton* m_searchButton;
    PushButton* m_abortButton;
    QWidget* m_optionsWidget;
    PathLineEdit* m_locationEdit;
    SearchStatusWidget* m_statusWidget;
    LineLabel* m_locationLabel;
    CheckBox* m_subfoldersBox;
    CheckBox* m_hiddenItemsBox;
    LineLabel* m_compareByLabel;
    LineLabel* m_nameLabel;
    LineLabel* m_minimumSizeLabel;
    LineComboBox* m_compareByComboBox;
    FileSizeEdit* m_minimumSizeEdit;
    NameFilterComboBox* m_namePatternComboBox;
    BaseDirListView* m_listView;
    DuplicatesModel* m_model;
    QPointer<DuplicatesThread> m_thread;
    // Nothing searched yet while it is none of the enumerators.
    SearchStatus m_status{};
};

}
