/*
 * Fills a file type page with the image extensions, through a model parented to the page.
 */
#include "gui/preferences/imagefiletypespreferences.h"

#include "gui/preferences/imagefiletypesmodel.h"

namespace OB {

ImageFileTypesPreferences::ImageFileTypesPreferences(QWidget* parent)
    : FileTypesPage(parent)
{
    setModel(new ImageFileTypesModel(this));
}

}
