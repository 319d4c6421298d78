#include "core/tasks/copyitemsjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"

#include <QObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace OB {

namespace {

// Temporary names of new items that are to replace an existing one: they
// carry the run's mark, and the journal knows them.
const QString replacingStem = QStringLiteral(".ombrix-copy-");

using Try = CoreTaskUtils::Try;

// `error` is the system's reason for the failure, 0 when none is known;
// `given` a reason the step found itself, which comes first.
void describeCopyFailure(JobIssue& issue, const TransferInfo& info, ErrorCode code, int error, const QString& given)
{
    const PathInfo& source = info.source;
    if (source.isSymLink())
        issue.message = QObject::tr("Symlink cannot be copied.");
    else if (source.path.isDir())
        issue.message = QObject::tr("Folder cannot be copied.");
    else
        issue.message = QObject::tr("File cannot be copied.");

    QString reason = given;
    const Path parent = info.target.parent();
    if (!given.isEmpty()) {
        // The step's own reason, told with the source and the target.
    } else if (code == ErrorCode::InsufficientPrivileges) {
        reason = QObject::tr("Insufficient privileges.");
    } else if (FileSystem::presence(source.path.toString()) == FileSystem::Presence::Absent) {
        reason = QObject::tr("Source does not exist.");
        issue.addDetail(Texts::get(Texts::Id::Source), source.path);
    } else if (!FileSystem::isDir(parent.toString())
               && FileSystem::presence(parent.toString()) != FileSystem::Presence::Unknown) {
        // Not for a folder that cannot be looked at (a path too long, a
        // folder above that may not be searched): the system says why.
        reason = QObject::tr("Target location does not exist.");
        issue.addDetail(Texts::get(Texts::Id::TargetLocation), parent);
    } else if (!FileSystem::isWritable(parent.toString())) {
        reason = Texts::get(Texts::Id::TargetLocationNotWritable);
        issue.addDetail(Texts::get(Texts::Id::TargetLocation), parent);
    } else if (source.isSymLink()) {
        issue.addDetail(Texts::get(Texts::Id::Symlink), source.path);
        const QString linkTarget = FileSystem::absoluteLinkTarget(source);
        if (FileSystem::presence(linkTarget) == FileSystem::Presence::Absent) {
            reason = QObject::tr("Symlink target does not exist.");
            issue.addDetail(Texts::get(Texts::Id::Target), linkTarget);
        } else if (FileSystem::isDir(linkTarget) != source.path.isDir()) {
            reason = QObject::tr("Invalid symlink target type.");
            issue.addDetail(Texts::get(Texts::Id::Target), linkTarget);
        }
    }
    // The system's words for what went wrong (permission denied, no space
    // left); not for a source that is no regular file, which it calls an
    // invalid argument.
    if (reason.isEmpty() && error != 0 && error != EINVAL)
        reason = FileSystem::errorText(error);
    if (!reason.isEmpty())
        issue.message += QLatin1Char(' ') + reason;
    if (!issue.hasDetails()) {
        issue.addDetail(Texts::get(Texts::Id::Source), source.path);
        issue.addDetail(Texts::get(Texts::Id::Target), info.target);
    }
}

// Repeats `attempt` while the user answers Retry to a failure to copy `info`;
// `code` and `error` hold how and why the last try failed, and `reason` what
// a try found itself (emptied before each). True when the step was done.
bool repeatCopying(AbstractJob* job, const TransferInfo& info, const ErrorCode& code, const int& error,
                   QString& reason, const CoreTaskUtils::StepAttempt& attempt)
{
    const auto tried = [&] {
        reason.clear();
        return attempt();
    };
    return CoreTaskUtils::repeatStep(job, Solution::SkipCopyErrors, tried,
                                     [&](JobIssue& issue) { describeCopyFailure(issue, info, code, error, reason); })
        == CoreTaskUtils::StepOutcome::Done;
}

}

