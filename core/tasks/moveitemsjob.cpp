#include "core/tasks/moveitemsjob.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/coreobjects.h"
#include "core/services/history.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferutils.h"

#include <QObject>

namespace OB {

MoveItemsJob::MoveItemsJob(AbstractTask* task, const TransferInfos& infos)
    : AbstractJob(task)
    , m_infos(TransferUtils::getMovableTransferInfos(infos))
{
    setWeight(baseWeight() * m_infos.size());
}

void MoveItemsJob::execute()
{
    int index = 0;
    while (index < m_infos.size() && handlePauseOrAbort())
        doExecute(index);
}

bool MoveItemsJob::doExecute(int& index)
{
    const TransferInfo& info = m_infos.at(index);
    task()->setCurrentItem(info.source.path);
    ++index;

    if (info.source.path == info.target)
        return true;

    if (TransferUtils::isMergedDir(info)) {
        const Path source = info.source.path;
        bool allMoved = true;
        while (index < m_infos.size() && m_infos.at(index).source.path.isChildOf(source)) {
            if (!doExecute(index))
                allMoved = false;
            if (!handlePauseOrAbort())
                return false;
        }
        if (!allMoved)
            return false;
        // Only an empty folder is removed; anything that appeared in it meanwhile keeps it.
        FileSystem::removeDir(source);
        return true;
    }

    return moveItem(info);
}

bool MoveItemsJob::moveItem(TransferInfo info)
{
    const bool isRename = info.source.path.parent() == info.target.parent();
    for (;;) {
        if (!handlePauseOrAbort() || info.skip)
            return false;

        // An overwrite sets the old item aside, moves the source into place and
        // deletes the old item only then; a failed move puts it back.
        const bool replacing = info.overwrite && FileSystem::exists(info.target.toString());
        const bool moved = replacing ? FileSystem::forceMoveItem(info.source.path, info.target, true)
                                     : FileSystem::moveItem(info.source.path, info.target);
        if (moved) {
            CoreObjects::history()->addPath(info.target, History::ItemsUsed);
            TaskBroadcast* broadcaster = task()->broadcaster();
            if (replacing)
                broadcaster->addRemovedPath(info.target);
            if (isRename)
                broadcaster->addRenamedPath(info.source.path, info.target);
            else
                broadcaster->addRemovedPath(info.source.path);
            task()->setSuccessfullTarget(info.target);
            return true;
        }

        const PathInfo existing = FileSystem::getPathInfo(info.target);
        if (existing.isNull() || replacing) {
            if (!testSolution(Solution::SkipCopyErrors)
                && !CoreTaskUtils::checkTargetLocationNotWritable(task(), info.target)) {
                task()->addFailedItems(1);
                return false;
            }
            const auto answer = CoreTaskUtils::askFailedStep(this, Solution::SkipCopyErrors, [&](JobIssue& issue) {
                issue.message = isRename ? QObject::tr("Item cannot be renamed.") : QObject::tr("Item cannot be moved.");
                issue.message += QLatin1Char(' ');
                if (FileSystem::isValidName(info.target.name())) {
                    issue.message += QObject::tr("It may currently be in use.");
                    issue.addDetail(info.source.path);
                } else {
                    issue.message += QObject::tr("Target name is not valid.");
                    issue.addDetail(Texts::get(Texts::Id::Target), info.target);
                }
            });
            if (answer == CoreTaskUtils::StepAnswer::Retry)
                continue;
            return false;
        }

        info.existingTarget = existing;
        if (!CoreTaskUtils::handleSingleItemConflict(task(), info))
            return false;
        if (info.rename)
            info.target = ClonedPaths::getClonedPath(info.target);
    }
}

}
