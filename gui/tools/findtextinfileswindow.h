#pragma once

#include "core/paths/path.h"
#include "core/paths/textsearchparams.h"
#include "gui/foundation/basemainwindow.h"
#include "gui/tools/replacetexttask.h"

namespace OB {

class Action;
class BaseDirListActions;
class BaseDirListView;
class CheckBox;
class EditableComboBox;
class LineLabel;
class NameFilterComboBox;
class PathLineEdit;
class PushButton;
class SearchModel;
class SearchSession;
class SearchStatusWidget;

// The tool window that finds files containing a text, counts the matches in
// each and can replace the text in all found files at once. Each search runs
// on a thread of its own.
class FindTextInFilesWindow : public BaseMainWindow
{
    Q_OBJECT

public:
    FindTextInFilesWindow();

    void setSearchWhere(const Path& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startSearch();
    void updateControls();
    void replaceText();
    // Lists the files the replacement could not change, if any.
    void onReplaceFinished(const ReplaceTextTask::Failures& failures);
    void retranslate();
    void retranslateOptionButtons();

    QWidget* m_parameters;
    LineLabel* m_nameLabel;
    LineLabel* m_locationLabel;
    NameFilterComboBox* m_namePattern;
    PathLineEdit* m_location;
    CheckBox* m_subfolders;
    CheckBox* m_hiddenItems;
    LineLabel* m_textLabel;
    EditableComboBox* m_text;
    EditableComboBox* m_replacement;
    Action* m_caseSensitiveAction;
    Action* m_wholeWordsAction;
    Action* m_regularExpressionAction;
    CheckBox* m_binaryFiles;
    PushButton* m_searchButton;
    PushButton* m_abortButton;
    PushButton* m_replaceButton;
    BaseDirListView* m_view;
    BaseDirListActions* m_actions = nullptr;
    SearchModel* m_model;
    SearchStatusWidget* m_status;
    SearchSession* m_session;
    // The list's "View file" fills the viewer's find bar with it.
    TextSearchParams m_lastSearch;
    // A replacement runs as a task; no other starts meanwhile.
    bool m_replacing = false;
};

}
