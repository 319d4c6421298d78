#pragma once

#include "core/paths/path.h"
#include "gui/foundation/basemainwindow.h"

class QWidget;

namespace OB {

class BaseDirListView;
class CheckBox;
class ClearableLineEdit;
class FileSizeEdit;
class LineComboBox;
class LineEdit;
class NameFilterComboBox;
class PathLineEdit;
class PushButton;
class SearchModel;
class SearchSession;
class SearchStatusWidget;

// The tool window that finds files and folders below one or more locations
// by name, predefined filter, size and modification date. Each search runs
// on a thread of its own; the window never waits for it, except when it is
// destroyed during a search.
class FindItemsWindow : public BaseMainWindow
{
    Q_OBJECT

public:
    FindItemsWindow();

    void setSearchPath(const Path& path);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startSearch();
    void updateControls();
    void retranslate();
    void popupCalendar(LineEdit* edit);

    QWidget* m_parameters;
    NameFilterComboBox* m_namePattern;
    LineComboBox* m_filter;
    FileSizeEdit* m_sizeFrom;
    FileSizeEdit* m_sizeTo;
    ClearableLineEdit* m_modifiedFrom;
    ClearableLineEdit* m_modifiedTo;
    PathLineEdit* m_location;
    CheckBox* m_subfolders;
    CheckBox* m_hiddenItems;
    CheckBox* m_archives;
    PushButton* m_searchButton;
    PushButton* m_abortButton;
    BaseDirListView* m_view;
    SearchModel* m_model;
    SearchStatusWidget* m_status;
    SearchSession* m_session;
};

}
