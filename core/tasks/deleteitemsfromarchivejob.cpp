/*
 * Removes the chosen items of one archive as a single change: begin, compare with the plan,
 * delete, commit. A step that fails ends the job at once with the whole selection passed to
 * handleItemsFailed(), so nothing is broadcast unless the commit succeeded. The archiver reports
 * its progress through a callback whose range is the job's weight.
 */
#include "core/tasks/deleteitemsfromarchivejob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archiveplancheck.h"
#include "core/tasks/archives/archivechange.h"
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
    ArchiveChange change(archiver, archive, ArchiveChange::Kind::Update);
    if (!change.begin())
        return CoreTaskUtils::handleItemsFailed(task(), archiver.status(), m_paths.size());
    // Another change may have come first while this one waited for its turn:
    // what it put into a folder to delete, or changed, was never shown.
    ArchivePlanCheck check(task(), change);
    // Settling works on this copy; m_paths stays the full selection, whose size the failure
    // reports use.
    Paths paths = m_paths;
    if (!check.holds()) {
        const ArchiveItems now = archiver.loadArchiveItems(archive);
        const Result listed = archiver.status();
        // A listing that came with a warning is still used; other results that are not ok end the
        // job.
        if (!listed.isOk() && !listed.isWarning())
            return CoreTaskUtils::handleItemsFailed(task(), listed, m_paths.size());
        if (!check.settleDeletions(paths, now))
            return CoreTaskUtils::handleItemsFailed(task(), check.status(), m_paths.size());
    }
    // The order of the operands matters: commit() runs only after deleteItems() has succeeded.
    if (!archiver.deleteItems(archive, paths) || !change.commit())
        return CoreTaskUtils::handleItemsFailed(task(), archiver.status(), m_paths.size());
    ArchivePlanCheck::committed(task(), change);
    task()->broadcaster()->addRemovedPaths(m_paths);
}

}
