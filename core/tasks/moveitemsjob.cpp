#include "core/tasks/moveitemsjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferutils.h"

#include <QObject>

#include <cerrno>

namespace OB {

MoveItemsJob::MoveItemsJob(AbstractTask* task, const TransferInfos& infos)
    : AbstractJob(task)
    , m_infos(TransferUtils::getMovableTransferInfos(infos))
{
    setWeight(baseWeight() * m_infos.size());
}

void MoveItemsJob::execute()
{
    m_holders = TransferUtils::findTargetHolders(m_infos);
    m_states = QList<State>(m_infos.size(), State::Pending);
    int index = 0;
    while (index < m_infos.size() && handlePauseOrAbort())
        doExecute(index);
    // Stopped while items wait: none is left under its temporary name when
    // either of its names is free.
    const QList<int> waiting = m_asidePaths.keys();
    for (int item : waiting)
        settleAside(item);
    releaseRenames();
}

bool MoveItemsJob::doExecute(int& index)
{
    const int current = index;
    const TransferInfo& info = m_infos.at(current);
    task()->setCurrentItem(info.source.path);
    ++index;

    if (info.source.path == info.target) {
        m_states[current] = State::Stayed;
        return true;
    }

    if (TransferUtils::isMergedDir(info)) {
        const Path source = info.source.path;
        bool allMoved = true;
        while (index < m_infos.size() && m_infos.at(index).source.path.isChildOf(source)) {
            if (!doExecute(index))
                allMoved = false;
            if (!handlePauseOrAbort())
                return false;
        }
        // Only an empty folder is removed; anything that appeared in it meanwhile keeps it.
        if (allMoved && FileSystem::removeDir(source)) {
            m_states[current] = State::Moved;
            nameFreed(current);
        } else {
            nameKept(current);
        }
        return allMoved;
    }

    if (moveItem(current, info.source.path))
        return true;
    nameKept(current);
    return false;
}

int MoveItemsJob::holderOfTarget(int index, const TransferInfo& info) const
{
    const int holder = m_holders.at(index);
    // A conflict answer that gave the item another name leaves the holder's name alone.
    if (holder < 0 || info.target != m_infos.at(index).target)
        return -1;
    const State state = m_states.at(holder);
    return state == State::Pending || state == State::Stayed ? holder : -1;
}

bool MoveItemsJob::moveItem(int index, const Path& from)
{
    using Try = CoreTaskUtils::Try;
    TransferInfo info = m_infos.at(index);
    const Path source = info.source.path;
    const bool isRename = source.parent() == info.target.parent();
    int moveError = 0;
    // What a replacement found itself, for the question.
    QString replaceReason;
    const auto moveOnce = [&] {
        replaceReason.clear();
        if (!handlePauseOrAbort() || info.skip)
            return Try::GiveUp;

        // An overwrite sets the old item aside, moves the source into place and
        // deletes the old item only then; a failed move puts it back. An item
        // of this job is never what is replaced, and an item outside it only
        // while it is what the answer was given on.
        const int holder = holderOfTarget(index, info);
        if (holder < 0 && (info.overwrite || info.keepNewer)
            && (!CoreTaskUtils::settleTargetAtAct(task(), info) || info.skip))
            return Try::GiveUp;
        const bool replacing = holder < 0 && info.overwrite && FileSystem::exists(info.target.toString());
        FileSystem::Replacement replaced;
        bool moved = false;
        if (replacing) {
            replaced = FileSystem::moveReplacing(from, info.target, info.covered());
            // Found changed once it was set aside: asked about again.
            if (replaced.outcome == FileSystem::Replacement::Outcome::Changed)
                return Try::Again;
            if (replaced.outcome == FileSystem::Replacement::Outcome::Unlisted) {
                moveError = 0;
                replaceReason = CoreTaskUtils::replacementReason(replaced);
                return Try::Failed;
            }
            moved = replaced.outcome != FileSystem::Replacement::Outcome::Failed;
            errno = replaced.error;
        } else {
            moved = FileSystem::moveItem(from, info.target);
        }
        moveError = moved ? 0 : errno;
        if (moved) {
            m_states[index] = State::Moved;
            if (!replacing)
                m_movedTo.insert(index, info.target);
            announceMoved(source, info.target, replacing);
            if (from == source)
                nameFreed(index);
            if (replaced.outcome == FileSystem::Replacement::Outcome::Kept)
                CoreTaskUtils::tellReplacementKept(task(), info.target, replaced);
            return Try::Done;
        }

        const PathInfo existing = FileSystem::getPathInfo(info.target);
        if (!existing.isNull() && holder >= 0) {
            // The item with the name comes later: wait for it beside the
            // others. One that stays keeps its name, and this item its own.
            if (m_states.at(holder) == State::Stayed || from != source) {
                task()->addSkippedItems(1);
                return Try::GiveUp;
            }
            if (setAside(index, holder))
                return Try::Done;
            moveError = errno;
        }
        // Asked with Retry: a folder that may not be written can be opened
        // up meanwhile.
        if (existing.isNull() || replacing || holder >= 0)
            return Try::Failed;

        return CoreTaskUtils::settleTargetAtAct(task(), info) ? Try::Again : Try::GiveUp;
    };
    const auto describe = [&](JobIssue& issue) {
        QString reason = replaceReason;
        const bool denied = moveError == EACCES || moveError == EPERM || moveError == EROFS;
        const Path targetDir = info.target.parent();
        const Path sourceDir = source.parent();
        if (denied && !FileSystem::isWritable(targetDir.toString())) {
            reason = Texts::get(Texts::Id::TargetLocationNotWritable);
            issue.addDetail(Texts::get(Texts::Id::TargetLocation), targetDir);
        } else if (denied && !FileSystem::isWritable(sourceDir.toString())) {
            reason = QObject::tr("Source location is not writable.");
            issue.addDetail(Texts::get(Texts::Id::SourceLocation), sourceDir);
        } else if (!FileSystem::isValidName(info.target.name())) {
            reason = QObject::tr("Target name is not valid.");
            issue.addDetail(Texts::get(Texts::Id::Target), info.target);
        } else if (denied) {
            reason = Texts::get(Texts::Id::AccessDenied);
            issue.addDetail(source);
        } else if (moveError == EBUSY || moveError == ETXTBSY) {
            reason = QObject::tr("It may currently be in use.");
            issue.addDetail(source);
        } else {
            // The system's own words (a name too long, a full disk), with
            // the target beside the source.
            if (moveError != 0)
                reason = FileSystem::errorText(moveError);
            issue.addDetail(source);
            issue.addDetail(Texts::get(Texts::Id::Target), info.target);
        }
        issue.message = isRename ? QObject::tr("Item cannot be renamed.") : QObject::tr("Item cannot be moved.");
        if (!reason.isEmpty())
            issue.message += QLatin1Char(' ') + reason;
    };
    return CoreTaskUtils::repeatStep(this, Solution::SkipCopyErrors, moveOnce, describe)
        == CoreTaskUtils::StepOutcome::Done;
}

bool MoveItemsJob::setAside(int index, int holder)
{
    const Path aside =
        FileSystem::renameToUniqueName(m_infos.at(index).source.path, QStringLiteral(".ombrix-renaming-{}"));
    if (aside.isNull())
        return false;
    m_states[index] = State::Aside;
    m_asidePaths.insert(index, aside);
    m_waitingFor.insert(holder, index);
    nameFreed(index);
    return true;
}

void MoveItemsJob::nameFreed(int index)
{
    const auto waiting = m_waitingFor.constFind(index);
    if (waiting == m_waitingFor.cend())
        return;
    const int item = waiting.value();
    m_waitingFor.erase(waiting);
    if (moveItem(item, m_asidePaths.value(item))) {
        m_asidePaths.remove(item);
        releaseRenames();
    } else {
        settleAside(item);
    }
}

void MoveItemsJob::nameKept(int index)
{
    if (m_states.at(index) == State::Pending)
        m_states[index] = State::Stayed;
    const auto waiting = m_waitingFor.constFind(index);
    if (waiting == m_waitingFor.cend())
        return;
    const int item = waiting.value();
    m_waitingFor.erase(waiting);
    // The name it waited for stays taken: it is left out.
    task()->addSkippedItems(1);
    settleAside(item);
}

void MoveItemsJob::settleAside(int index)
{
    if (!m_asidePaths.contains(index))
        return;
    const Path aside = m_asidePaths.take(index);
    m_waitingFor.remove(m_holders.at(index));
    const TransferInfo& info = m_infos.at(index);
    const Path source = info.source.path;
    if (FileSystem::moveItem(aside, info.target)) {
        m_states[index] = State::Moved;
        m_movedTo.insert(index, info.target);
        announceMoved(source, info.target, false);
        releaseRenames();
        return;
    }
    m_states[index] = State::Stayed;
    if (!FileSystem::moveItem(aside, source)) {
        // An item of the job took the name: it goes back to its own.
        const int taker = movedOnto(source);
        if (taker < 0 || !moveBack(taker) || !FileSystem::moveItem(aside, source)) {
            Logger::warning(
                QStringLiteral("%1 is left as %2: both its names are taken").arg(source.toString(), aside.toString()));
            task()->addFailedItems(1);
            TaskFailedIssue issue;
            issue.message = (source.parent() == info.target.parent() ? QObject::tr("Item cannot be renamed.")
                                                                      : QObject::tr("Item cannot be moved."))
                + QLatin1Char(' ')
                + QObject::tr("Both its names are taken, so it is left as %1.")
                      .arg(FileNameCodec::displayText(aside.toNativePath()));
            issue.detailLabel = QObject::tr("Item");
            issue.detailPath = source;
            task()->tellFailure(issue);
        }
    }
    releaseRenames();
}

int MoveItemsJob::movedOnto(const Path& name) const
{
    for (auto it = m_movedTo.cbegin(); it != m_movedTo.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

bool MoveItemsJob::moveBack(int index)
{
    const auto moved = m_movedTo.constFind(index);
    if (moved == m_movedTo.cend())
        return false;
    const Path at = moved.value();
    const Path source = m_infos.at(index).source.path;
    // Out of the list while its own name is freed, so that the walk back
    // cannot come round to it.
    m_movedTo.remove(index);
    const int taker = movedOnto(source);
    if ((taker >= 0 && !moveBack(taker)) || !FileSystem::moveItem(at, source)) {
        m_movedTo.insert(index, at);
        return false;
    }
    m_states[index] = State::Stayed;
    withdrawMove(source, at);
    // It keeps its name for the sake of another: left out.
    task()->addSkippedItems(1);
    return true;
}

void MoveItemsJob::announceMoved(const Path& source, const Path& target, bool replaced)
{
    CoreObjects::history()->addPath(target, History::ItemsUsed);
    if (replaced)
        task()->broadcaster()->addRemovedPath(target);
    broadcastMove(source, target);
    task()->setSuccessfullTarget(target);
}

void MoveItemsJob::broadcastMove(const Path& from, const Path& to)
{
    if (from.parent() == to.parent()) {
        m_heldFrom.append(from);
        m_heldTo.append(to);
        releaseRenames();
    } else {
        TaskBroadcast* broadcaster = task()->broadcaster();
        broadcaster->addRemovedPath(from);
        broadcaster->addCreatedPath(to);
    }
}

void MoveItemsJob::withdrawMove(const Path& source, const Path& target)
{
    for (qsizetype i = 0; i < m_heldFrom.size(); ++i) {
        if (m_heldFrom.at(i) == source && m_heldTo.at(i) == target) {
            m_heldFrom.removeAt(i);
            m_heldTo.removeAt(i);
            return;
        }
    }
    // Announced already: the views learn the way back.
    broadcastMove(target, source);
}

void MoveItemsJob::releaseRenames()
{
    if (!m_asidePaths.isEmpty() || m_heldFrom.isEmpty())
        return;
    task()->broadcaster()->addRenamedPaths(m_heldFrom, m_heldTo);
    m_heldFrom.clear();
    m_heldTo.clear();
}

}
