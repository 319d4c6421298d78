#include "core/tasks/moveinarchivejob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archiveplancheck.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archiveupdate.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace OB {

MoveInArchiveJob::MoveInArchiveJob(AbstractTask* task, const TransferInfos& infos, bool isRename)
    : AbstractJob(task)
    , m_infos(infos)
    , m_isRename(isRename)
{
    if (!m_infos.isEmpty())
        m_archiveFile = m_infos.first().source.path.archiveFile();
    const qint64 archiveSize = m_archiveFile.isNull() ? 0 : FileSystem::fileSize(m_archiveFile.toString());
    const qint64 conflictSize = TransferUtils::getConflictsSize(m_infos);
    const qint64 deletion = conflictSize == 0
        ? 0
        : baseWeight() + qMax<qint64>(0, archiveSize - std::llround(double(conflictSize) * CoreTaskUtils::compressRatioEstimation()));
    const qint64 total = archiveSize + baseWeight() + deletion;
    m_deleteRange = WeightRange(0, deletion);
    m_moveRange = WeightRange(deletion, total);
    setWeight(total);
}

void MoveInArchiveJob::execute()
{
    if (m_infos.isEmpty())
        return;
    const QString message = m_isRename ? QCoreApplication::translate("QObject", "Renaming in archive %1")
                                       : QCoreApplication::translate("QObject", "Moving in archive %1");
    task()->setCurrentMessage(message.arg(FileNameCodec::displayText(m_archiveFile.toFormattedPath())));

    const auto anyToMove = [this] {
        return std::any_of(m_infos.cbegin(), m_infos.cend(), [](const TransferInfo& info) { return !info.skip; });
    };
    if (!anyToMove())
        return;

    TaskArchiverCallback callback(task());
    SevenZipArchiver archiver(&callback);
    ArchiveChange change(archiver, m_archiveFile, ArchiveChange::Kind::Update);
    ArchiveUpdate update(archiver, m_archiveFile);
    callback.setProgressRange(m_moveRange);
    const auto unskipped = [this] {
        return std::count_if(m_infos.cbegin(), m_infos.cend(), [](const TransferInfo& info) {
            return !info.skip && !TransferUtils::isMergedDir(info);
        });
    };
    if (!change.begin())
        return CoreTaskUtils::handleItemsFailed(task(), archiver.status(), unskipped());
    // Another change may have come first while this one waited for its turn:
    // the archive as it is now is looked at, and the plan made again.
    ArchivePlanCheck check(task(), change);
    bool listed = false;
    if (!check.holds()) {
        if (!update.begin())
            return CoreTaskUtils::handleItemsFailed(task(), archiver.status(), unskipped());
        listed = true;
        if (!check.settleTransfers(m_infos, update.entries(), true))
            return CoreTaskUtils::handleItemsFailed(task(), check.status(), unskipped());
    }

    Paths conflicts;
    Paths sources;
    Paths targets;
    // Renaming a folder renames everything below it, so a merged folder is
    // never renamed (nor deleted as a conflict): its items move one by one
    // and the emptied source folder goes afterwards.
    Paths mergedSources;
    for (const TransferInfo& info : std::as_const(m_infos)) {
        if (info.skip)
            continue;
        if (TransferUtils::isMergedDir(info)) {
            mergedSources.append(info.source.path);
            continue;
        }
        if (!info.existingTarget.isNull())
            conflicts.append(info.existingTarget.path);
        sources.append(info.source.path);
        targets.append(info.target);
    }
    if (sources.isEmpty() && mergedSources.isEmpty())
        return;

    auto failed = [&] {
        CoreTaskUtils::handleItemsFailed(task(), archiver.status(), sources.size());
    };
    // The entries that the moved ones replace are set aside in the same run
    // that moves them, and deleted only afterwards.
    if (conflicts.isEmpty() ? !archiver.moveItems(m_archiveFile, sources, targets)
                            : (!listed && !update.begin()) || !update.moveInto(sources, targets, conflicts))
        return failed();
    // The entries are moved: an abort now lets the change end.
    handlePauseOrAbort();
    const Paths emptied = emptiedMergedSources(mergedSources);
    callback.setProgressRange(m_deleteRange);
    if (!update.finish(emptied))
        CoreTaskUtils::handleTaskFailed(task(), archiver.status());
    if (!change.commit())
        return failed();
    ArchivePlanCheck::committed(task(), change);
    if (m_isRename) {
        task()->broadcaster()->addRenamedPaths(sources, targets);
        task()->broadcaster()->addRemovedPaths(emptied);
    } else {
        task()->broadcaster()->addRemovedPaths(sources + emptied);
        task()->broadcaster()->addCreatedPaths(targets);
    }
}

// The merged source folders that nothing skipped was left in, outermost only.
Paths MoveInArchiveJob::emptiedMergedSources(const Paths& mergedSources) const
{
    Paths result;
    for (const Path& dir : mergedSources) {
        const bool holdsSkipped = std::any_of(m_infos.cbegin(), m_infos.cend(), [&dir](const TransferInfo& info) {
            return info.skip && info.source.path.isChildOf(dir);
        });
        const bool insideAnother = std::any_of(mergedSources.cbegin(), mergedSources.cend(),
                                               [&dir](const Path& other) { return dir.isChildOf(other); });
        if (!holdsSkipped && !insideAnother)
            result.append(dir);
    }
    return result;
}

}
