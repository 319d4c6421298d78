#pragma once

#include "gui/foundation/standarddialog.h"

namespace OB {

class DirConflictIssue;
class PushButton;

// One answer for every target folder that exists already: merge, rename,
// replace or skip. Written into the issue before the dialog accepts; Cancel
// task and Escape write nothing.
class DirConflictDialog : public StandardDialog
{
    Q_OBJECT

public:
    DirConflictDialog(DirConflictIssue* issue, QWidget* parent);

    void mergeDirs();
    void replaceDirs();
    void renameDirs();
    void skipDirs();

    PushButton* mergeButton() const { return m_mergeButton; }
    PushButton* renameButton() const { return m_renameButton; }
    PushButton* replaceButton() const { return m_replaceButton; }
    PushButton* skipButton() const { return m_skipButton; }
    PushButton* cancelTaskButton() const { return m_cancelTaskButton; }

private:
    void answer(int solution);

    DirConflictIssue* m_issue;
    PushButton* m_mergeButton;
    PushButton* m_renameButton;
    PushButton* m_replaceButton;
    PushButton* m_skipButton;
    PushButton* m_cancelTaskButton;
};

}
