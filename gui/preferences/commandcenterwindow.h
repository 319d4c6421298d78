#pragma once

#include "core/paths/path.h"
#include "cpputils/singleton.h"
#include "gui/foundation/basemainwindow.h"

class QListWidget;
class QScrollArea;
class QSplitter;

namespace OB {

class Action;
class CommandEditWidget;
class SearchLineEdit;

// The user's commands: a searchable list on the left, the form of the current
// command on the right. Every change goes into the command list at once; the
// list is stored whenever the window is hidden. Commands run on the item and
// in the folder that were current when the window was opened.
class CommandCenterWindow : public BaseMainWindow, public Singleton<CommandCenterWindow>
{
    Q_OBJECT

public:
    CommandCenterWindow(const Path& item, const Path& folder);
    ~CommandCenterWindow() override;

    void addNewCommand();
    void cloneCommand();
    void removeCommand();
    void moveUpCommand();
    void moveDownCommand();
    void swapCommands(int first, int second);
    void runCommand();
    void filterCommandList();
    void refreshCommandList();
    void refreshCommandListRow(int row);
    void updateButtons();
    // The current row is shown and selected: the one command that Remove may take.
    bool isCurrentRowShown() const;
    void onActiveCommandEdited();
    void retranslate();

    QListWidget* commandList() const { return m_commandList; }
    CommandEditWidget* commandEditor() const { return m_commandEditor; }
    SearchLineEdit* searchEdit() const { return m_searchEdit; }
    QSplitter* splitter() const { return m_splitter; }
    Action* runAction() const { return m_runAction; }
    Action* newAction() const { return m_newAction; }
    Action* cloneAction() const { return m_cloneAction; }
    Action* removeAction() const { return m_removeAction; }
    Action* moveUpAction() const { return m_moveUpAction; }
    Action* moveDownAction() const { return m_moveDownAction; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Path m_item;
    Path m_folder;
    QSplitter* m_splitter;
    QListWidget* m_commandList;
    QScrollArea* m_editorArea;
    CommandEditWidget* m_commandEditor;
    Action* m_runAction;
    Action* m_newAction;
    Action* m_cloneAction;
    Action* m_removeAction;
    Action* m_moveUpAction;
    Action* m_moveDownAction;
    SearchLineEdit* m_searchEdit;
};

}
