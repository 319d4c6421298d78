#pragma once

#include "gui/preferences/filetypespage.h"

namespace OB {

// Switches the image formats on and off one by one or all at once.
class ImageFileTypesPreferences : public FileTypesPage
{
public:
    explicit ImageFileTypesPreferences(QWidget* parent);
};

}
