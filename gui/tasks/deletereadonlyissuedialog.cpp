/*
 * Builds a question with five buttons and turns the click into data: four buttons store their
 * answer in the issue and accept, the fifth rejects and leaves the issue as it was. The whole flow
 * is wired in the constructor, and the issue pointer is kept by the click handlers, so the issue
 * must outlive the open dialog.
 */
#include "gui/tasks/deletereadonlyissuedialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/iteminfowidget.h"

namespace OB {

DeleteReadOnlyIssueDialog::DeleteReadOnlyIssueDialog(DeleteReadOnlyIssue* issue, const Path& path, QWidget* parent)
    : StandardDialog(QStringLiteral("delete_read_only"), parent)
    , m_deleteButton(new PushButton(Texts::get(Texts::Id::Delete), this))
    , m_deleteAllButton(new PushButton(Texts::get(Texts::Id::DeleteAll), this))
    , m_skipButton(new PushButton(Texts::get(Texts::Id::Skip), this))
    , m_skipAllButton(new PushButton(Texts::get(Texts::Id::SkipAll), this))
    , m_cancelButton(new PushButton(Texts::get(Texts::Id::Cancel), this))
{
    setInformationIcon();

    setQuestionContent(tr("Do you really want to delete a read-only file?"),
                       new ItemInfoWidget(FileSystem::getPathInfo(path), true, false, true, this),
                       {m_deleteButton, m_deleteAllButton, m_skipButton, m_skipAllButton, m_cancelButton});
    // Cancel is left out of this table because it has no answer to store; it is connected to
    // reject on its own below.
    const std::pair<PushButton*, DeleteReadOnlyIssue::Answer> answers[] = {
        {m_deleteButton, DeleteReadOnlyIssue::Delete},
        {m_deleteAllButton, DeleteReadOnlyIssue::DeleteAll},
        {m_skipButton, DeleteReadOnlyIssue::Skip},
        {m_skipAllButton, DeleteReadOnlyIssue::SkipAll},
    };
    for (const auto& [button, answer] : answers) {
        // The answer is copied into each handler, as the loop's variables are gone by the time a
        // button is clicked. It is stored before accept(), whose signal tells listeners to read
        // it.
        QtUt::connect(button, &PushButton::clicked, this, [this, issue, answer = answer] {
            issue->answer = answer;
            accept();
        });
    }
    QtUt::connect(m_cancelButton, &PushButton::clicked, this, &DeleteReadOnlyIssueDialog::reject);

    m_deleteButton->setDefault(true);
    m_deleteButton->setFocus(Qt::OtherFocusReason);
}

}
