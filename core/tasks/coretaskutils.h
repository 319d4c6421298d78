#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferinfo.h"

#include <QtGlobal>

#include <functional>

namespace OB {

class AbstractJob;
class AbstractTask;
class ProgressIncrementer;
class Result;

// What tasks and jobs share: single-conflict answers, failure reports,
// vanished items, deleting what is overwritten and deleting with a question on
// every failure. Everything runs on the task's thread and asks the user only
// through AbstractTask::resolveIssue.
class CoreTaskUtils
{
public:
    CoreTaskUtils() = delete;

    // --- Weight coefficients of the archive jobs ---

    // How much of an archive's size belongs to the items removed or replaced.
    static constexpr double compressRatioEstimation() { return 2.0; }
    // Weight per source byte of compressing and of extracting.
    static constexpr double compressWeightCoefficient() { return 10.0; }
    static constexpr double extractWeightCoefficient() { return 2.0; }

    // --- Failures and conflicts ---

    // Shows the failure of an archiver call; nothing when the user cancelled.
    static void handleTaskFailed(AbstractTask* task, const Result& result);
    // The same for a step that leaves `items` undone, counted in the task's
    // information: as failed, or as skipped when the user declined a password.
    static void handleItemsFailed(AbstractTask* task, const Result& result, qint64 items);

    // Asks about one conflict and writes the answer into `info` as a skip,
    // overwrite, keep newer or rename mark (keep newer into a local target
    // waits for the act; into an archive it compares the times now);
    // remembers it as the task's last answer and, when applied to all, in
    // the task's flags. False when the task was aborted.
    // `changedSinceAnswer` asks again about an item that is not what an
    // answer to replace it was given on.
    static bool openSingleItemConflictDialog(AbstractTask* task, TransferInfo& info, bool allowApplyToAll,
                                             bool changedSinceAnswer = false);
    // An answer the task remembers applies without asking; a mark already set
    // counts as the answer; otherwise the user is asked with "Apply to all".
    static bool handleSingleItemConflict(AbstractTask* task, TransferInfo& info);
    // Settles every file conflict of a plan one by one and gives the entries
    // answered with rename a free cloned target.
    static bool handleAllIndividualConflicts(AbstractTask* task, TransferInfos& infos);
    // Gives `info` a free cloned name in the place of its target, with
    // nothing there to replace. Where none is found, the item is left out
    // (`skip`), counted as failed and the user told why. False when the task
    // was aborted.
    static bool cloneTarget(AbstractTask* task, TransferInfo& info);
    // Tells that no free name was found for the copy of `target`, `why` as
    // the search gave it, and counts the item as failed.
    static void tellNoFreeName(AbstractTask* task, const Path& target, const QString& why);

    // For a job, just before it replaces the local target of `info` on an
    // answer, and when it finds the target taken: an answer holds only for
    // the item the user was shown. An overwrite holds while the item has the
    // stamp it was given on, and a folder while nothing below it is new or
    // changed either; a keep newer while it is the same kind of item, by the
    // times of both as they are now. An item that changed, or that came
    // since the plan was made, is asked about again on its own, saying so,
    // and no answer for all that would replace it applies. After it, `skip`
    // leaves the item out; `overwrite` replaces `existingTarget`, as looked
    // at last (a folder as its tree is now); otherwise the target (a cloned
    // name after a rename) was free. False when the task was aborted.
    static bool settleTargetAtAct(AbstractTask* task, TransferInfo& info);

    // Tells where a replacement of `target` left the old item, and why
    // (FileSystem::Replacement::Outcome::Kept); the item counts as failed.
    static void tellReplacementKept(AbstractTask* task, const Path& target, const FileSystem::Replacement& replacement);
    // Why a replacement did not take place, as a sentence to follow a
    // message: a folder of the old item that cannot be read, or the system's
    // reason. Empty when none is known.
    static QString replacementReason(const FileSystem::Replacement& replacement);

    // True when the folder of `target` may be written or is not checked (none,
    // or inside an archive); false after telling the user it is not writable.
    static bool checkTargetLocationNotWritable(AbstractTask* task, const Path& target);

    // The item's info; when it is missing, asks with Retry, Skip, Skip all and
    // Cancel task. Null when it was skipped (silently once `skipAll` is set) or
    // the task was aborted.
    static PathInfo getItemPathInfo(AbstractTask* task, const Path& path, bool& skipAll);