CopyItemsJob::CopyItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource)
    : AbstractJob(task)
    , m_infos(infos)
    , m_deleteSource(deleteSource)
{
    qint64 total = 0;
    m_itemWeights.reserve(m_infos.size());
    for (const TransferInfo& info : std::as_const(m_infos)) {
        qint64 weight = 0;
        if (!info.skip) {
            weight = baseWeight() + info.source.size;
            if (m_deleteSource)
                weight += baseWeight();
        }
        m_itemWeights.append(weight);
        total += weight;
    }
    setWeight(total);
}

void CopyItemsJob::execute()
{
    int index = 0;
    while (index < m_infos.size() && handlePauseOrAbort())
        doExecute(index);
    // The task may be kept long after: its last folder is not held meanwhile.
    m_targetFolder.close();
}

bool CopyItemsJob::doExecute(int& index)
{
    if (!handlePauseOrAbort())
        return false;

    TransferInfo info = m_infos.at(index);
    m_weightBefore += m_currentItemWeight;
    m_currentItemWeight = m_itemWeights.at(index);
    ++index;
    task()->setCurrentItem(info.source.path);

    const Path source = info.source.path;
    if (info.source.isSymLink()) {
        if (!copySymLink(info))
            return false;
    } else if (source.isFile()) {
        if (!copyFile(info))
            return false;
    } else {
        const Path plannedTarget = info.target;
        // A folder that replaces a file or link is filled under a temporary
        // name; the old item goes only once the folder's contents are in.
        MadeDir dir;
        const bool made = makeDir(info, dir);
        const Path staging = dir.staging;
        const Path contentsTarget = staging.isNull() ? info.target : staging;
        if (made && contentsTarget != plannedTarget)
            retargetContents(index, plannedTarget, contentsTarget);
        const auto skipContents = [&] {
            while (index < m_infos.size() && m_infos.at(index).source.path.isChildOf(source))
                ++index;
        };
        if (!made) {
            skipContents();
            return false;
        }
        // The sources of what goes into a staged folder are deleted only once
        // the folder has taken its place.
        const qsizetype deferredFrom = m_deferredDeletions.size();
        if (!staging.isNull())
            ++m_stagingDepth;
        const bool filling = dir.record.isRecorded() && staging.isNull();
        if (filling)
            ++m_fillingDepth;
        bool allDone = true;
        bool stopped = false;
        // The contents go into the folder as it was made or found, through
        // the folder held open: a link that takes its name meanwhile leads
        // nothing elsewhere. A folder that moved away, or whose name another
        // item took, takes in no more folders: the copy stops there.
        m_folders.push_back(std::move(dir.folder));
        const auto movedAway = [this] { return m_folders.back().isOpen() && !m_folders.back().isAtPath(); };
        bool moved = false;
        while (index < m_infos.size() && m_infos.at(index).source.path.isChildOf(source)) {
            if (!handlePauseOrAbort()) {
                stopped = true;
                break;
            }
            const PathInfo& next = m_infos.at(index).source;
            if (next.isRealDir() && movedAway()) {
                moved = true;
                break;
            }
            if (!doExecute(index))
                allDone = false;
        }
        if (!stopped && !moved && movedAway())
            moved = true;
        const FileSystem::TargetFolder folder = std::move(m_folders.back());
        m_folders.pop_back();
        if (moved) {
            skipContents();
            allDone = false;
            // Said once, of the outermost folder that moved.
            if (m_folders.empty() || !m_folders.back().isOpen() || m_folders.back().isAtPath())
                tellFolderMoved(info, folder, staging.isNull());
        }
        // A cancel on the last item inside ends the loop without a stop.
        if (!stopped && !staging.isNull() && !handlePauseOrAbort())
            stopped = true;
        if (filling) {
            --m_fillingDepth;
            dir.record.release();
        }
        // Its own mode and times once its last item is in, also when not all
        // of them arrived.
        if (dir.made && !dir.source.isNull()) {
            if (folder.isOpen())
                FileSystem::setDirAttributes(folder, dir.source);
            else
                FileSystem::setDirAttributes(contentsTarget, dir.source);
        }
        // A new folder shows in the views of its parent however much of it
        // arrived; a staged one only once it took its place.
        if (dir.made && staging.isNull() && m_stagingDepth == 0)
            task()->broadcaster()->addCreatedPath(info.target);
        if (!staging.isNull()) {
            --m_stagingDepth;
            if (!finishStagedDir(staging, info, allDone && !stopped)) {
                m_deferredDeletions.resize(deferredFrom);
                return false;
            }
            if (m_stagingDepth == 0)
                task()->broadcaster()->addCreatedPath(info.target);
            // Their copies now stand below the folder's own name.
            for (qsizetype i = deferredFrom; i < m_deferredDeletions.size(); ++i) {
                Path& target = m_deferredDeletions[i].target;
                target = target.rebased(staging, info.target);
            }
            if (m_stagingDepth == 0 && !deleteDeferredSources())
                return false;
        }
        if (stopped)
            return false;
        // The folder's own share of the weight, once its contents are done.
        m_weightBefore += m_currentItemWeight;
        m_currentItemWeight = 0;
        if (!allDone)
            return false;
    }

    if (m_deleteSource && !deleteSourceAfterCopy(info))
        return false;

    task()->setCurrentWeight(m_weightBefore + m_currentItemWeight);
    // Inside a staged folder the target is a temporary name.
    if (m_stagingDepth == 0) {
        task()->broadcaster()->addCreatedPath(info.target);
        task()->setSuccessfullTarget(info.target);
        CoreObjects::history()->addPath(info.target, History::ItemsUsed);
    }
    return true;
}

