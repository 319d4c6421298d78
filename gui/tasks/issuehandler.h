#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace OB {

class AbstractIssue;
class TaskFailedIssue;

// Puts one question of a waiting task to the user: picks the dialog for the
// issue's kind, shows it without blocking, lets it write the answer into the
// issue and reports once whether the user answered or aborted the task.
// Lives for one question, on the GUI thread.
class IssueHandler : public QObject
{
    Q_OBJECT

public:
    // The issue belongs to the waiting task; the dialog appears over the
    // widget, which may be null.
    IssueHandler(AbstractIssue* issue, const QString& title, QWidget* parent);
    ~IssueHandler() override;

    // True when the issue was settled at once without a dialog; then
    // issueResolved has been emitted already.
    bool handleIssue();
    // The warning that tells of a failure.
    static QDialog* createTaskFailedBox(const TaskFailedIssue& issue, QWidget* parent);
    void showIssueDialog(QDialog* dialog);

    // The open dialog, if any.
    QDialog* dialog() const { return m_dialog; }
    void raiseDialog();
    // Closes the dialog without writing into the issue or reporting: the
    // task and its issue are going.
    void dismiss();

signals:
    void issueResolved(bool abort);

private:
    void resolve(bool abort);
    // Conflicts carry the task's title; the other questions do not.
    void showConflictDialog(QDialog* dialog);
    QDialog* createPasswordDialog();
    QDialog* createTaskFailedBox();
    QDialog* createYesNoBox();

    AbstractIssue* m_issue;
    QString m_title;
    QPointer<QWidget> m_parentWidget;
    QPointer<QDialog> m_dialog;
    bool m_resolved = false;
};

}
