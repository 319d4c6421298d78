#pragma once

#include "core/tasks/issues.h"
#include "gui/foundation/messagebox.h"

namespace OB {

class PushButton;

// Asks what to do about a failed step of a job: Retry, Skip, Skip all or
// Cancel task. The answer is in the issue before the dialog closes; any
// rejection, Escape too, leaves "cancel task" there.
class JobIssueDialog : public MessageBox
{
    Q_OBJECT

public:
    JobIssueDialog(JobIssue* issue, QWidget* parent);

    void acceptResult(JobIssue::Result result);
    void reject() override;

    // Null when the issue does not offer it.
    PushButton* retryButton() const { return m_retryButton; }
    PushButton* skipAllButton() const { return m_skipAllButton; }
    PushButton* skipButton() const { return m_skipButton; }
    PushButton* cancelTaskButton() const { return m_cancelTaskButton; }

private:
    JobIssue* m_issue;
    PushButton* m_retryButton = nullptr;
    PushButton* m_skipButton;
    PushButton* m_skipAllButton = nullptr;
    PushButton* m_cancelTaskButton;
};

}