FileSystem::TargetFolder* CopyItemsJob::folderOf(const Path& item)
{
    const Path parent = item.parent();
    if (!m_folders.empty() && m_folders.back().path() == parent)
        return &m_folders.back();
    // A top item goes into the folder the user chose, reached by its path.
    if (!m_targetFolder.isOpen() || m_targetFolder.path() != parent)
        m_targetFolder.open(parent);
    return &m_targetFolder;
}

void CopyItemsJob::tellFolderMoved(const TransferInfo& info, const FileSystem::TargetFolder& folder, bool counted)
{
    if (counted)
        task()->addFailedItems(1);
    TaskFailedIssue issue;
    issue.message = QObject::tr("Folder cannot be copied.") + QLatin1Char(' ')
        + QObject::tr("It was moved, or another item took its name, while items were copied into it; the copy "
                      "stopped there.");
    const QString now = folder.currentPath();
    if (!now.isEmpty()) {
        issue.message += QLatin1Char(' ')
            + QObject::tr("What was copied is in \"%1\".")
                  .arg(FileNameCodec::displayText(Path::fromString(now, true).toNativePath()));
    }
    issue.detailLabel = Texts::get(Texts::Id::Target);
    issue.detailPath = info.target;
    task()->tellFailure(issue);
}

bool CopyItemsJob::reportProgress(qint64 done, qint64 total)
{
    const double ratio = total > 0 ? double(done) / double(total) : 0.0;
    task()->setCurrentWeight(m_weightBefore + std::llround(double(m_currentItemWeight) * ratio));
    return handlePauseOrAbort();
}

