#pragma once

#include "core/services/command.h"

#include <QWidget>

class QCheckBox;

namespace OB {

class KeyShortcutEdit;
class LineComboBox;
class LineEdit;
class LineLabel;
class MultilineEdit;
class PathLineEdit;

// The form of one user command. Every change is written into the command
// list at once and then announced with commandChanged(); the owner chooses
// the command and keeps the form disabled while there is none.
class CommandEditWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CommandEditWidget(QWidget* parent);
    ~CommandEditWidget() override;

    // -1 is ignored.
    void setCommandIndex(int index);
    int commandIndex() const { return m_commandIndex; }
    void startEdit();
    void updateCommand();
    // "run in shell" unless the command runs in a terminal, where only
    // "pause and close after finish" means something.
    void updateControls();
    void showMoreOptions(bool show);

    LineEdit* titleEdit() const { return m_titleEdit; }
    LineEdit* codeEdit() const { return m_codeEdit; }
    LineComboBox* runOptions() const { return m_runOptions; }
    QCheckBox* closeTerminalCheck() const { return m_closeTerminalCheck; }
    QCheckBox* runInShellCheck() const { return m_runInShellCheck; }
    MultilineEdit* environmentEdit() const { return m_environmentEdit; }
    PathLineEdit* workDirEdit() const { return m_workDirEdit; }
    LineEdit* iconEdit() const { return m_iconEdit; }
    KeyShortcutEdit* keyShortcutEdit() const { return m_keyShortcutEdit; }
    LineEdit* filterEdit() const { return m_filterEdit; }
    MultilineEdit* descriptionEdit() const { return m_descriptionEdit; }

signals:
    void commandChanged();

private:
    void retranslate();

    int m_commandIndex = -1;
    Command m_command;
    LineEdit* m_titleEdit;
    LineEdit* m_codeEdit;
    LineComboBox* m_runOptions;
    QCheckBox* m_closeTerminalCheck;
    QCheckBox* m_runInShellCheck;
    LineLabel* m_environmentLabel;
    MultilineEdit* m_environmentEdit;
    PathLineEdit* m_workDirEdit;
    LineLabel* m_iconLabel;
    LineEdit* m_iconEdit;
    LineLabel* m_keyShortcutLabel;
    KeyShortcutEdit* m_keyShortcutEdit;
    LineLabel* m_filterLabel;
    LineEdit* m_filterEdit;
    MultilineEdit* m_descriptionEdit;
    // Owned through the layout.
    LineLabel* m_codeLabel;
    LineLabel* m_runOptionsLabel;
    LineLabel* m_titleLabel;
    LineLabel* m_descriptionLabel;
    LineLabel* m_workDirLabel;
};

}
