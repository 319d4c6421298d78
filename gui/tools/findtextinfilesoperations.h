#pragma once

#include "core/paths/textsearchparams.h"
#include "gui/panel/basedirlistoperations.h"

namespace OB {

// The operations of the find-text window's result list: viewing a found file
// fills the viewer's find bar with the text the last search looked for.
class FindTextInFilesOperations : public BaseDirListOperations
{
    Q_OBJECT

public:
    // The window owns the search and outlives these operations.
    FindTextInFilesOperations(BaseDirListView* view, const TextSearchParams* lastSearch);

    void viewFile() override;

private:
    const TextSearchParams* m_lastSearch;
};

}