bool CopyItemsJob::copyFile(TransferInfo& info)
{
    if (info.skip)
        return false;
    ErrorCode code = ErrorCode::Success;
    int error = 0;
    const auto copyOnce = [&] {
        if (info.skip || !handlePauseOrAbort())
            return Try::GiveUp;
        // Only an answer that replaces needs the look (a look per file slows
        // big trees): it holds only for the item the user was shown.
        if (!confirmReplacing(info))
            return Try::GiveUp;

        // A file cannot be renamed over a folder, so that case takes the
        // temporary-name route; everything else is replaced whole by copyFile.
        const bool replaceDir = info.overwrite && info.existingTarget.isRealDir();
        const auto progress = [this](qint64 done, qint64 total) { return reportProgress(done, total); };
        // A file replaced only while it is as the answer saw it, also once
        // the data is in.
        code = replaceDir ? copyFileReplacing(info)
                          : FileSystem::copyFile(info.source.path, info.target, info.overwrite, progress,
                                                  folderOf(info.target), info.existingTarget.isNull(),
                                                  info.overwrite ? &info.existingStamp : nullptr);
        error = code == ErrorCode::Success ? 0 : errno;

        if (!handlePauseOrAbort())
            return Try::GiveUp;

        switch (code) {
        case ErrorCode::Success:
            return Try::Done;
        case ErrorCode::TargetExists: {
            // Taken, but not to be looked at by its path (one past the
            // limit): it can be neither shown nor replaced, and asking
            // again would find the same.
            int lookError = 0;
            if (FileSystem::presence(info.target.toString(), &lookError) == FileSystem::Presence::Unknown) {
                error = lookError;
                return Try::Failed;
            }
            return handleSingleItemConflict(info) ? Try::Again : Try::GiveUp;
        }
        case ErrorCode::Refused: {
            const PathInfo now = FileSystem::getPathInfo(info.target);
            if (now.isRealDir() && !info.overwrite)
                return handleSingleItemConflict(info) ? Try::Again : Try::GiveUp;
            // Nothing to gain from deleting a file there first: a location
            // that refuses a new file refuses the deletion as well. Asked with
            // Retry and Skip all, as for a folder: the question names the
            // location, which may be opened up meanwhile.
            return Try::Failed;
        }
        case ErrorCode::Canceled:
            return Try::GiveUp;
        default:
            return Try::Failed;
        }
    };
    return repeatCopying(this, info, code, error, m_replaceReason, copyOnce);
}

ErrorCode CopyItemsJob::copyFileReplacing(TransferInfo& info)
{
    const Path parent = info.target.parent();
    const QString name = FileSystem::generateUniqueName(parent, LeftoverJournal::filePattern(parent, replacingStem));
    if (name.isEmpty())
        return ErrorCode::Refused;
    // The name was taken with an empty file; the copy, which is written
    // beside it until it is whole, needs the name itself.
    const Path temporary = parent.childFile(name);
    FileSystem::removeFile(temporary);
    const ErrorCode code = FileSystem::copyFile(info.source.path, temporary, false,
                                                [this](qint64 done, qint64 total) { return reportProgress(done, total); });
    if (code == ErrorCode::TargetExists)
        return ErrorCode::Refused;
    if (code != ErrorCode::Success)
        return code;
    return moveIntoPlace(temporary, info);
}

ErrorCode CopyItemsJob::moveIntoPlace(const Path& temporary, TransferInfo& info)
{
    for (;;) {
        // What it replaces may have changed while the new item was made: the
        // answer holds only for what the user was shown.
        if (!CoreTaskUtils::settleTargetAtAct(task(), info) || info.skip) {
            FileSystem::forceDeletePath(temporary.toString());
            return ErrorCode::Canceled;
        }
        // A change found once the old item was set aside is asked about as
        // any other.
        const FileSystem::Replacement placed = putInPlace(temporary, info);
        if (placed.outcome == FileSystem::Replacement::Outcome::Changed)
            continue;
        if (placed.outcome == FileSystem::Replacement::Outcome::Failed) {
            FileSystem::forceDeletePath(temporary.toString());
            errno = placed.error;
            return ErrorCode::Failed;
        }
        return ErrorCode::Success;
    }
}

