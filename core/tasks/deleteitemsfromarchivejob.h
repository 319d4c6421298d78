#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"

namespace OB {

// Deletes items of one archive through the archiver, as one change of it
// (ArchiveChange). Where another change of the archive came first while it
// waited for its turn, an item that is not as the user chose it goes only
// when the user says so again. Its weight is the archive file's size, since
// the archiver rewrites the whole archive.
class DeleteItemsFromArchiveJob : public AbstractJob
{
public:
    DeleteItemsFromArchiveJob(AbstractTask* task, const Paths& paths);

    // The archive file that holds the first item.
    Path archiveFile() const;
    const Paths& paths() const { return m_paths; }

    void execute() override;

private:
    Paths m_paths;
};

}