    // --- Failed steps ---

    // How the caller goes on after a step failed.
    enum class StepAnswer { Retry, Skip, Abort };
    using DescribeFailure = std::function<void(JobIssue&)>;
    // Puts the question to the user; false when the work was cancelled.
    using AskIssue = std::function<bool(JobIssue&)>;

    // Asks about a failed step with Retry, Skip, Skip all and Cancel task;
    // `describe` fills in the question, only when one is asked. A "Skip all"
    // is kept in the task's answers as `skipAllFlag`, and from then on the step
    // is skipped without asking. A skipped step counts as one failed item; an
    // aborted one does not.
    static StepAnswer askFailedStep(AbstractJob* job, Solution::Flag skipAllFlag, const DescribeFailure& describe);
    // The same with the "Skip all" kept by the caller in `skipAll`.
    static StepAnswer askFailedStep(AbstractTask* task, bool& skipAll, const DescribeFailure& describe);

    // What one try at a step came to: done; failed, so that the user is asked
    // whether to try again; to be tried again at once (a conflict was
    // settled); or given up without a question (the try has said why).
    enum class Try { Done, Failed, Again, GiveUp };
    // Where a repeated step ended.
    enum class StepOutcome { Done, Skipped, GaveUp, Aborted };
    using StepAttempt = std::function<Try()>;

    // Repeats `attempt` while the user answers Retry to its failure, asked as
    // askFailedStep asks.
    static StepOutcome repeatStep(AbstractJob* job, Solution::Flag skipAllFlag, const StepAttempt& attempt,
                                  const DescribeFailure& describe);
    static StepOutcome repeatStep(AbstractTask* task, bool& skipAll, const StepAttempt& attempt,
                                  const DescribeFailure& describe);
    // The same for work that is no task: `ask` puts the question, and nothing
    // is counted.
    static StepOutcome repeatStep(const AskIssue& ask, bool& skipAll, const StepAttempt& attempt,
                                  const DescribeFailure& describe);

    // True when the item is gone (also when it was gone already). A failure is
    // asked about with Retry, Skip, Skip all and Cancel task, unless an earlier
    // Skip all of a deletion tells to give up silently.
    static bool deleteDir(AbstractJob* job, const Path& path);   // an empty folder
    static bool deleteLink(AbstractJob* job, const Path& path);  // the link itself
    static bool deleteFile(AbstractJob* job, const Path& path);

    // Deletes the trees of `paths`, listed in pre-order (every folder directly
    // followed by all items below it), with one progress step per item and the
    // deleted top items announced as removed. A folder is left in place when
    // anything below it stays. Nothing is ever deleted through a link: a link
    // is removed itself, also one that took a folder's place after the list
    // was made, and the items listed below such a place are left alone.
    static void deleteItems(AbstractJob* job, const Paths& paths, ProgressIncrementer& incrementer);

    // --- For deleting code of other jobs ---

    enum class ItemKind { File, Link, Dir };

    // One try at deleting an item.
    struct DeleteAttempt
    {
        bool gone = false;
        // A folder that stays because something is still in it.
        bool notEmpty = false;
        // The folder's content could not be listed, for the system's reason
        // of this error number: what is in it was never seen.
        int unlisted = 0;
        // Access to the item, or to the folder that holds it, is refused.
        bool accessDenied = false;
        // The system's error number of the failed try; 0 when none is known.
        int error = 0;
        // Another volume is mounted on the folder: its content is not the
        // folder's to delete.
        bool mountPoint = false;
        // The item is left as it is on purpose: nothing more is tried or
        // asked, whoever decided so has said why.
        bool kept = false;

        // A try that removed the item, or failed with the system's `error`.
        static DeleteAttempt of(bool gone, int error);
    };

    // Repeats `attempt` while the user answers Retry; the question names the
    // item as a file, link or folder. True when the item is gone; false at
    // once when an attempt keeps it.
    static bool deleteAsking(AbstractJob* job, const Path& path, ItemKind kind,
                             const std::function<DeleteAttempt()>& attempt);
};

// Deletes the item at `index` with the items listed below it, advances
// `index` past them and makes one progress step per item.
bool deleteItem(AbstractJob* job, const Paths& paths, int& index, ProgressIncrementer& incrementer);

}