FileSystem::Replacement CopyItemsJob::putInPlace(const Path& item, const TransferInfo& info)
{
    using Outcome = FileSystem::Replacement::Outcome;
    FileSystem::Replacement placed;
    if (!info.overwrite) {
        placed.outcome = FileSystem::forceMoveItem(item, info.target, false) ? Outcome::Done : Outcome::Failed;
        placed.error = errno;
        return placed;
    }
    placed = FileSystem::moveReplacing(item, info.target, info.covered());
    if (placed.outcome == Outcome::Done || placed.outcome == Outcome::Kept)
        task()->broadcaster()->addRemovedPath(info.target);
    if (placed.outcome == Outcome::Kept)
        CoreTaskUtils::tellReplacementKept(task(), info.target, placed);
    // Not replaced, for a reason of its own that the question tells.
    if (placed.outcome == Outcome::Unlisted) {
        m_replaceReason = CoreTaskUtils::replacementReason(placed);
        placed.outcome = Outcome::Failed;
        placed.error = 0;
    }
    return placed;
}

bool CopyItemsJob::copySymLink(TransferInfo& info)
{
    int error = 0;
    const auto copyOnce = [&] {
        if (info.skip || !handlePauseOrAbort() || !confirmReplacing(info))
            return Try::GiveUp;
        error = 0;
        const FileSystem::Presence there = FileSystem::presence(info.target.toString(), &error);
        // What cannot be looked at can be neither shown nor replaced.
        if (there == FileSystem::Presence::Unknown)
            return Try::Failed;
        const bool occupied = there == FileSystem::Presence::Present;
        if (occupied && !info.overwrite)
            return handleSingleItemConflict(info) ? Try::Again : Try::GiveUp;
        const ErrorCode code = occupied ? copySymLinkReplacing(info)
                                        : FileSystem::copySymLink(info.source, info.target, info.overwrite,
                                                                  folderOf(info.target));
        if (code == ErrorCode::Canceled)
            return Try::GiveUp;
        if (code == ErrorCode::Success)
            return Try::Done;
        error = errno;
        return Try::Failed;
    };
    return repeatCopying(this, info, ErrorCode::Failed, error, m_replaceReason, copyOnce);
}

ErrorCode CopyItemsJob::copySymLinkReplacing(TransferInfo& info)
{
    const Path parent = info.target.parent();
    const QString name = FileSystem::generateUniqueName(parent, LeftoverJournal::runPattern(replacingStem));
    if (name.isEmpty())
        return ErrorCode::Refused;
    // The name was taken with an empty file; the link needs the name itself.
    const Path temporary = parent.child(name, info.target.isDir());
    FileSystem::removeFile(parent.childFile(name));
    const ErrorCode code = FileSystem::copySymLink(info.source, temporary, false);
    if (code != ErrorCode::Success) {
        FileSystem::forceDeleteFile(temporary.toString());
        return code;
    }
    return moveIntoPlace(temporary, info);
}

