/*
 * Stands in for the link dialog: the constructor reports the dialog and its arguments to
 * FakeDialogs, and the getters return the text and path of the answer held there for this dialog.
 */
#include "fakedialogs.h"

#include "gui/operations/createlinkdialog.h"

namespace OB {

CreateLinkDialog::CreateLinkDialog(const Path& target, const Path& linkFolder, QWidget* parent) : QDialog(parent)
{
    Test::FakeDialogs::made(this, QStringLiteral("CreateLinkDialog"),
                            {QVariant::fromValue(target), QVariant::fromValue(linkFolder)}, parent);
}

QString CreateLinkDialog::targetPath() const
{
    return Test::FakeDialogs::answerOf(this).text;
}

Path CreateLinkDialog::linkPath() const
{
    return Test::FakeDialogs::answerOf(this).path;
}

void CreateLinkDialog::accept()
{
    QDialog::accept();
}

}
