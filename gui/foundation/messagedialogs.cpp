/*
 * Each function builds a warning box on the stack and returns once the user has closed it.
 */
#include "gui/foundation/messagedialogs.h"

#include "core/paths/texts.h"
#include "gui/foundation/messagebox.h"

#include <QCoreApplication>

namespace OB::MessageDialogs {

void invalidPath(const QString& path, QWidget* parent)
{
    WarningMessageBox box(parent);
    // The "QObject" context is part of the key under which the translation is found.
    box.setText(QCoreApplication::translate("QObject", "Invalid path."));
    box.setDetail(Texts::get(Texts::Id::Path), path);
    box.exec();
}

void imageHasInvalidFormat(QWidget* parent)
{
    WarningMessageBox box(parent);
    box.setText(QCoreApplication::translate("QObject", "Invalid image."));
    box.exec();
}

}