bool CopyItemsJob::makeDir(TransferInfo& info, MadeDir& dir)
{
    // Read before anything is copied into the copy (reading the source
    // changes its access time).
    const FileSystem::DirAttributes source = FileSystem::dirAttributes(info.source.path);
    ErrorCode code = ErrorCode::Failed;
    int error = 0;
    const auto makeOnce = [&] {
        if (info.skip || !handlePauseOrAbort() || !confirmReplacing(info))
            return Try::GiveUp;
        // Only a real folder is merged into: a link to a folder is an item of
        // its own, and writing through it would land the copy elsewhere. A
        // folder that is to be replaced is filled under a temporary name too.
        const PathInfo existing = FileSystem::getPathInfo(info.target);
        if (existing.isRealDir() && !info.overwrite) {
            // A link that took the name since is asked about.
            if (dir.folder.open(info.target, folderOf(info.target)))
                return Try::Done;
            error = errno;
            return FileSystem::getPathInfo(info.target).isRealDir() ? Try::Failed : Try::Again;
        }
        if (existing.isNull()) {
            // Filled under its own name: each file in it is whole, but a run
            // that ends abruptly leaves it without all of them, which the next
            // start tells. The record names it only and never removes it: a
            // move has deleted the sources of what is in it.
            if (m_stagingDepth == 0 && m_fillingDepth == 0)
                dir.record = LeftoverJournal::record(info.target.toString());
            // Made in the open folder above it, where there is one; else by
            // its path, with any folders missing on the way.
            FileSystem::TargetFolder* parent = folderOf(info.target);
            if (parent->isOpen()) {
                // Without the source's own, as any new folder (less the umask).
                FileSystem::DirAttributes attributes = source;
                if (attributes.isNull())
                    attributes.mode = 0777;
                code = FileSystem::makeDirForCopy(info.target, attributes, *parent, &dir.folder);
            } else {
                if (source.isNull())
                    code = FileSystem::makeDir(info.target.toString()) ? ErrorCode::Success : ErrorCode::Failed;
                else
                    code = FileSystem::makeDirForCopy(info.target, source);
                if (code == ErrorCode::Success && !dir.folder.open(info.target, folderOf(info.target)))
                    code = ErrorCode::Failed;
            }
            if (code == ErrorCode::Success) {
                dir.made = true;
                dir.source = source;
                return Try::Done;
            }
            error = errno;
            dir.record.release();
            // Something came to the name meanwhile: the next try looks at
            // it. Nothing there, or nothing to be looked at (a path past the
            // limit, a folder that may be written but not searched): the
            // failure is the answer, asked about with its reason.
            return FileSystem::presence(info.target.toString()) == FileSystem::Presence::Present ? Try::Again
                                                                                              : Try::Failed;
        }
        if (!info.overwrite)
            return handleSingleItemConflict(info) ? Try::Again : Try::GiveUp;
        // Never more open than the source, also while it is filled.
        const int mode = source.isNull() ? 0777 : (source.mode & 0777) | 0700;
        dir.staging = FileSystem::makeUniqueDir(info.target.parent(), LeftoverJournal::runPattern(replacingStem), mode);
        if (dir.staging.isNull())
            return Try::Failed;
        // What a run that ends abruptly leaves of it goes at the next start.
        dir.record = LeftoverJournal::record(dir.staging.toString());
        dir.record.made();
        dir.made = true;
        dir.source = source;
        if (!dir.folder.open(dir.staging, folderOf(dir.staging))) {
            error = errno;
            return Try::Failed;
        }
        return Try::Done;
    };
    return repeatCopying(this, info, code, error, m_replaceReason, makeOnce);
}

// Puts a folder filled under a temporary name in the place of the item it
// replaces, only when it is complete: otherwise it is dropped and the old
// item stays. The sources of its items are all still there either way.
bool CopyItemsJob::finishStagedDir(const Path& staging, TransferInfo& info, bool complete)
{
    if (complete) {
        int error = 0;
        const auto moveOnce = [&] {
            // What it replaces may have changed while the folder was filled,
            // or, found once the old item was set aside, since it was looked
            // at: asked about again.
            if (!CoreTaskUtils::settleTargetAtAct(task(), info) || info.skip)
                return Try::GiveUp;
            const FileSystem::Replacement placed = putInPlace(staging, info);
            error = placed.error;
            switch (placed.outcome) {
            case FileSystem::Replacement::Outcome::Done:
            case FileSystem::Replacement::Outcome::Kept:
                return Try::Done;
            case FileSystem::Replacement::Outcome::Changed:
                return Try::Again;
            case FileSystem::Replacement::Outcome::Unlisted:
            case FileSystem::Replacement::Outcome::Failed:
                break;
            }
            return Try::Failed;
        };
        if (repeatCopying(this, info, ErrorCode::Failed, error, m_replaceReason, moveOnce))
            return true;
    } else if (!task()->isAbortRequested()) {
        task()->addFailedItems(1);
    }
    FileSystem::forceDeletePath(staging.toString());
    return false;
}

bool CopyItemsJob::deleteDeferredSources()
{
    const QList<TransferInfo> deletions = std::exchange(m_deferredDeletions, {});
    Paths kept;
    for (const TransferInfo& info : deletions) {
        // A folder goes only when everything below it went.
        const Path source = info.source.path;
        const bool holdsKept =
            std::any_of(kept.cbegin(), kept.cend(), [&source](const Path& path) { return path.isChildOf(source); });
        if (holdsKept || !deleteSourceAfterCopy(info))
            kept.append(source);
    }
    return kept.isEmpty();
}

