#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"

namespace OB {

// Deletes items of one archive through the archiver. Its weight is the
// archive file's size, since the archiver rewrites the whole archive.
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
