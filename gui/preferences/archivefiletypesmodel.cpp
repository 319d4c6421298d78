/*
 * Answers the questions of FileTypesModel from CorePreferences, which holds the switches, so this
 * class keeps no state of its own.
 */
#include "gui/preferences/archivefiletypesmodel.h"

#include "core/services/corepreferences.h"

namespace OB {

ArchiveFileTypesModel::ArchiveFileTypesModel(QObject* parent)
    : FileTypesModel(parent)
{
}

QStringList ArchiveFileTypesModel::extensions() const
{
    return CorePreferences::allArchiveExtensions();
}

bool ArchiveFileTypesModel::isEnabled(const QString& extension) const
{
    return CorePreferences::isEnabledArchiveFormat(extension);
}

void ArchiveFileTypesModel::setEnabled(const QString& extension, bool on) const
{
    CorePreferences::setArchiveFormatEnabled(extension, on);
}

QString ArchiveFileTypesModel::extensionText(const QString& extension) const
{
    if (!CorePreferences::isWritableArchiveFormat(extension))
        return extension;
    // A writable "zip" becomes "zip (writable)"; a format that is not writable has already
    // returned as the bare extension.
    return QStringLiteral("%1 (%2)").arg(extension, tr("writable"));
}

}
