/*
 * Prepares a password prompt that names the archive and leaves opening it to the caller. With a
 * null parent the caller also has to delete it.
 */
#include "gui/foundation/commondialogs.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace OB::CommonDialogs {

QInputDialog* createArchivePasswordDialog(const Path& archive, QWidget* parent, bool wrongBefore)
{
    auto* dialog = new QInputDialog(parent);
    const QString question = QCoreApplication::translate("QObject", "Password for \"%1\":")
                                 .arg(FileNameCodec::displayText(archive.name()));
    // Has to come before the search for the label below: QInputDialog creates its label on demand,
    // and without one the plain text format would not be set.
    dialog->setLabelText(wrongBefore ? QCoreApplication::translate("QObject", "Wrong password")
                                           + QStringLiteral("\n\n") + question
                                     : question);
    // The archive's name is never read as markup.
    if (auto* label = dialog->findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dialog->setTextEchoMode(QLineEdit::Password);
    return dialog;
}

}
