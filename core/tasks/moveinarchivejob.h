#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/transferinfo.h"
#include "core/tasks/weightrange.h"

namespace OB {

// Moves or renames items inside one archive with the archiver's rename
// command, after deleting the entries they replace.
class MoveInArchiveJob : public AbstractJob
{
public:
    MoveInArchiveJob(AbstractTask* task, const TransferInfos& infos, bool isRename);

    void execute() override;

private:
    Paths emptiedMergedSources(const Paths& mergedSources) const;

    Path m_archiveFile;
    TransferInfos m_infos;
    bool m_isRename;
    WeightRange m_deleteRange;
    WeightRange m_moveRange;
};

}
