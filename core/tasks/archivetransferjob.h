#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/transferinfo.h"

namespace OB {

// Copies or moves items from one archive into another (or into another folder
// of the same archive when copying): extracts them into a temporary folder
// beside the target archive, compresses them into it, replaces conflicting
// entries, renames the new entries into place and, for a move, deletes the
// sources from the source archive last.
class ArchiveTransferJob : public AbstractJob
{
public:
    ArchiveTransferJob(AbstractTask* task, const TransferInfos& infos, bool isMove);

    void execute() override;

private:
    TransferInfos m_infos;
    bool m_isMove;
    Path m_sourceArchive;
    Path m_targetArchive;
};

}
