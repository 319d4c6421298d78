/*
 * Turns a JobIssue into a message box and puts the user's answer into the same object, which must
 * therefore stay alive while the dialog is open. The flags of the issue decide whether Retry and
 * Skip all exist; Skip and Cancel task are always made. Retry, Skip and Skip all answer through
 * acceptResult(), Cancel task through reject().
 */
#include "gui/tasks/jobissuedialog.h"

#include "core/paths/texts.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widthequalizer.h"

#include <QHBoxLayout>

namespace OB {

JobIssueDialog::JobIssueDialog(JobIssue* issue, QWidget* parent)
    : MessageBox(Warning, parent)
    , m_issue(issue)
{
    // Messages and details name files and link targets.
    setText(issue->message, Qt::PlainText);
    if (issue->hasDetails())
        setDetails(issue->details);

    auto* equalizer = new WidthEqualizer(this);
    const auto makeButton = [this, equalizer](const QString& text) {
        auto* button = new PushButton(text, this);
        button->setWidthEqualizer(equalizer);
        // Only Retry may answer Enter: a focused Skip must not become the default.
        button->setAutoDefault(false);
        return button;
    };
    if (issue->retryShown)
        m_retryButton = makeButton(tr("Retry"));
    m_skipButton = makeButton(Texts::get(Texts::Id::Skip));
    if (issue->skipAllShown)
        m_skipAllButton = makeButton(Texts::get(Texts::Id::SkipAll));
    m_cancelTaskButton = makeButton(Texts::get(Texts::Id::CancelTask));

    ButtonBox box;
    box << m_retryButton << m_skipButton << m_skipAllButton << m_cancelTaskButton;
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addLayout(box.layout());
    setButtons(row);

    if (m_retryButton)
        QtUt::connect(m_retryButton, &PushButton::clicked, this, [this] { acceptResult(JobIssue::Retry); });
    QtUt::connect(m_skipButton, &PushButton::clicked, this, [this] { acceptResult(JobIssue::Skip); });
    if (m_skipAllButton)
        QtUt::connect(m_skipAllButton, &PushButton::clicked, this, [this] { acceptResult(JobIssue::SkipAll); });
    // Goes to reject() rather than to acceptResult(), so that the button and Escape share one path
    // and leave the same result.
    QtUt::connect(m_cancelTaskButton, &PushButton::clicked, this, &JobIssueDialog::reject);

    // When the issue offers no Retry, no button is made the default here.
    if (m_retryButton) {
        m_retryButton->setDefault(true);
        m_retryButton->setFocus(Qt::OtherFocusReason);
    }
}

void JobIssueDialog::acceptResult(JobIssue::Result result)
{
    // Stored first, because whoever waits for the dialog may read the result as soon as accept()
    // closes it.
    m_issue->result = result;
    accept();
}

void JobIssueDialog::reject()
{
    m_issue->result = JobIssue::CancelTask;
    MessageBox::reject();
}

}
