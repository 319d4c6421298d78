#pragma once

#include "core/tasks/abstractjob.h"
#include "core/tasks/transferinfo.h"

namespace OB {

// Moves items by renaming them: a move or a rename on one drive. A folder that
// lands on an existing folder merges into it item by item.
class MoveItemsJob : public AbstractJob
{
public:
    MoveItemsJob(AbstractTask* task, const TransferInfos& infos);

    void execute() override;

private:
    bool doExecute(int& index);
    bool moveItem(TransferInfo info);

    TransferInfos m_infos;
};

}
