/*
 * Settles conflicts and failed steps for file tasks by turning the user's answers into marks on
 * each TransferInfo and flags on the task. Conflicts can be settled beforehand for a whole list,
 * and settleTargetAtAct() then looks at a target again and lets an earlier answer stand only while
 * the item there still matches its recorded stamps. Failed steps go through one loop that tries,
 * asks and tries again; the overloads differ in where "skip all" is remembered and whether the
 * task counts the failure. The delete functions build on that loop and turn system error numbers
 * into the reasons shown.
 */
#include "core/tasks/coretaskutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/result.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/issues.h"
#include "core/tasks/progressincrementer.h"
#include "core/tasks/scopedprogressincrementer.h"
#include "core/tasks/treedeleter.h"

#include <QCoreApplication>
#include <QObject>

#include <cerrno>

namespace OB {

namespace {

// Joins a sentence chosen by the kind of item with at most one reason, the first that fits.
QString deletionFailedMessage(CoreTaskUtils::ItemKind kind, const CoreTaskUtils::DeleteAttempt& attempt)
{
    QString message;
    switch (kind) {
    case CoreTaskUtils::ItemKind::File:
        message = QObject::tr("The file cannot be deleted.");
        break;
    case CoreTaskUtils::ItemKind::Link:
        message = QObject::tr("The link cannot be deleted.");
        break;
    case CoreTaskUtils::ItemKind::Dir:
        message = QObject::tr("Folder cannot be deleted.");
        break;
    }
    const bool dir = kind == CoreTaskUtils::ItemKind::Dir;
    QString reason;
    // The order matters, as several conditions can hold at once: a folder with ENOTEMPTY has both
    // `notEmpty` and `error` set, and gets "It is not empty." instead of the system's text. A
    // folder with no error number is said to be perhaps in use, while a file or link without one
    // gets no reason at all.
    if (attempt.mountPoint)
        reason = QObject::tr("Another volume is mounted on it.", "it=folder");
    else if (attempt.notEmpty && attempt.unlisted != 0)
        reason = QObject::tr("Its content cannot be read.", "it=folder") + QLatin1Char(' ')
            + FileSystem::errorText(attempt.unlisted);
    else if (attempt.accessDenied)
        reason = Texts::get(Texts::Id::AccessDenied);
    else if (attempt.notEmpty)
        reason = QObject::tr("It is not empty.", "it=folder");
    else if (attempt.error == EBUSY || (dir && attempt.error == 0))
        reason = dir ? QObject::tr("It may currently be in use.", "it=folder")
                     : QObject::tr("It may currently be in use.");
    else if (attempt.error != 0)
        // The system's own words: a read-only volume, an input or output error.
        reason = FileSystem::errorText(attempt.error);
    return reason.isEmpty() ? message : message + QLatin1Char(' ') + reason;
}

// A conflict answered with skip leaves the item out; the task counts it.
void markSkipped(AbstractTask* task, TransferInfo& info)
{
    info.skip = true;
    task->addSkippedItems(1);
}

// Replaces the existing item only by a source newer by more than 2000 ms.
void decideKeepNewer(AbstractTask* task, TransferInfo& info, const PathInfo& source, const PathInfo& existing)
{
    info.keepNewer = false;
    if (TimeUtils::timestampCompare(source, existing, 2000) > 0)
        info.overwrite = true;
    else
        markSkipped(task, info);
}

// "Keep newer" compares the times when the item is written: a local target
// is marked, and the job decides at the act. The archive jobs take their
// marks as planned, so there the times are compared now.
void applyKeepNewer(AbstractTask* task, TransferInfo& info)
{
    if (info.target.isArchived())
        decideKeepNewer(task, info, info.source, info.existingTarget);
    else
        info.keepNewer = true;
}

// Marks only this item; remembering the answer for later items is left to the caller. A solution
// outside the four cases sets no mark.
void applySolution(AbstractTask* task, TransferInfo& info, Solution::Flag solution)
{
    switch (solution) {
    case Solution::Skip:
        markSkipped(task, info);
        break;
    case Solution::KeepNewer:
        applyKeepNewer(task, info);
        break;
    case Solution::Overwrite:
        info.overwrite = true;
        break;
    case Solution::Rename:
        info.rename = true;
        break;
    default:
        break;
    }
}

}

// --- Failures and conflicts ---

void CoreTaskUtils::handleTaskFailed(AbstractTask* task, const Result& result)
{
    // A cancel came from the user, so there is nothing to tell them.
    if (result.isCanceledByUser())
        return;
    TaskFailedIssue issue;
    issue.message = result.errorMessage();
    task->resolveIssue(&issue);
}

// A real failure counts the items as failed, a cancel counts them as skipped, and a cancel that
// belongs to an abort of the whole task counts nothing. A message follows only for a real failure.
void CoreTaskUtils::handleItemsFailed(AbstractTask* task, const Result& result, qint64 items)
{
    if (!result.isCanceledByUser())
        task->addFailedItems(items);
    else if (!task->isAbortRequested())
        task->addSkippedItems(items);
    handleTaskFailed(task, result);
}

// Returns false when the issue was not resolved; the item's marks and the task's last solution
// then stay as they were. The dialog starts from the last answer given, so a run of similar
// conflicts begins with the same choice.
bool CoreTaskUtils::openSingleItemConflictDialog(AbstractTask* task, TransferInfo& info, bool allowApplyToAll,
                                                 bool changedSinceAnswer)
{
    SingleConflictIssue issue;
    issue.info = info;
    issue.allowApplyToAll = allowApplyToAll;
    issue.applyToAll = false;
    issue.changedSinceAnswer = changedSinceAnswer;
    issue.solution = task->lastSolution();
    if (!task->resolveIssue(&issue))
        return false;

    applySolution(task, info, issue.solution);
    task->setLastSolution(issue.solution);
    // Only now does the answer reach later items: handleSingleItemConflict() reads these flags
    // before it would ask.
    if (issue.applyToAll)
        task->addSolutionFlag(issue.solution);
    return true;
}

// Answers for all come first, in the order overwrite, skip, rename, keep newer, then marks the
// item already has, and only then a question. With both the overwrite and skip flags set, for
// example, the item is overwritten. False comes only from an unresolved question.
bool CoreTaskUtils::handleSingleItemConflict(AbstractTask* task, TransferInfo& info)
{
    const Solution::Flags flags = task->solutionFlags();
    if (flags.testFlag(Solution::Overwrite)) {
        info.overwrite = true;
        return true;
    }
    if (flags.testFlag(Solution::Skip)) {
        markSkipped(task, info);
        return true;
    }
    if (flags.testFlag(Solution::Rename)) {
        // No return is needed here: the check of the marks below finds `rename` set and ends
        // without a question.
        info.rename = true;
    } else if (flags.testFlag(Solution::KeepNewer)) {
        applyKeepNewer(task, info);
        return true;
    }
    if (info.overwrite || info.keepNewer || info.skip || info.rename)
        return true;
    return openSingleItemConflictDialog(task, info, true);
}

// Settles the whole list before anything is written. False means that the task is to stop, and
// items after that point are left unsettled.
bool CoreTaskUtils::handleAllIndividualConflicts(AbstractTask* task, TransferInfos& infos)
{
    for (TransferInfo& info : infos) {
        // Only a pair with a file on at least one side is a conflict here; a folder meeting a
        // folder passes without a question.
        if (!info.existingTarget.isNull()
            && (info.source.path.isFile() || info.existingTarget.path.isFile())) {
            if (!handleSingleItemConflict(task, info))
                return false;
        }
        // Planned with the multi-conflict answer; see applyKeepNewer().
        if (info.keepNewer && info.target.isArchived())
            decideKeepNewer(task, info, info.source, info.existingTarget);
        // A skipped item needs no new name, so the search for a free one is spared.
        if (info.rename && !info.skip && !cloneTarget(task, info))
            return false;
    }
    return true;
}

// Counts the item as failed, so a caller that then leaves it out must not count it as skipped too.
void CoreTaskUtils::tellNoFreeName(AbstractTask* task, const Path& target, const QString& why)
{
    TaskFailedIssue failed;
    failed.message = ClonedPaths::noFreeNameMessage(why);
    failed.detailLabel = Texts::get(Texts::Id::Target);
    failed.detailPath = target;
    task->tellFailure(failed);
    task->addFailedItems(1);
}

// Gives the item a free name beside its target. False means only that the task was aborted; when
// no name is found, the failure is told, the item is left out and the others go on.
bool CoreTaskUtils::cloneTarget(AbstractTask* task, TransferInfo& info)
{
    QString why;
    const Path cloned = ClonedPaths::getClonedPath(info.target, &why, [task] { return !task->isAbortRequested(); });
    if (task->isAbortRequested())
        return false;
    if (cloned.isNull()) {
        tellNoFreeName(task, info.target, why);
        // Set directly and not through markSkipped(), because tellNoFreeName() has already counted
        // the item as failed.
        info.skip = true;
        return !task->isAbortRequested();
    }
    info.target = cloned;
    // What was recorded described the item at the old name. Kept, it could make an answer about
    // that item seem to cover whatever turns up at the new one.
    info.existingTarget = PathInfo();
    info.existingStamp = FileSystem::Stamp();
    info.existingTree.clear();
    return true;
}

namespace {

// What is at the target now that no answer covers: one the plan listed
// as it is now is settled as any conflict, by the marks, the answers for all
// or a question. Anything else the user has not seen: the answers for all
// that leave it alone (skip, rename) still apply, the others do not, and
// the question is about this item alone; where an answer to replace was
// given, it says that the item is not what that answer was about.
bool settleUnanswered(AbstractTask* task, TransferInfo& info, const PathInfo& current,
                      const FileSystem::Stamp& now, bool treeChanged)
{
    // A null stamp means that no item was recorded there, so what is found now cannot count as
    // listed.
    const bool asListed = !treeChanged && !info.existingStamp.isNull() && now == info.existingStamp;
    const Solution::Flags flags = task->solutionFlags();
    // Must be read before the marks are cleared below, or the question could not say that an
    // earlier answer to replace no longer fits.
    const bool replaceAnswered = info.overwrite || info.keepNewer || flags.testFlag(Solution::Overwrite)
        || flags.testFlag(Solution::KeepNewer);
    // The old answer to replace ends here and the record moves to the item found now, so that a
    // new answer is tied to what the question shows.
    info.overwrite = false;
    info.keepNewer = false;
    info.existingTarget = current;
    info.existingStamp = now;
    info.existingTree.clear();
    if (asListed)
        return CoreTaskUtils::handleSingleItemConflict(task, info);
    if (flags.testFlag(Solution::Skip)) {
        markSkipped(task, info);
        return true;
    }
    if (flags.testFlag(Solution::Rename))
        info.rename = true;
    // With both marks to replace cleared, a rename mark leads the caller's next pass to
    // cloneTarget().
    if (info.skip || info.rename)
        return true;
    return CoreTaskUtils::openSingleItemConflictDialog(task, info, false, replaceAnswered);
}


}

// Each pass looks at the target afresh and either ends with a decision that fits what is there or
// changes the marks and goes round again. On true the caller must still check `skip`; otherwise
// the target is free or `overwrite` covers the item found. False means that a question was not
// resolved or the task was aborted.
bool CoreTaskUtils::settleTargetAtAct(AbstractTask* task, TransferInfo& info)
{
    for (;;) {
        if (info.skip)
            return true;
        FileSystem::Stamp now;
        const PathInfo current = FileSystem::getPathInfo(info.target, now);
        if (current.isNull()) {
            // Nothing to replace: the item goes to a free place, and what
            // comes there meanwhile is a conflict of its own.
            info.overwrite = false;
            info.keepNewer = false;
            info.existingTarget = PathInfo();
            info.existingStamp = FileSystem::Stamp();
            info.existingTree.clear();
            return true;
        }
        // Needs the recorded stamp to compare types: if a file was listed and a folder stands
        // there now, the times say nothing useful and the item is settled as one the user has not
        // seen.
        if (info.keepNewer && !info.existingStamp.isNull() && now.type == info.existingStamp.type) {
            // The same kind of item, maybe edited meanwhile: the times of
            // both as they are now decide.
            PathInfo source = info.source;
            // An archived source keeps the times from the plan, as does a local one that can no
            // longer be looked at.
            if (!source.path.isArchived()) {
                const PathInfo looked = FileSystem::getPathInfo(source.path);
                if (!looked.isNull())
                    source = looked;
            }
            info.existingTarget = current;
            info.existingStamp = now;
            // Clears `keepNewer` and leaves either `overwrite` or `skip`, so the choice is final
            // for this call.
            decideKeepNewer(task, info, source, current);
            // A folder replaced on this decision goes as it is now.
            if (info.overwrite && current.isRealDir())
                info.existingTree = FileSystem::treeStamp(info.target.toString());
            return true;
        }
        bool treeChanged = false;
        // The whole stamp must match, not just the type as for "keep newer": a file saved again
        // after the answer is a different item to the user.
        if (info.overwrite && !info.keepNewer && now == info.existingStamp) {
            // A folder's answer covers the tree below it as it stood: an item
            // saved deep inside, or edited in place, leaves the folder's own
            // stamp as it is.
            if (!current.isRealDir()
                || (!info.existingTree.isEmpty()
                    && FileSystem::treeStamp(info.target.toString()) == info.existingTree)) {
                info.existingTarget = current;
                return true;
            }
            // The folder's own stamp still matches, so without this settleUnanswered() would take
            // it as listed and an answer for all could replace the changed tree unasked.
            treeChanged = true;
        }
        if (info.rename && !info.overwrite && !info.keepNewer) {
            if (!cloneTarget(task, info))
                return false;
            // The new name is looked at too. If something has taken it meanwhile, `rename` is
            // still set and another name is sought.
            continue;
        }
        // An answer to replace a folder covers its tree as it stands when
        // the question is put.
        const QByteArray tree = current.isRealDir() ? FileSystem::treeStamp(info.target.toString()) : QByteArray();
        // The tree was stamped before this call, so a change made while the question is open shows
        // as a difference on the next pass.
        if (!settleUnanswered(task, info, current, now, treeChanged))
            return false;
        // settleUnanswered() emptied the recorded tree; without putting it back, the next pass
        // would find no match for a folder and ask again. After "keep newer" it is not needed, as
        // that branch stamps the tree itself.
        if (info.overwrite && !info.skip)
            info.existingTree = tree;
        // The answer holds for the item as it was shown: looked at again.
    }
}

// Tells that something of the replaced item remains, and counts one failed item. An empty
// `replacement.item` means that the old item is kept whole under its `aside` name; otherwise
// `item` names what could not be deleted and `aside` holds the rest.
void CoreTaskUtils::tellReplacementKept(AbstractTask* task, const Path& target,
                                        const FileSystem::Replacement& replacement)
{
    task->addFailedItems(1);
    TaskFailedIssue issue;
    const QString aside = FileNameCodec::displayText(replacement.aside.toNativePath());
    if (replacement.item.isEmpty()) {
        issue.message = QObject::tr("The item that was replaced changed meanwhile, and its name could not be given "
                                    "back. It is kept as \"%1\".")
                            .arg(aside);
    } else {
        issue.message = QObject::tr("The item that was replaced could not be deleted entirely: \"%1\" stays.")
                            .arg(FileNameCodec::displayText(Path::fromString(replacement.item).toNativePath()));
        if (replacement.error != 0)
            issue.message += QLatin1Char(' ') + FileSystem::errorText(replacement.error);
        issue.message += QLatin1Char(' ') + QObject::tr("What is left of it is kept as \"%1\".").arg(aside);
    }
    issue.detailLabel = Texts::get(Texts::Id::Target);
    issue.detailPath = target;
    task->tellFailure(issue);
}

// Gives only the reason, for the caller to add to its own message; empty when the replacement
// carries no error number and no unlisted folder.
QString CoreTaskUtils::replacementReason(const FileSystem::Replacement& replacement)
{
    if (replacement.outcome == FileSystem::Replacement::Outcome::Unlisted) {
        return QObject::tr("\"%1\" in it cannot be read, so what it holds, which would be deleted, is not known.")
            .arg(FileNameCodec::displayText(Path::fromString(replacement.item).toNativePath()));
    }
    return replacement.error != 0 ? FileSystem::errorText(replacement.error) : QString();
}

// The result is the reverse of what the name suggests: true means go on, false that the parent is
// not writable and the user has been told. A target without a parent or inside an archive passes,
// since a look at a local folder's permissions does not apply to it.
bool CoreTaskUtils::checkTargetLocationNotWritable(AbstractTask* task, const Path& target)
{
    const Path parent = target.parent();
    if (parent.isNull() || parent.isArchived())
        return true;
    if (FileSystem::isWritable(parent.toString()))
        return true;

    TaskFailedIssue issue;
    issue.message = Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ')
        + Texts::get(Texts::Id::TargetLocationNotWritable);
    issue.detailLabel = Texts::get(Texts::Id::TargetLocation);
    issue.detailPath = parent;
    task->resolveIssue(&issue);
    return false;
}

// Looks again as long as the user answers retry. A null result stands for both skipped and
// aborted, so a caller that must tell them apart has to ask the task.
PathInfo CoreTaskUtils::getItemPathInfo(AbstractTask* task, const Path& path, bool& skipAll)
{
    PathInfo info;
    // Writes into the outer `info`, so the result of the last look is what gets returned.
    const auto look = [&] {
        info = FileSystem::getPathInfo(path);
        return info.isNull() ? Try::Failed : Try::Done;
    };
    repeatStep(task, skipAll, look, [&path](JobIssue& issue) {
        issue.message = QObject::tr("Item does not exist.");
        issue.addDetail(QObject::tr("Item"), path);
    });
    return info;
}

// --- Failed steps ---

namespace {

using StepAnswer = CoreTaskUtils::StepAnswer;
using StepOutcome = CoreTaskUtils::StepOutcome;
using Try = CoreTaskUtils::Try;

// Once "skip all" is set, the step is skipped without even building the message. An unresolved
// question means abort, and any result other than retry means skip.
StepAnswer askOnce(const CoreTaskUtils::AskIssue& ask, bool skipAllSet, const std::function<void()>& setSkipAll,
                   const CoreTaskUtils::DescribeFailure& describe)
{
    if (!skipAllSet) {
        JobIssue issue;
        describe(issue);
        if (!ask(issue))
            return StepAnswer::Abort;
        if (issue.result == JobIssue::Retry)
            return StepAnswer::Retry;
        if (issue.result == JobIssue::SkipAll)
            setSkipAll();
    }
    return StepAnswer::Skip;
}

// The task counts a skipped step as one failed item.
StepAnswer askCounted(AbstractTask* task, bool skipAllSet, const std::function<void()>& setSkipAll,
                      const CoreTaskUtils::DescribeFailure& describe)
{
    // An abort is not counted, and neither is a retry, so a step that fails three times and is
    // then skipped adds one failed item, not three.
    const StepAnswer answer = askOnce(
        [task](JobIssue& issue) { return task->resolveIssue(&issue); }, skipAllSet, setSkipAll, describe);
    if (answer == StepAnswer::Skip)
        task->addFailedItems(1);
    return answer;
}

// Sets no limit on the tries; the loop ends by the attempt's own result or by the answer.
StepOutcome repeat(const CoreTaskUtils::StepAttempt& attempt, const std::function<StepAnswer()>& ask)
{
    for (;;) {
        switch (attempt()) {
        case Try::Done:
            return StepOutcome::Done;
        case Try::GiveUp:
            return StepOutcome::GaveUp;
        // Goes straight to the next try without a question, for an attempt that has itself changed
        // something and wants another go.
        case Try::Again:
            continue;
        case Try::Failed:
            break;
        }
        switch (ask()) {
        case StepAnswer::Retry:
            break;
        case StepAnswer::Skip:
            return StepOutcome::Skipped;
        case StepAnswer::Abort:
            return StepOutcome::Aborted;
        }
    }
}

}

// Keeps "skip all" as a flag on the task, so it also holds for later steps that test the same
// flag.
CoreTaskUtils::StepAnswer CoreTaskUtils::askFailedStep(AbstractJob* job, Solution::Flag skipAllFlag,
                                                       const DescribeFailure& describe)
{
    AbstractTask* task = job->task();
    return askCounted(
        task, job->testSolution(skipAllFlag), [task, skipAllFlag] { task->addSolutionFlag(skipAllFlag); }, describe);
}

// Keeps "skip all" in the caller's variable, so it reaches only as far as the caller passes that
// variable on.
CoreTaskUtils::StepAnswer CoreTaskUtils::askFailedStep(AbstractTask* task, bool& skipAll,
                                                       const DescribeFailure& describe)
{
    return askCounted(task, skipAll, [&skipAll] { skipAll = true; }, describe);
}

CoreTaskUtils::StepOutcome CoreTaskUtils::repeatStep(AbstractJob* job, Solution::Flag skipAllFlag,
                                                     const StepAttempt& attempt, const DescribeFailure& describe)
{
    return repeat(attempt, [&] { return askFailedStep(job, skipAllFlag, describe); });
}

CoreTaskUtils::StepOutcome CoreTaskUtils::repeatStep(AbstractTask* task, bool& skipAll, const StepAttempt& attempt,
                                                     const DescribeFailure& describe)
{
    return repeat(attempt, [&] { return askFailedStep(task, skipAll, describe); });
}

// Works without a task: the caller supplies the question, and a skipped step is not counted as
// failed here.
CoreTaskUtils::StepOutcome CoreTaskUtils::repeatStep(const AskIssue& ask, bool& skipAll, const StepAttempt& attempt,
                                                     const DescribeFailure& describe)
{
    return repeat(attempt, [&] { return askOnce(ask, skipAll, [&skipAll] { skipAll = true; }, describe); });
}

// --- Deleting ---

CoreTaskUtils::DeleteAttempt CoreTaskUtils::DeleteAttempt::of(bool gone, int error)
{
    DeleteAttempt attempt;
    attempt.gone = gone;
    // The error number is left out on success, as it means nothing then.
    if (gone)
        return attempt;
    attempt.error = error;
    // POSIX lets a system report a folder that still has content with either number.
    attempt.notEmpty = error == ENOTEMPTY || error == EEXIST;
    attempt.accessDenied = error == EACCES || error == EPERM;
    return attempt;
}

// True only when the item is gone. Skipped, aborted and deliberately kept items all give false, so
// a caller must not take false for an abort.
bool CoreTaskUtils::deleteAsking(AbstractJob* job, const Path& path, ItemKind kind,
                                 const std::function<DeleteAttempt()>& attempt)
{
    DeleteAttempt outcome;
    const auto deleteOnce = [&] {
        outcome = attempt();
        // An item kept on purpose is no failure: giving up ends the step with no question and no
        // failed item counted.
        if (outcome.kept)
            return Try::GiveUp;
        return outcome.gone ? Try::Done : Try::Failed;
    };
    // Reads the `outcome` that the latest try stored, so after a retry the message gives the
    // current reason and not the first one.
    const auto describe = [&](JobIssue& issue) {
        issue.message = deletionFailedMessage(kind, outcome);
        issue.addDetail(path);
    };
    return repeatStep(job, Solution::SkipDeleteErrors, deleteOnce, describe) == StepOutcome::Done;
}

bool CoreTaskUtils::deleteDir(AbstractJob* job, const Path& path)
{
    return deleteAsking(job, path, ItemKind::Dir, [&path] {
        int error = 0;
        const bool gone = FileSystem::removeDir(path, &error);
        return DeleteAttempt::of(gone, error);
    });
}

// Differs from deleteFile() only in the wording of a failure; both remove the entry by the same
// call.
bool CoreTaskUtils::deleteLink(AbstractJob* job, const Path& path)
{
    return deleteAsking(job, path, ItemKind::Link, [&path] {
        int error = 0;
        const bool gone = FileSystem::removeFile(path, &error);
        return DeleteAttempt::of(gone, error);
    });
}

bool CoreTaskUtils::deleteFile(AbstractJob* job, const Path& path)
{
    return deleteAsking(job, path, ItemKind::File, [&path] {
        int error = 0;
        const bool gone = FileSystem::removeFile(path, &error);
        return DeleteAttempt::of(gone, error);
    });
}

// The loop has no step of its own: deleteItem() takes `index` by reference and has to move it on.
// The path is therefore copied first, to name the right item afterwards. An item that stays is not
// broadcast as removed, and the loop still goes on to the next.
void CoreTaskUtils::deleteItems(AbstractJob* job, const Paths& paths, ProgressIncrementer& incrementer)
{
    int index = 0;
    while (index < paths.size()) {
        const Path item = paths.at(index);
        if (deleteItem(job, paths, index, incrementer))
            job->task()->broadcaster()->addRemovedPath(item);
        if (!job->handlePauseOrAbort())
            return;
    }
}

bool deleteItem(AbstractJob* job, const Paths& paths, int& index, ProgressIncrementer& incrementer)
{
    TreeDeleter deleter(job, paths);
    // Progress moves by one for each item reported done, whatever the callback's arguments say.
    // The incrementer is held by reference, which is enough because the deleter ends with this
    // call.
    deleter.setItemDone([&incrementer](int, int, bool) { incrementer.incrementProgress(); });
    return deleter.deleteItem(index);
}

}
