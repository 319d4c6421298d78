/*
 * Gives the path dialogs no widgets of their own. The base constructor drops its arguments, and
 * the two derived constructors report to FakeDialogs::made(), which may arrange an answer for when
 * they are shown. path() then hands back the path stored with that answer.
 */
#include "fakedialogs.h"

#include "gui/operations/newpathdialog.h"

namespace OB {

NewPathDialog::NewPathDialog(const QString& title, const QString& text, const Path& parentDir, const QString& label,
                             const QString& historyKey, bool keepOkEnabled, const QString& helpContext,
                             QWidget* parent)
    : QDialog(parent)
{
    // Only its two configurations are ever made; they record themselves.
    Q_UNUSED(title)
    Q_UNUSED(text)
    Q_UNUSED(parentDir)
    Q_UNUSED(label)
    Q_UNUSED(historyKey)
    Q_UNUSED(keepOkEnabled)
    Q_UNUSED(helpContext)
}

Path NewPathDialog::path() const
{
    // A default-made path until the dialog is answered; the path of a rejecting answer is returned
    // too.
    return Test::FakeDialogs::answerOf(this).path;
}

void NewPathDialog::accept()
{
    // Closes as accepted without storing an answer, so path() does not change.
    QDialog::accept();
}

MakeDirDialog::MakeDirDialog(const Path& parentDir, QWidget* parent)
    : NewPathDialog(QString(), QString(), parentDir, QString(), QStringLiteral("MakeDirDialog/History"), false,
                    QStringLiteral("make_folder"), parent)
{
    // Called from the derived class, so the record carries its name and only its own arguments.
    Test::FakeDialogs::made(this, QStringLiteral("MakeDirDialog"), {QVariant::fromValue(parentDir)}, parent);
}

CreateFileDialog::CreateFileDialog(const QString& name, const Path& parentDir, QWidget* parent)
    : NewPathDialog(QString(), name, parentDir, QString(), QStringLiteral("CreateFileDialog/History"), true,
                    QStringLiteral("create_file"), parent)
{
    Test::FakeDialogs::made(this, QStringLiteral("CreateFileDialog"), {name, QVariant::fromValue(parentDir)},
                            parent);
}

}
