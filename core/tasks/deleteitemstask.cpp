/*
 * Turns a selection of local and archived paths into jobs that delete them or move them to the
 * trash. The paths are sorted and reduced when they are set; prepare() then walks them once,
 * gathering neighbouring local items into one job and each archive's items into another. The index
 * of that walk, the pending local job and the set of archives already planned together keep the
 * jobs in path order. Expected stamps and kept copies, looked up by path, travel with the local
 * items so that the job can check them before it acts.
 */
#include "core/tasks/deleteitemstask.h"

#include "core/paths/namesorting.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/deleteitemsfromarchivejob.h"
#include "core/tasks/deleteitemsjob.h"
#include "core/tasks/issues.h"
#include "core/tasks/plannedarchives.h"
#include "core/tasks/taskarchivercallback.h"

#include <QObject>
#include <QSet>

#include <memory>

namespace OB {

DeleteItemsTask::DeleteItemsTask(const Paths& paths, bool moveToTrash)
    : m_moveToTrash(moveToTrash)
{
    setPaths(paths);
}

DeleteItemsTask::DeleteItemsTask(const Paths& paths, bool moveToTrash, Broadcast* broadcastTarget,
                                 const StopWatch::Clock& clock)
    : AbstractTask(broadcastTarget, clock)
    , m_moveToTrash(moveToTrash)
{
    setPaths(paths);
}

void DeleteItemsTask::setPaths(const Paths& paths)
{
    m_paths = paths;
    NameSorting::sortByPath(m_paths, CorePreferences::naturalNumericSorting.value());
    // Deleting a folder takes its content along, so of /a and /a/b only /a stays and nothing is
    // planned twice.
    PathUtils::removeChildPaths(m_paths);
}

bool DeleteItemsTask::isTrivial() const
{
    // Ten plain local files still count as trivial; an eleventh, or a single folder or archived
    // item, does not.
    if (m_paths.size() > 10)
        return false;
    for (const Path& path : m_paths) {
        if (path.isDir() || path.isArchived())
            return false;
    }
    return true;
}

QString DeleteItemsTask::title() const
{
    return Texts::get(m_moveToTrash ? Texts::Id::MoveItemsToTrash : Texts::Id::DeleteItems);
}

bool DeleteItemsTask::confirmPermanentArchiveDeletion()
{
    int count = 0;
    for (const Path& path : std::as_const(m_paths)) {
        if (path.isArchived())
            ++count;
    }
    // The question is needed only when the user asked for the trash, since a permanent deletion is
    // what archived items get anyway.
    if (!m_moveToTrash || count == 0 || m_archivedDeletionConfirmed)
        return true;
    YesNoQuestionIssue issue;
    issue.question = QObject::tr("%n item(s) inside archives cannot be moved to the Trash.", nullptr, count)
        + QLatin1Char(' ') + QObject::tr("Do you want to delete them permanently?");
    return resolveIssue(&issue);
}

void DeleteItemsTask::noteListing(const Path& archive)
{
    // The listing the user chose from is the one the panel shows, which the
    // archive manager holds, also when it is out of date by now: what is
    // deleted is what was shown. Without one, the archive as it is now.
    CachedArchive listing = CoreObjects::archiveManager()->getCachedArchive(archive.toString());
    if (listing.isNull() || !listing.isValid()) {
        TaskArchiverCallback callback(this);
        listing = CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback);
    }
    plannedArchives().note(listing);
}

bool DeleteItemsTask::prepare()
{
    if (m_paths.isEmpty())
        return true;
    if (!confirmPermanentArchiveDeletion())
        return false;

    // Holds the current run of local items until an archived path or the end of the list hands it
    // over with addJob(). Local a and b, then z.zip/c, then local d give three jobs: a with b, c,
    // and d.
    std::unique_ptr<DeleteItemsJob> pending;
    QSet<Path> archivesDone;
    for (int index = 0; index < m_paths.size();) {
        if (!handlePauseOrAbort())
            return false;
        const Path& path = m_paths.at(index);
        if (path.isArchived()) {
            // Jobs keep the order of the paths.
            if (pending)
                addJob(pending.release());
            const Path archive = path.archiveFile();
            // The first path met in an archive collects all of that archive's paths, wherever they
            // stand in the list; a later run of them is only stepped over below.
            if (!archivesDone.contains(archive)) {
                archivesDone.insert(archive);
                noteListing(archive);
                const Paths archived = PathUtils::filterArchivedPaths(m_paths, archive);
                addJob(new DeleteItemsFromArchiveJob(this, archived));
                setPauseAllowed(false);
                incrementItemCount(int(archived.size()));
            }
            while (index < m_paths.size() && m_paths.at(index).isArchived()
                   && m_paths.at(index).archiveFile() == archive)
                ++index;
            continue;
        }
        if (!pending)
            pending = std::make_unique<DeleteItemsJob>(this, m_moveToTrash);
        const PathInfo info = CoreTaskUtils::getItemPathInfo(this, path, m_skipAllMissing);
        const auto expected = m_expectedStamps.constFind(path);
        const KeptCopies copies = m_keptCopies.value(path);
        if (expected == m_expectedStamps.constEnd() && copies.isEmpty())
            pending->addItem(info);
        else if (info.isNull())
            keepItem(path);
        else  // An item held only by its copies is held as it is now.
            pending->addItem(info, expected != m_expectedStamps.constEnd() ? *expected : FileSystem::stamp(path),
                             copies);
        ++index;
    }
    // A run of local items at the end has no archived path after it to hand it over.
    if (pending)
        addJob(pending.release());
    return true;
}

}
