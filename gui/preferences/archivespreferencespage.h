#pragma once

#include "gui/preferences/filetypespage.h"

namespace OB {

// Switches the archive formats on and off one by one or all at once.
class ArchivesPreferencesPage : public FileTypesPage
{
public:
    explicit ArchivesPreferencesPage(QWidget* parent);
};

}
