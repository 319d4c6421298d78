#pragma once

#include "gui/panel/basedirlistoperations.h"

namespace OB {

class DuplicatesModel;

// The operations of the duplicates window's result list: a file goes (is
// deleted or moved to the trash) only while it is as it was when it was found
// equal to the others of its group. One that changed, was replaced or went
// since is left alone, asked about, and leaves the list, which then no longer
// shows it as a duplicate.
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
