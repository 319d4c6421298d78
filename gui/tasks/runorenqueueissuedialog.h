#pragma once

#include "gui/foundation/standarddialog.h"

namespace OB {

class PushButton;
class RunOrEnqueueIssue;

// Asks whether a task runs now beside the running ones or waits until none
// runs. Writes the answer into the issue before it accepts; Cancel task rejects.
class RunOrEnqueueIssueDialog : public StandardDialog
{
    Q_OBJECT

public:
    RunOrEnqueueIssueDialog(RunOrEnqueueIssue* issue, QWidget* parent);

    PushButton* runNowButton() const { return m_runNowButton; }
    PushButton* enqueueButton() const { return m_enqueueButton; }
    PushButton* cancelTaskButton() const { return m_cancelTaskButton; }

private:
    PushButton* m_runNowButton;
    PushButton* m_enqueueButton;
    PushButton* m_cancelTaskButton;
};

}
