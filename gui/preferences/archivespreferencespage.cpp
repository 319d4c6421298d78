/*
 * Gives the general file types page an archive model that is deleted with it.
 */
#include "gui/preferences/archivespreferencespage.h"

#include "gui/preferences/archivefiletypesmodel.h"

namespace OB {

ArchivesPreferencesPage::ArchivesPreferencesPage(QWidget* parent)
    : FileTypesPage(parent)
{
    setModel(new ArchiveFileTypesModel(this));
}

}
