/*
 * Maps the kind of an issue to a dialog and reduces the dialog's outcome to one signal. Control
 * runs from handleIssue() through a dialog constructor or a create method to showIssueDialog(),
 * which connects accepted and rejected to resolve(). The dialogs write their answers into the
 * issue themselves; the password is the exception, stored here by an extra connection. Control
 * returns to the caller while a dialog is open, so the issue must stay alive until the handler has
 * resolved or been dismissed.
 */
#include "gui/tasks/issuehandler.h"

#include "core/paths/passwordmasking.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/commondialogs.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/widgetutils.h"
#include "gui/tasks/deletereadonlyissuedialog.h"
#include "gui/tasks/dirconflictdialog.h"
#include "gui/tasks/jobissuedialog.h"
#include "gui/tasks/multiconflictdialog.h"
#include "gui/tasks/runorenqueueissuedialog.h"
#include "gui/tasks/singleconflictdialog.h"
#include "gui/tasks/taskmanager.h"

#include <QInputDialog>

namespace OB {

// The widget becomes the parent of the dialogs, not of the handler, which is created without a
// QObject parent and so has to be deleted by whoever made it.
IssueHandler::IssueHandler(AbstractIssue* issue, const QString& title, QWidget* parent)
    : m_issue(issue)
    , m_title(title)
    , m_parentWidget(parent)
{
}

IssueHandler::~IssueHandler()
{
    // The dialog must not report to a handler that is gone.
    if (m_dialog)
        QObject::disconnect(m_dialog, nullptr, this, nullptr);
}

bool IssueHandler::handleIssue()
{
    // The type decides which static_cast is made, so it must match the real class of the issue;
    // nothing checks this at run time.
    switch (m_issue->type) {
    case AbstractIssue::PasswordNeeded:
        showIssueDialog(createPasswordDialog());
        return false;
    case AbstractIssue::TaskFailed:
        showIssueDialog(createTaskFailedBox());
        return false;
    case AbstractIssue::YesNoQuestion:
        showIssueDialog(createYesNoBox());
        return false;
    case AbstractIssue::RunOrEnqueue:
        // Nothing to wait for: the task keeps its own answer, to run now.
        if (!TaskManager::anyTaskRunning()) {
            resolve(false);
            return true;
        }
        showIssueDialog(new RunOrEnqueueIssueDialog(static_cast<RunOrEnqueueIssue*>(m_issue), m_parentWidget));
        return false;
    case AbstractIssue::Job:
        showIssueDialog(new JobIssueDialog(static_cast<JobIssue*>(m_issue), m_parentWidget));
        return false;
    // The braces give the local variable a scope of its own; without them the later case labels
    // would jump past its initialization, which does not compile.
    case AbstractIssue::DeleteReadOnly: {
        auto* issue = static_cast<DeleteReadOnlyIssue*>(m_issue);
        showIssueDialog(new DeleteReadOnlyIssueDialog(issue, issue->item, m_parentWidget));
        return false;
    }
    case AbstractIssue::DirConflict:
        showConflictDialog(new DirConflictDialog(static_cast<DirConflictIssue*>(m_issue), m_parentWidget));
        return false;
    case AbstractIssue::MultiConflict:
        showConflictDialog(new MultiConflictDialog(static_cast<MultiConflictIssue*>(m_issue), m_parentWidget));
        return false;
    case AbstractIssue::SingleConflict:
        showConflictDialog(new SingleConflictDialog(static_cast<SingleConflictIssue*>(m_issue), m_parentWidget));
        return false;
    default:
        // No dialog could answer it: the task is aborted rather than left waiting.
        qWarning("Task \"%s\" is aborted: a question of kind %d cannot be answered, its kind is unknown.",
                 qUtf8Printable(m_title), int(m_issue->type));
        resolve(true);
        return true;
    }
}

void IssueHandler::showConflictDialog(QDialog* dialog)
{
    dialog->setWindowTitle(m_title);
    showIssueDialog(dialog);
}

// Shared last step of every dialog. The dialog deletes itself once closed, and m_dialog, a
// QPointer, then turns null by itself.
void IssueHandler::showIssueDialog(QDialog* dialog)
{
    m_dialog = dialog;
    // Setting the flags hides a widget that is already visible, so this comes before showing.
    // CustomizeWindowHint drops the default title bar hints, and WindowTitleHint brings back the
    // title alone.
    dialog->setWindowFlags(Qt::Drawer | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QtUt::connect(dialog, &QDialog::accepted, this, [this] { resolve(false); });
    QtUt::connect(dialog, &QDialog::rejected, this, [this] { resolve(true); });
    WidgetUtils::showNonModalWidget(dialog);
}

void IssueHandler::raiseDialog()
{
    if (m_dialog)
        WidgetUtils::showNonModalWidget(m_dialog);
}

void IssueHandler::dismiss()
{
    if (!m_dialog)
        return;
    QDialog* dialog = m_dialog;
    // Cleared and disconnected before close(), because closing a visible QDialog rejects it, and
    // the rejection would otherwise reach resolve(true) and report an abort.
    m_dialog = nullptr;
    QObject::disconnect(dialog, nullptr, this, nullptr);
    dialog->close();
}

void IssueHandler::resolve(bool abort)
{
    if (m_resolved)
        return;
    // Set before the signal is emitted, so that a slot that leads back here finds the question
    // settled. The first outcome wins: resolve(false) followed by resolve(true) emits only
    // issueResolved(false).
    m_resolved = true;
    emit issueResolved(abort);
}

QDialog* IssueHandler::createPasswordDialog()
{
    auto* issue = static_cast<PasswordNeededIssue*>(m_issue);
    QInputDialog* dialog =
        CommonDialogs::createArchivePasswordDialog(issue->archive, m_parentWidget, issue->wrongPassword);
    // Made before the handler's own connection, so that the password is in
    // the issue before the task wakes up. Only the masked form leaves here.
    QtUt::connect(dialog, &QDialog::accepted, this, [issue, dialog] {
        issue->password = PasswordMasking::obfuscatePassword(dialog->textValue().toUtf8());
        // Empties the input field, so the typed text does not stay in the dialog until it is
        // deleted.
        dialog->setTextValue(QString());
    });
    return dialog;
}

QDialog* IssueHandler::createTaskFailedBox()
{
    return createTaskFailedBox(*static_cast<TaskFailedIssue*>(m_issue), m_parentWidget);
}

QDialog* IssueHandler::createTaskFailedBox(const TaskFailedIssue& issue, QWidget* parent)
{
    auto* box = new WarningMessageBox(parent);
    box->setText(issue.message, Qt::PlainText);
    // Either part is enough: a path with an empty label still gets its detail, and only when both
    // are missing is the box left with the message alone.
    if (!issue.detailLabel.isEmpty() || !issue.detailPath.isNull())
        box->setDetail(issue.detailLabel, issue.detailPath);
    return box;
}

// The answer needs no field in the issue: Yes or No arrives as accepted or rejected, and a
// rejection is reported as an abort.
QDialog* IssueHandler::createYesNoBox()
{
    auto* issue = static_cast<YesNoQuestionIssue*>(m_issue);
    auto* box = new MessageBox(MessageBox::Question, m_parentWidget);
    box->setText(issue->question, Qt::PlainText);
    box->setYesNoButtons(issue->yesIsDefault);
    return box;
}

}
