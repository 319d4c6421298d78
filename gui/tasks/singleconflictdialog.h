#pragma once

#include "core/tasks/issues.h"
#include "gui/foundation/standarddialog.h"

namespace OB {

class CheckBox;
class MultilineLabel;
class Path;
class PushButton;

// One item about to land on an existing one: shows both, the existing one
// first, warns when the replacement looks risky, the item changed since an
// answer to replace it or the two paths look alike (then written out in
// full), and writes the chosen answer (and whether it holds for all further
// cases) into the issue before it accepts. Cancel task and Escape write
// nothing.
class SingleConflictDialog : public StandardDialog
{
    Q_OBJECT

public:
    SingleConflictDialog(SingleConflictIssue* issue, QWidget* parent);

    void onButtonClicked(Solution::Flag flag);
    // The dialog compares no contents.
    void startFileComparison(const Path&, const Path&) {}
    void onFileComparisonFinished() {}

    // Null when the issue does not allow it.
    CheckBox* applyToAllCheckBox() const { return m_applyToAll; }
    PushButton* overwriteButton() const { return m_overwriteButton; }
    PushButton* skipButton() const { return m_skipButton; }
    PushButton* autoRenameButton() const { return m_autoRenameButton; }
    PushButton* keepNewerButton() const { return m_keepNewerButton; }
    PushButton* cancelTaskButton() const { return m_cancelTaskButton; }
    MultilineLabel* targetLabel() const { return m_targetLabel; }
    MultilineLabel* sourceLabel() const { return m_sourceLabel; }
    // Null without a caution.
    MultilineLabel* cautionLabel() const { return m_cautionLabel; }
    // Null unless the item changed since an answer to replace it.
    MultilineLabel* changedLabel() const { return m_changedLabel; }
    // Null unless the two paths look alike (FileNameCodec::looksAlike).
    MultilineLabel* alikeLabel() const { return m_alikeLabel; }

private:
    SingleConflictIssue* m_issue;
    CheckBox* m_applyToAll = nullptr;
    PushButton* m_overwriteButton;
    PushButton* m_skipButton;
    PushButton* m_autoRenameButton;
    PushButton* m_keepNewerButton;
    PushButton* m_cancelTaskButton;
    MultilineLabel* m_targetLabel;
    MultilineLabel* m_sourceLabel;
    MultilineLabel* m_cautionLabel = nullptr;
    MultilineLabel* m_changedLabel = nullptr;
    MultilineLabel* m_alikeLabel = nullptr;
};

}