void CopyItemsJob::retargetContents(int from, const Path& oldTarget, const Path& newTarget)
{
    const Path source = m_infos.at(from - 1).source.path;
    for (int i = from; i < m_infos.size() && m_infos.at(i).source.path.isChildOf(source); ++i) {
        TransferInfo& child = m_infos[i];
        child.target = child.target.rebased(oldTarget, newTarget);
        // The new folder is empty: nothing is in the way of its contents.
        child.existingTarget = PathInfo();
        child.existingStamp = FileSystem::Stamp();
    }
}

bool CopyItemsJob::handleSingleItemConflict(TransferInfo& info)
{
    // The question shows what is there now, which the plan may not have
    // known. An overwrite is done by the next attempt, which puts a complete
    // new item in place before the old one goes.
    return CoreTaskUtils::settleTargetAtAct(task(), info);
}

bool CopyItemsJob::confirmReplacing(TransferInfo& info)
{
    if (!info.overwrite && !info.keepNewer)
        return true;
    return CoreTaskUtils::settleTargetAtAct(task(), info) && !info.skip;
}

bool CopyItemsJob::copyIsComplete(const TransferInfo& info, int& lookError) const
{
    lookError = 0;
    if (info.source.isSymLink() || !info.source.path.isFile())
        return true;
    const PathInfo source = FileSystem::getPathInfo(info.source.path);
    // Through the folder the copy went into: its path may be too long to name.
    const PathInfo target = FileSystem::getPathInfo(m_targetFolder, info.target);
    if (source.isNull() && FileSystem::presence(info.source.path.toString(), &lookError) != FileSystem::Presence::Unknown)
        lookError = 0;
    if (target.isNull() && lookError == 0
        && FileSystem::presence(info.target.toString(), &lookError) != FileSystem::Presence::Unknown)
        lookError = 0;
    return !source.isNull() && !target.isNull() && !target.isSymLink() && source.size == target.size;
}

bool CopyItemsJob::deleteSourceAfterCopy(const TransferInfo& info)
{
    if (m_stagingDepth > 0) {
        m_deferredDeletions.append(info);
        return true;
    }
    if (!handlePauseOrAbort())
        return false;
    const PathInfo& source = info.source;

    // The source may have changed while it was copied; the copy then does not
    // hold all of it, and the source stays.
    int lookError = 0;
    if (!copyIsComplete(info, lookError)) {
        const auto answer = CoreTaskUtils::askFailedStep(this, Solution::SkipCopyErrors, [&](JobIssue& issue) {
            // A path too long to look at again tells nothing of a change.
            issue.message = QObject::tr("File cannot be moved.") + QLatin1Char(' ')
                + (lookError != 0 ? QObject::tr("Its copy cannot be checked, so it was kept.") + QLatin1Char(' ')
                                        + FileSystem::errorText(lookError)
                                  : QObject::tr("It changed while it was copied, so it was kept."));
            issue.retryShown = false;
            issue.addDetail(Texts::get(Texts::Id::Source), source.path);
            issue.addDetail(Texts::get(Texts::Id::Target), info.target);
        });
        // The source stays whatever the answer: the item counts as failed.
        if (answer != CoreTaskUtils::StepAnswer::Skip)
            task()->addFailedItems(1);
        return false;
    }

    bool deleted;
    if (source.isSymLink())
        deleted = CoreTaskUtils::deleteLink(this, source.path);
    else if (source.path.isFile())
        deleted = CoreTaskUtils::deleteFile(this, source.path);
    else
        deleted = CoreTaskUtils::deleteDir(this, source.path);
    if (!deleted)
        return false;
    task()->broadcaster()->addRemovedPath(source.path);
    return true;
}

}
