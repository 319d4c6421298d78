/*
 * Hands the viewer the window's last search through a pointer, read only when viewFile() runs, so
 * a newer search takes effect without this object being told.
 */
#include "gui/tools/findtextinfilesoperations.h"

#include "core/paths/textsearchparams.h"
#include "gui/operations/operations.h"

namespace OB {

FindTextInFilesOperations::FindTextInFilesOperations(BaseDirListView* view,
                                                     const TextSearchParams* lastSearch)
    : BaseDirListOperations(view), m_lastSearch(lastSearch)
{
}

void FindTextInFilesOperations::viewFile()
{
    const Path path = finalCurrentPath();
    if (!path.isNull())
        Operations::viewFile(path, parentWindow(), *m_lastSearch);
}

}
