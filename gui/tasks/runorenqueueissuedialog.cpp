/*
 * Puts a three-button question and turns the click into one flag on the issue. Run now and Enqueue
 * set the flag and accept, while the cancel button goes straight to reject and leaves the flag as
 * it was, so its value is an answer only after acceptance.
 */
#include "gui/tasks/runorenqueueissuedialog.h"

#include "core/paths/texts.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/taskmanager.h"

namespace OB {

RunOrEnqueueIssueDialog::RunOrEnqueueIssueDialog(RunOrEnqueueIssue* issue, QWidget* parent)
    : StandardDialog(QStringLiteral("multiconflict_dialog"), parent)
    , m_runNowButton(new PushButton(tr("Run now"), this))
    , m_enqueueButton(new PushButton(tr("Enqueue"), this))
    , m_cancelTaskButton(new PushButton(Texts::get(Texts::Id::CancelTask), this))
{
    setQuestionIcon();

    setQuestionContent(tr("Other tasks are already running. Do you want to run this task now or enqueue it?"),
                       nullptr, {m_runNowButton, m_enqueueButton, m_cancelTaskButton});

    // Both answer closures hold the bare issue pointer, so the issue has to stay alive as long as
    // a button can be clicked.
    QtUt::connect(m_runNowButton, &PushButton::clicked, this, [this, issue] {
        issue->enqueue = false;
        accept();
    });
    // The other tasks may have ended while the question was open: then there
    // is nothing to wait for.
    QtUt::connect(m_enqueueButton, &PushButton::clicked, this, [this, issue] {
        issue->enqueue = TaskManager::anyTaskRunning();
        accept();
    });
    QtUt::connect(m_cancelTaskButton, &PushButton::clicked, this, &RunOrEnqueueIssueDialog::reject);

    m_runNowButton->setDefault(true);
    m_runNowButton->setFocus();
}

}
