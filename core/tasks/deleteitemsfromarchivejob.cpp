#include "core/tasks/deleteitemsfromarchivejob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/taskarchivercallback.h"

#include <QObject>

namespace OB {

DeleteItemsFromArchiveJob::DeleteItemsFromArchiveJob(AbstractTask* task, const Paths& paths)
    : AbstractJob(task)
    , m_paths(paths)
{
    setWeight(FileSystem::fileSize(archiveFile().toString()));
}

Path DeleteItemsFromArchiveJob::archiveFile() const
{
    return m_paths.isEmpty() ? Path() : m_paths.first().archiveFile();
}

void DeleteItemsFromArchiveJob::execute()
{
    const Path archive = archiveFile();
    task()->setCurrentMessage(QObject::tr("Deleting from archive %1").arg(FileNameCodec::displayText(archive.name())));

    TaskArchiverCallback callback(task());
    callback.setProgressRange(WeightRange(0, weight()));
    SevenZipArchiver archiver(&callback);
    if (!archiver.deleteItems(archive, m_paths)) {
        CoreTaskUtils::handleItemsFailed(task(), archiver.status(), m_paths.size());
        return;
    }
    task()->broadcaster()->addRemovedPaths(m_paths);
}

}
