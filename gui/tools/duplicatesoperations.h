#pragma once

#include "gui/panel/basedirlistoperations.h"

namespace OB {

class DuplicatesModel;

// The operations of the duplicates window's result list: a file goes (is
// deleted or moved to the trash) only while it is as it was when it was found
// equal to the others of its group, and, unless the whole group goes, while
// a file of its group that stays is too: that copy is why the user let it
// go. One that changed, was replaced or went since is left alone, asked
// about, and leaves the list, which then no longer shows it as a duplicate;
// so does a copy that stays but no longer holds the same content.
class DuplicatesOperations : public BaseDirListOperations
{
    Q_OBJECT

public:
    // The window owns the model and outlives these operations.
    DuplicatesOperations(BaseDirListView* view, DuplicatesModel* model);

protected:
    AbstractTask* makeDeleteTask(const Paths& paths, bool toTrash) override;

private:
    DuplicatesModel* m_model;
};

}
