/*
 * Supplies a file type list with image extensions. Listing, querying and switching each forward
 * straight to CorePreferences, so the model keeps no copy that could differ from the preferences.
 */
#include "gui/preferences/imagefiletypesmodel.h"

#include "core/services/corepreferences.h"

namespace OB {

ImageFileTypesModel::ImageFileTypesModel(QObject* parent)
    : FileTypesModel(parent)
{
}

QStringList ImageFileTypesModel::extensions() const
{
    return CorePreferences::allImageExtensions();
}

bool ImageFileTypesModel::isEnabled(const QString& extension) const
{
    return CorePreferences::isImageExtensionEnabled(extension);
}

void ImageFileTypesModel::setEnabled(const QString& extension, bool on) const
{
    CorePreferences::setImageExtensionEnabled(extension, on);
}

}
