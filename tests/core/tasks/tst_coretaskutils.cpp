/*
 * Tests what CoreTaskUtils does on behalf of a task: failure reports, conflict questions, settling
 * a target at the act, looking up items and deleting them. Nearly all tests go through runJob,
 * which wraps one lambda in a scripted task, feeds scripted answers to its questions and returns
 * an Outcome to compare. Questions answered are counted as well as the results, so that a question
 * too many or too few shows up. Cases that need missing permissions run in a separate unprivileged
 * piece, which gets its paths as texts and returns a bit mask in which 0 means that all its checks
 * held. The files involved live in a temporary tree or on a small volume, and tree hashes or entry
 * names prove what was left untouched.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/result.h"
#include "core/paths/texts.h"
#include "core/services/broadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/progressincrementer.h"

#include "cpputils/qtut.h"

#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

// Lets a TransferInfo travel in a QVariant, which QTest::addColumn and QFETCH need for the "info"
// columns below.
Q_DECLARE_METATYPE(OB::TransferInfo)

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Script = std::function<void(IssueAnswerer&)>;
using Step = std::function<void(AbstractJob&)>;

using OB::Test::dirPath;
using OB::Test::filePath;

namespace {

// What a task run of one job left behind.
struct Outcome
{
    // Stays false unless the runner saw the task end; tests check it first, as the other fields
    // mean little for a run that did not finish.
    bool finished = false;
    // One entry per question raised, so its size is the number of times the user would have been
    // asked.
    QList<qint32> issues;
    // Complaints collected by the answerer, which the tests expect to be empty.
    QStringList failures;
    QStringList messages;   // of job and task-failed issues, in order
    // Everything announced through Broadcast::itemsRemoved, gathered over all emissions in the
    // order they arrived.
    Paths removed;
    // Progress read inside the job, right after the step returned, so it shows what the step
    // itself reached and not what the task does on finishing.
    qint64 currentWeight = 0;
};

// Records the message of every job or task-failed issue, then gives `answer`.
IssueAnswerer::Answer noting(QStringList& messages, const IssueAnswerer::Answer& answer)
{
    // The list is held by reference and must outlive the task run, while the wrapped answer is
    // copied because callers pass a temporary.
    return [&messages, answer](AbstractIssue* issue) {
        // The type tag decides which cast is valid; an issue of another type goes on to the
        // wrapped answer without leaving a message.
        if (issue->type == AbstractIssue::Job)
            messages.append(static_cast<JobIssue*>(issue)->message);
        else if (issue->type == AbstractIssue::TaskFailed)
            messages.append(static_cast<TaskFailedIssue*>(issue)->message);
        return answer(issue);
    };
}

// Runs `step` as the only job of a task whose questions `script` answers.
Outcome runJob(const Step& step, const Script& script = {})
{
    // Declared before the runner, so it is destroyed after it and is still there for whatever the
    // task emits until then.
    Broadcast broadcast;
    Outcome outcome;
    // The signal may come several times in a run, hence append rather than assignment.
    QObject::connect(&broadcast, &Broadcast::itemsRemoved, &broadcast,
                     [&outcome](const Paths& paths) { outcome.removed.append(paths); });
    auto* task = new ScriptedTask(&broadcast);
    // The lambda holds step and outcome by reference. Both belong to this call or its caller,
    // which is why the run is waited for before the function returns.
    task->addStep([&](ScriptedJob& job) {
        step(job);
        outcome.currentWeight = job.task()->currentWeight();
    });
    TaskRunner runner(task);
    // A default-constructed Script converts to false and must not be called, since an empty
    // std::function throws. Tests that expect no question leave it out.
    if (script)
        script(runner.answerer());
    // The answers have to be in place before the start, because the first question can come as
    // soon as the job runs.
    runner.start();
    outcome.finished = runner.waitForFinished();
    // Read after the wait, when the job has raised all its questions.
    outcome.issues = runner.answerer().raisedTypes();
    outcome.failures = runner.answerer().failures();
    return outcome;
}

// Sets `bit` in `code` unless `ok`; a child reports its findings this way.
void check(int& code, int bit, bool ok)
{
    // Bits add up, so one number names every failed check: if checks 0 and 3 fail, the code is 1 |
    // 8 = 9. The pieces below use bits 0 to 5, at most 63 in sum, and give each check its own bit.
    if (!ok)
        code |= 1 << bit;
}

QStringList asStringTexts(const Paths& paths)
{
    // An unprivileged piece takes its arguments as strings; pathsOf turns these texts back into
    // paths on the other side, in the same order.
    QStringList result;
    for (const Path& path : paths)
        result << path.asString();
    return result;
}

Paths pathsOf(const QStringList& texts)
{
    // The order of the texts is kept, which matters because deleteItems expects a folder ahead of
    // what lies below it.
    Paths result;
    for (const QString& text : texts)
        result << Path(text);
    return result;
}

// Deletes the items given (folders first, then what lies below them) as
// deleteItems does.
Outcome deleteAll(const Paths& paths, const Script& script)
{
    return runJob(
        [&](AbstractJob& job) {
            // A range of 1000 spread over 1000 steps makes each step worth one unit, so
            // currentWeight can be read as the number of items stepped over: four items leave it
            // at 4.
            ProgressIncrementer incrementer(job.task(), WeightRange(0, 1000), 1000);
            CoreTaskUtils::deleteItems(&job, paths, incrementer);
        },
        script);
}

}

// Asks for a target in a folder this process may not write to and checks the resulting question:
// it is raised, its text and detail fit, and the call returns false.
OB_UNPRIVILEGED_PIECE(targetNotWritable, args)
{
    const Path target = filePath(args.at(0));
    int c = 0;
    // Starts as true, the opposite of what is expected, so that a step that never ran fails check
    // 1.
    bool result = true;
    std::optional<TaskFailedIssue> seen;
    const Outcome outcome = runJob(
        [&](AbstractJob& job) { result = CoreTaskUtils::checkTargetLocationNotWritable(job.task(), target); },
        [&](IssueAnswerer& answerer) {
            answerer.expect(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
                // Copied out of the handler, because the checks look at it after the task is over
                // and the pointer need not be valid then.
                seen.emplace(*static_cast<TaskFailedIssue*>(issue));
                return Reply::Answered;
            });
        });
    check(c, 0, outcome.finished && outcome.failures.isEmpty());
    check(c, 1, !result);
    // Checked ahead of bits 2 to 4, which read the stored issue; without the early return an empty
    // optional would be dereferenced.
    check(c, 5, seen.has_value());
    if (!seen)
        return c;
    check(c, 2, seen->message == QStringLiteral("Operation failed. Target location is not writable."));
    check(c, 3, seen->detailLabel == QStringLiteral("Target location"));
    // The question names the folder and not the item: for a target locked/x the detail is locked.
    check(c, 4, seen->detailPath == target.parent());
    return c;
}

// Deletes the file (or, with "link", the link) given three times.
OB_UNPRIVILEGED_PIECE(deleteFileAsked, args)
{
    // The first argument is the item, the second says whether deleteLink or deleteFile is tried on
    // it.
    const Path item = filePath(args.at(0));
    const bool link = args.at(1) == QLatin1String("link");
    int c = 0;
    QList<bool> results;
    QStringList messages;
    const Outcome outcome = runJob(
        [&](AbstractJob& job) {
            // Two calls use up three answers: the first call is told Retry, fails again and is
            // told Skip; the second call is told Skip at once. Both return false.
            for (int i = 0; i < 2; ++i)
                results << (link ? CoreTaskUtils::deleteLink(&job, item) : CoreTaskUtils::deleteFile(&job, item));
            // Remembered: the second one gives up silently.
            job.task()->addSolutionFlag(Solution::SkipDeleteErrors);
            // This call must add no question, so the total stays at the three scripted ones, and
            // it still returns false because the item is not gone.
            results << (link ? CoreTaskUtils::deleteLink(&job, item) : CoreTaskUtils::deleteFile(&job, item));
        },
        [&](IssueAnswerer& answerer) {
            answerer.expect(AbstractIssue::Job, noting(messages, Answers::job(JobIssue::Retry)));
            answerer.expect(AbstractIssue::Job, noting(messages, Answers::job(JobIssue::Skip)));
            answerer.expect(AbstractIssue::Job, noting(messages, Answers::job(JobIssue::Skip)));
        });
    check(c, 0, outcome.finished && outcome.failures.isEmpty());
    // Three separate entries, one per call; Retry does not add one, as it is handled inside the
    // call.
    check(c, 1, results == QList<bool>{false, false, false});
    check(c, 2, outcome.issues.size() == 3);
    // Refused by the folder's permissions, and said so.
    const QString denied = QLatin1Char(' ') + Texts::get(Texts::Id::AccessDenied);
    // The first message is enough to compare: the sentence depends on the kind of item, the reason
    // after it is the same for both.
    check(c, 3, messages.value(0) == (link ? QStringLiteral("The link cannot be deleted.") + denied
                                           : QStringLiteral("The file cannot be deleted.") + denied));
    return c;
}

// Four items of which one file cannot go: skipped once.
OB_UNPRIVILEGED_PIECE(deleteItemsSkipOne, args)
{
    int c = 0;
    QStringList messages;
    const Outcome outcome = deleteAll(pathsOf(args), [&](IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::Job, noting(messages, Answers::job(JobIssue::Skip)));
    });
    // The paths arrive as a folder, a file in it, a subfolder, and the file in that subfolder
    // which cannot go.
    check(c, 0, outcome.finished && outcome.failures.isEmpty());
    check(c, 1, outcome.issues.size() == 1);
    check(c, 2, messages.value(0) == QStringLiteral("The file cannot be deleted. ") + Texts::get(Texts::Id::AccessDenied));
    // The file that did go lies below a listed folder and is not announced by itself, and that
    // folder stays because of the file that could not go. So nothing is announced at all.
    check(c, 3, outcome.removed.isEmpty());
    // The skipped file and the two folders left standing count as steps too; otherwise progress
    // would stop short of the end.
    check(c, 4, outcome.currentWeight == 4);
    return c;
}

// Four items that cannot go: Skip all at the first.
OB_UNPRIVILEGED_PIECE(deleteItemsSkipAll, args)
{
    // A single answer is scripted, so the remaining items have to be passed over on the strength
    // of Skip all.
    int c = 0;
    const Outcome outcome = deleteAll(pathsOf(args), [&](IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::Job, Answers::job(JobIssue::SkipAll));
    });
    check(c, 0, outcome.finished && outcome.failures.isEmpty());
    check(c, 1, outcome.issues.size() == 1);
    // Nothing was deleted, yet all four items made their step.
    check(c, 2, outcome.currentWeight == 4);
    return c;
}

// Aborts at the first question. The return value is a plain 0 or 1; what is left on disk is
// checked by the calling test. Exactly one issue means that no further item was asked about after
// the abort.
OB_UNPRIVILEGED_PIECE(deleteItemsAbort, args)
{
    const Outcome outcome = deleteAll(pathsOf(args), [](IssueAnswerer& answerer) {
        answerer.expect(AbstractIssue::Job, Answers::abort());
    });
    return outcome.finished && outcome.issues.size() == 1 ? 0 : 1;
}

namespace {

// A file onto a file in an archive: the archive jobs act on the plan as it
// stands, so "keep newer" compares the times when it is answered.
TransferInfo conflict(qint64 sourceTime, qint64 targetTime, qint64 sourceSize = 10, qint64 targetSize = 10)
{
    // Times are in seconds: conflict(103, 100) is a source 3 s newer than its target. Both sides
    // have 10 bytes unless told otherwise, since the size decides whether the time tolerance
    // applies. The mode 0100644 is a regular file with permissions rw-r--r--.
    TransferInfo info;
    info.source = PathInfo(filePath(QStringLiteral("/src/a.txt")), sourceSize, sourceTime, 0100644);
    info.target = Path::archiveRoot(filePath(QStringLiteral("/dst/a.7z"))).child(RelativePath(QStringLiteral("a.txt")));
    // Built on info.target, so that the existing item and the planned target name the same path.
    info.existingTarget = PathInfo(info.target, targetSize, targetTime, 0100644);
    return info;
}

// The same onto a local file, where "keep newer" waits for the act.
TransferInfo localConflict(qint64 sourceTime, qint64 targetTime)
{
    // Starts from the archive conflict and swaps the target. The existing target must be rebuilt
    // after that, or it would still describe the item in the archive.
    TransferInfo info = conflict(sourceTime, targetTime);
    info.target = filePath(QStringLiteral("/dst/a.txt"));
    info.existingTarget = PathInfo(info.target, 10, targetTime, 0100644);
    return info;
}

// The answers for all that `flags` holds, as the task remembers them.
void addSolutionFlags(AbstractTask* task, quint32 flags)
{
    // Walks all 32 bits; after the highest one the unsigned shift yields 0 and ends the loop.
    // Flags of 5, for example, lead to two calls, with 1 and with 4.
    for (quint32 bit = 1; bit != 0; bit <<= 1) {
        if (flags & bit)
            task->addSolutionFlag(Solution::Flag(bit));
    }
}

// Turns the four marks into one text in a fixed order, empty when nothing is decided. Comparing
// the whole text also catches a mark too many: skip and rename together read "skip,rename".
QString marks(const TransferInfo& info)
{
    QStringList list;
    if (info.skip)
        list << QStringLiteral("skip");
    if (info.overwrite)
        list << QStringLiteral("overwrite");
    if (info.keepNewer)
        list << QStringLiteral("keep newer");
    if (info.rename)
        list << QStringLiteral("rename");
    return list.join(QLatin1Char(','));
}

}

// The slots named *_data fill a table and the slot of the same name runs once per row. Each slot
// builds its own tree and task, so no test depends on what another left behind.
class TestCoreTaskUtils : public QObject
{
    Q_OBJECT

private slots:
    void taskFailed_data()
    {
        // The code travels as an int and is cast back in the test, so the enum needs no
        // registration as a metatype.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("asked");
        // A cancel is the user's own doing, so it ends the task without a question; the two
        // archiver failures are reported.
        QTest::newRow("cancelled by the user") << int(Result::CanceledByUser) << false;
        QTest::newRow("archiver failed") << int(Result::ArchiverFailed) << true;
        QTest::newRow("archiver did not start") << int(Result::ArchiverFailedToStart) << true;
    }

    // Feeds a Result to handleTaskFailed and looks at the question it raises, if there is one.
    void taskFailed()
    {
        QFETCH(int, code);
        QFETCH(bool, asked);
        const Result result(Result::Code(code), QStringLiteral("detail text"));
        std::optional<TaskFailedIssue> seen;
        const Outcome outcome = runJob([&](AbstractJob& job) { CoreTaskUtils::handleTaskFailed(job.task(), result); },
                                       [&](IssueAnswerer& answerer) {
                                           // Answers however many questions come, which leaves it
                                           // to the count below to tell one from none.
                                           answerer.answerAlways(AbstractIssue::TaskFailed, [&](AbstractIssue* issue) {
                                               seen.emplace(*static_cast<TaskFailedIssue*>(issue));
                                               return Reply::Answered;
                                           });
                                       });
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.issues.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(seen);
            QCOMPARE(seen->message, result.errorMessage());
            // A plain failure carries its text in the message alone; the detail label and path are
            // for failures tied to a place, such as a target that is not writable.
            QVERIFY(seen->detailLabel.isEmpty());
            QVERIFY(seen->detailPath.isNull());
        }
    }

    // The answer of a single-conflict question, applied to the transfer.
    void singleConflictAnswer_data()
    {
        QTest::addColumn<quint32>("answer");
        QTest::addColumn<bool>("applyToAll");
        QTest::addColumn<TransferInfo>("info");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<quint32>("flags");

        // The value streamed into a row must have exactly the type of its column. A bare 0 would
        // be an int and not match the quint32 column.
        const quint32 none = 0;
        QTest::newRow("overwrite") << quint32(Solution::Overwrite) << false << conflict(100, 100) << "overwrite" << none;
        QTest::newRow("skip") << quint32(Solution::Skip) << false << conflict(100, 100) << "skip" << none;
        QTest::newRow("rename") << quint32(Solution::Rename) << false << conflict(100, 100) << "rename" << none;
        // 103 - 100 = 3 s, more than the 2 s tolerance, so the source counts as newer.
        QTest::newRow("keep newer, 3 s newer") << quint32(Solution::KeepNewer) << false << conflict(103, 100)
                                               << "overwrite" << none;
        // The bound belongs to the tolerance: exactly 2 s still counts as equal, and an equal
        // target is kept.
        QTest::newRow("keep newer, 2 s newer") << quint32(Solution::KeepNewer) << false << conflict(102, 100)
                                               << "skip" << none;
        QTest::newRow("keep newer, 1 s newer") << quint32(Solution::KeepNewer) << false << conflict(101, 100)
                                               << "skip" << none;
        // The tolerance is for copies of one file: other sizes compare exactly.
        QTest::newRow("keep newer, 1 s newer, other size")
            << quint32(Solution::KeepNewer) << false << conflict(101, 100, 10, 20) << "overwrite" << none;
        QTest::newRow("keep newer, older") << quint32(Solution::KeepNewer) << false << conflict(50, 100) << "skip"
                                           << none;
        // A flag that is no answer to a conflict sets no mark; the call still returns true and the
        // flag is still kept as the last answer.
        QTest::newRow("unknown answer") << quint32(Solution::SkipCopyErrors) << false << conflict(100, 100) << ""
                                        << none;
        // The answer enters the task's flags when it is given for all, and not otherwise: compare
        // the plain "skip" row, which leaves them empty.
        QTest::newRow("skip for all") << quint32(Solution::Skip) << true << conflict(100, 100) << "skip"
                                      << quint32(Solution::Skip);
        // This item is settled as overwrite, but what is remembered is Keep newer, so that later
        // items are compared by their own times.
        QTest::newRow("keep newer for all") << quint32(Solution::KeepNewer) << true << conflict(103, 100)
                                            << "overwrite" << quint32(Solution::KeepNewer);
        // The times would already allow a decision, 3 s apart, but for a local target the mark
        // stays "keep newer" and the comparison is left to settleTargetAtAct.
        QTest::newRow("keep newer, into a local folder") << quint32(Solution::KeepNewer) << false
                                                         << localConflict(103, 100) << "keep newer" << none;
    }

    // Checks one question from both ends: what it shows before the answer, and what the answer
    // changes in the transfer and in the task.
    void singleConflictAnswer()
    {
        QFETCH(quint32, answer);
        QFETCH(bool, applyToAll);
        QFETCH(TransferInfo, info);
        QFETCH(QString, marks);
        QFETCH(quint32, flags);

        std::optional<SingleConflictIssue> seen;
        Solution::Flag lastAfter = Solution::Overwrite;
        Solution::Flags flagsAfter;
        bool result = false;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                // Seeded so that the question has a known last answer to propose; seen->solution
                // must come back as Rename.
                job.task()->setLastSolution(Solution::Rename);
                result = CoreTaskUtils::openSingleItemConflictDialog(job.task(), info, true);
                lastAfter = job.task()->lastSolution();
                flagsAfter = job.task()->solutionFlags();
            },
            [&](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                    seen.emplace(*static_cast<SingleConflictIssue*>(issue));
                    // The stored copy is taken before the answer is applied, so it shows the
                    // question as it was put.
                    return Answers::singleConflict(Solution::Flag(answer), applyToAll)(issue);
                });
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QVERIFY(result);
        // The question shows the conflict and proposes the last answer.
        QVERIFY(seen);
        QCOMPARE(seen->info.target, info.target);
        QCOMPARE(seen->solution, Solution::Rename);
        QVERIFY(seen->allowApplyToAll);
        QVERIFY(!seen->applyToAll);
        // The fetched variable marks hides the function of that name, hence the global scope in
        // front.
        QCOMPARE(::marks(info), marks);
        // The last answer is updated for single answers as well, whereas the flags change with
        // "Apply to all" alone.
        QCOMPARE(quint32(lastAfter), answer);
        QCOMPARE(quint32(flagsAfter.toInt()), flags);
    }

    // An abort in the question makes the call return false and leaves the transfer without a mark,
    // so that a caller can't take it for an answer.
    void singleConflictCancelled()
    {
        TransferInfo info = conflict(100, 100);
        bool result = true;
        // Set after the call, it proves that the call came back to the step rather than leaving it
        // some other way.
        bool ran = false;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                result = CoreTaskUtils::openSingleItemConflictDialog(job.task(), info, false);
                ran = true;
            },
            [](IssueAnswerer& answerer) { answerer.expect(AbstractIssue::SingleConflict, Answers::abort()); });
        QVERIFY(outcome.finished);
        QVERIFY(ran);
        QVERIFY(!result);
        QCOMPARE(marks(info), QString());
    }

    // Remembered answers apply in the order overwrite, skip, rename, keep
    // newer; a mark already set counts as answered; else the user is asked.
    void singleConflictHandling_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<TransferInfo>("info");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<bool>("asked");

        // Two flags at once show the order: the first that applies wins and the other has no
        // effect.
        QTest::newRow("overwrite before skip") << quint32(Solution::Overwrite | Solution::Skip) << conflict(100, 100)
                                               << "overwrite" << false;
        QTest::newRow("skip before rename") << quint32(Solution::Skip | Solution::Rename) << conflict(100, 100) << "skip"
                                            << false;
        // The times are 3 s apart, so Keep newer would have given "overwrite"; reading "rename"
        // shows that it was not consulted.
        QTest::newRow("rename before keep newer")
            << quint32(Solution::Rename | Solution::KeepNewer) << conflict(103, 100) << "rename" << false;
        QTest::newRow("keep newer, 3 s newer") << quint32(Solution::KeepNewer) << conflict(103, 100) << "overwrite"
                                               << false;
        // 1 s is within the tolerance, so the remembered answer keeps the target, just as the same
        // answer given in person does.
        QTest::newRow("keep newer, 1 s newer") << quint32(Solution::KeepNewer) << conflict(101, 100) << "skip" << false;
        QTest::newRow("keep newer, 2 s older") << quint32(Solution::KeepNewer) << conflict(98, 100) << "skip" << false;
        QTest::newRow("keep newer, into a local folder")
            << quint32(Solution::KeepNewer) << localConflict(103, 100) << "keep newer" << false;
        // Has a mark but no flags are set, so the mark alone must keep the question away.
        TransferInfo marked = conflict(100, 100);
        marked.overwrite = true;
        QTest::newRow("already marked") << quint32(0) << marked << "overwrite" << false;
        // Flags that concern errors share the same set with the conflict answers and must not be
        // taken for one.
        QTest::newRow("error flags only") << quint32(Solution::SkipDeleteErrors | Solution::SkipCopyErrors)
                                          << conflict(100, 100) << "skip" << true;
        QTest::newRow("nothing remembered") << quint32(0) << conflict(100, 100) << "skip" << true;
    }

    // Runs the conflict through the remembered answers first. The script says Skip to whatever is
    // asked, so "skip" in the asked rows comes from the script and in the others from the flags.
    void singleConflictHandling()
    {
        QFETCH(quint32, flags);
        QFETCH(TransferInfo, info);
        QFETCH(QString, marks);
        QFETCH(bool, asked);

        // Stays false when no question comes, so comparing it with asked covers both cases: no
        // question, or one that offers "Apply to all".
        bool allowApplyToAll = false;
        bool result = false;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                addSolutionFlags(job.task(), flags);
                result = CoreTaskUtils::handleSingleItemConflict(job.task(), info);
            },
            [&](IssueAnswerer& answerer) {
                answerer.answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                    allowApplyToAll = static_cast<SingleConflictIssue*>(issue)->allowApplyToAll;
                    return Answers::singleConflict(Solution::Skip)(issue);
                });
            });
        QVERIFY(outcome.finished);
        QVERIFY(result);
        QCOMPARE(outcome.issues.size(), asked ? 1 : 0);
        QCOMPARE(allowApplyToAll, asked);
        QCOMPARE(::marks(info), marks);
    }

    // "Keep newer" for all: later conflicts follow the 2000 ms rule unasked.
    void rememberedAnswerSilencesLaterConflicts()
    {
        // The first conflict is asked and, with equal times, skipped. The second is 3 s newer and
        // overwritten, the third 1 s newer and within the tolerance, so skipped.
        TransferInfos infos{conflict(100, 100), conflict(103, 100), conflict(101, 100)};
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                // Taken by reference, so that the marks land in the list checked below.
                for (TransferInfo& info : infos)
                    QVERIFY(CoreTaskUtils::handleSingleItemConflict(job.task(), info));
            },
            [](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::KeepNewer, true));
            });
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.issues.size(), 1);
        QCOMPARE(marks(infos.at(0)), QStringLiteral("skip"));
        QCOMPARE(marks(infos.at(1)), QStringLiteral("overwrite"));
        QCOMPARE(marks(infos.at(2)), QStringLiteral("skip"));
    }

    // At the act an answer holds only for the item it was given on; what
    // the plan did not list as it is now is asked about on its own, and only
    // the answers for all that leave it alone apply to it.
    void settleAtTheAct_data()
    {
        // Columns work together: flags are the answers for all, mark is the answer on this item,
        // listed and change say how far the plan's view of the target still holds. From these
        // follow the final marks, the question and whether the target gets a new name.
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("mark");     // the answer of the plan
        QTest::addColumn<bool>("listed");      // the plan looked at the target
        QTest::addColumn<QString>("change");   // since the plan looked
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("asked");    // kind of the item shown, '*' with "Apply to all"
        QTest::addColumn<bool>("renamed");

        const quint32 none = 0;
        QTest::newRow("overwrite, unchanged") << none << "overwrite" << true << "" << "overwrite" << "" << false;
        // The answer was given on other content, so it lapses. The question is for this item
        // alone, hence "f" with no asterisk, and the script's Skip replaces the old mark.
        QTest::newRow("overwrite, edited") << none << "overwrite" << true << "edited" << "skip" << "f" << false;
        QTest::newRow("overwrite, now a folder") << none << "overwrite" << true << "to a folder" << "skip" << "d"
                                                 << false;
        // With the target gone there is no conflict left: the mark is dropped and nobody is asked.
        QTest::newRow("overwrite, removed") << none << "overwrite" << true << "removed" << "" << "" << false;
        QTest::newRow("overwrite, given on nothing seen") << none << "overwrite" << false << "" << "skip" << "f"
                                                          << false;
        // Here the postponed comparison is made: the source is an hour newer, so the mark turns
        // into overwrite.
        QTest::newRow("keep newer, unchanged") << none << "keep newer" << true << "" << "overwrite" << "" << false;
        // Keep newer survives an edit without a question, because it compares with the target as
        // it is now; the edited file is the newer one and stays.
        QTest::newRow("keep newer, edited, now newer") << none << "keep newer" << true << "edited" << "skip" << ""
                                                       << false;
        QTest::newRow("keep newer, now a folder") << none << "keep newer" << true << "to a folder" << "skip" << "d"
                                                  << false;
        // A rename has to find a free name at the act, so the target path changes while the mark
        // remains.
        QTest::newRow("rename, taken") << none << "rename" << true << "" << "rename" << "" << true;
        // An ordinary conflict on an item the plan knew, so the question may offer "Apply to all".
        QTest::newRow("met, listed") << none << "" << true << "" << "skip" << "f*" << false;
        QTest::newRow("met, listed, overwrite for all")
            << quint32(Solution::Overwrite) << "" << true << "" << "overwrite" << "" << false;
        QTest::newRow("met, edited, overwrite for all")
            << quint32(Solution::Overwrite) << "" << true << "edited" << "skip" << "f" << false;
        // An overwrite for all does not reach an item the plan never saw; the same goes for keep
        // newer, which could end in overwriting. Skip and rename for all do apply, as both leave
        // the existing item alone.
        QTest::newRow("met, not listed, overwrite for all")
            << quint32(Solution::Overwrite) << "" << false << "" << "skip" << "f" << false;
        QTest::newRow("met, not listed, keep newer for all")
            << quint32(Solution::KeepNewer) << "" << false << "" << "skip" << "f" << false;
        QTest::newRow("met, not listed, skip for all")
            << quint32(Solution::Skip) << "" << false << "" << "skip" << "" << false;
        QTest::newRow("met, not listed, rename for all")
            << quint32(Solution::Rename) << "" << false << "" << "rename" << "" << true;
    }

    // Rebuilds the time between plan and act: look at the target, set the answer, change the
    // target, then let settleTargetAtAct decide.
    void settleAtTheAct()
    {
        QFETCH(quint32, flags);
        QFETCH(QString, mark);
        QFETCH(bool, listed);
        QFETCH(QString, change);
        QFETCH(QString, marks);
        QFETCH(QString, asked);
        QFETCH(bool, renamed);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old"));
        // The source is 3600 s newer than the target, far beyond the 2 s tolerance.
        QVERIFY(tree.setTime(QStringLiteral("src/a.txt"), 1600003600));
        QVERIFY(tree.setTime(QStringLiteral("dst/a.txt"), 1600000000));
        TransferInfo info;
        info.source = FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("src/a.txt"))));
        info.target = filePath(tree.path(QStringLiteral("dst/a.txt")));
        // The info and the stamp are filled in by one look and are what the target is held against
        // later. In rows that are not listed both stay as constructed.
        if (listed)
            info.existingTarget = FileSystem::getPathInfo(info.target, info.existingStamp);
        info.overwrite = mark == QLatin1String("overwrite");
        info.keepNewer = mark == QLatin1String("keep newer");
        info.rename = mark == QLatin1String("rename");
        // Must come after the look above, or the plan would already know the changed target.
        if (change == QLatin1String("edited")) {
            QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old, edited"));
        } else if (change == QLatin1String("to a folder")) {
            // The file has to go first, since a folder of the same name takes its place.
            QVERIFY(QFile::remove(info.target.toString()));
            QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt/inner"), "kept"));
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(info.target.toString()));
        }
        // Taken after the change and before the run, so that any difference at the end is due to
        // the settling itself.
        const QByteArray before = TempTree::treeHash(tree.path(QStringLiteral("dst")));
        const Path planned = info.target;

        QString shown;
        bool result = false;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                addSolutionFlags(job.task(), flags);
                result = CoreTaskUtils::settleTargetAtAct(job.task(), info);
            },
            [&](IssueAnswerer& answerer) {
                answerer.answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                    auto* conflict = static_cast<SingleConflictIssue*>(issue);
                    const PathInfo& existing = conflict->info.existingTarget;
                    // One letter is added per question, so a second question would show as a
                    // longer text and fail the comparison.
                    shown += existing.isRealDir() ? QLatin1Char('d') : QLatin1Char('f');
                    if (conflict->allowApplyToAll)
                        shown += QLatin1Char('*');
                    return Answers::singleConflict(Solution::Skip)(issue);
                });
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QVERIFY(result);
        QCOMPARE(shown, asked);
        QCOMPARE(::marks(info), marks);
        // A new target path is the sign of a rename; in the other rows the path must stay as
        // planned.
        QCOMPARE(info.target != planned, renamed);
        // Only the act changes anything.
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("dst"))), before);
    }

    // Only file conflicts are asked; answered renames get a free cloned target.
    void allIndividualConflicts()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old"));
        QVERIFY(tree.makeDir(QStringLiteral("dst/d")));
        // Four transfers, of which the first and the last are conflicts to ask about.
        TransferInfos infos(4);
        infos[0].source = PathInfo(filePath(tree.path(QStringLiteral("src/a.txt"))), 3, 100, 0100644);
        infos[0].target = filePath(tree.path(QStringLiteral("dst/a.txt")));
        infos[0].existingTarget = FileSystem::getPathInfo(infos[0].target);
        // A folder onto a folder is merged, not asked here.
        infos[1].source = PathInfo(dirPath(tree.path(QStringLiteral("src/d"))), 0, 100, 040755);
        infos[1].target = dirPath(tree.path(QStringLiteral("dst/d")));
        infos[1].existingTarget = FileSystem::getPathInfo(infos[1].target);
        // No conflict.
        infos[2].source = PathInfo(filePath(tree.path(QStringLiteral("src/b.txt"))), 3, 100, 0100644);
        infos[2].target = filePath(tree.path(QStringLiteral("dst/b.txt")));
        // A file onto a folder is asked.
        infos[3].source = PathInfo(filePath(tree.path(QStringLiteral("src/d2"))), 3, 100, 0100644);
        infos[3].target = dirPath(tree.path(QStringLiteral("dst/d")));
        // The same existing folder as for the second transfer; the source is what makes the
        // difference, here a file and there a folder.
        infos[3].existingTarget = infos[1].existingTarget;
        // Without these two the list would hold no conflict and the test would prove nothing.
        QVERIFY(!infos[0].existingTarget.isNull() && !infos[1].existingTarget.isNull());

        const TransferInfos before = infos;
        bool result = false;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) { result = CoreTaskUtils::handleAllIndividualConflicts(job.task(), infos); },
            [](IssueAnswerer& answerer) {
                // Answers are used in the order of the list: Rename goes to the first transfer,
                // Skip to the fourth.
                answerer.expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Rename));
                answerer.expect(AbstractIssue::SingleConflict, Answers::singleConflict(Solution::Skip));
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QCOMPARE(outcome.issues.size(), 2);
        QVERIFY(result);

        QVERIFY(infos[0].rename);
        // The new name is free, so the transfer no longer has an existing target; left in place,
        // it would still look like a conflict.
        QVERIFY(infos[0].existingTarget.isNull());
        // The renamed item stays in the folder the user chose, under a name not yet taken.
        QCOMPARE(infos[0].target.parent(), before[0].target.parent());
        QVERIFY(infos[0].target != before[0].target);
        QVERIFY(!FileSystem::exists(infos[0].target.toString()));
        QCOMPARE(marks(infos[1]), QString());
        QCOMPARE(infos[1].existingTarget, before[1].existingTarget);
        QCOMPARE(marks(infos[2]), QString());
        QCOMPARE(marks(infos[3]), QStringLiteral("skip"));
    }

    // Two conflicts and an abort at the first: the call returns false, and the second is neither
    // asked nor marked.
    void allIndividualConflictsAborted()
    {
        TransferInfos infos{conflict(100, 100), conflict(100, 100)};
        bool result = true;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) { result = CoreTaskUtils::handleAllIndividualConflicts(job.task(), infos); },
            [](IssueAnswerer& answerer) { answerer.expect(AbstractIssue::SingleConflict, Answers::abort()); });
        QVERIFY(outcome.finished);
        QVERIFY(!result);
        QCOMPARE(outcome.issues.size(), 1);
        QCOMPARE(marks(infos.at(1)), QString());
    }

    // The call returns true when the task may go on. That holds for a writable folder, for a
    // target inside an archive, even one whose file does not exist, and for an empty path, which
    // has no parent to check.
    void targetLocationWritable()
    {
        TempTree tree;
        bool local = false;
        bool archived = false;
        bool noParent = false;
        const Outcome outcome = runJob([&](AbstractJob& job) {
            local = CoreTaskUtils::checkTargetLocationNotWritable(job.task(), filePath(tree.path(QStringLiteral("x"))));
            archived = CoreTaskUtils::checkTargetLocationNotWritable(
                job.task(), Path::archiveRoot(filePath(QStringLiteral("/nowhere/a.zip"))).childFile(QStringLiteral("x")));
            noParent = CoreTaskUtils::checkTargetLocationNotWritable(job.task(), Path());
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QVERIFY(local && archived && noParent);
    }

    void targetLocationNotWritable()
    {
        TempTree tree;
        // Mode 0755 leaves writing to the owner, so the unprivileged piece is refused while this
        // process can still clean up.
        QVERIFY(tree.makeDir(QStringLiteral("locked"), 0755));
        const Path target = filePath(tree.path(QStringLiteral("locked/x")));
        // A code other than 0 is a sum of bits, each naming a failed check in the piece.
        const int code = runUnprivileged("targetNotWritable", {target.toString()});
        QCOMPARE(code, 0);
    }

    void missingItem_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("skipAll");
        // The columns say how the lookup ends: whether an info comes back, and whether the
        // skip-all switch is on afterwards.
        QTest::newRow("retry after it came back") << int(JobIssue::Retry) << true << false;
        QTest::newRow("skip") << int(JobIssue::Skip) << false << false;
        QTest::newRow("skip all") << int(JobIssue::SkipAll) << false << true;
        QTest::newRow("cancel") << int(JobIssue::CancelTask) << false << false;
    }

    // Looks up a file that is not there and lets the answer decide between an info and a null one.
    void missingItem()
    {
        QFETCH(int, answer);
        QFETCH(bool, found);
        QFETCH(bool, skipAll);
        TempTree tree;
        const Path item = filePath(tree.path(QStringLiteral("gone.txt")));
        PathInfo info;
        bool skipAllAfter = false;
        std::optional<JobIssue> seen;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) { info = CoreTaskUtils::getItemPathInfo(job.task(), item, skipAllAfter); },
            [&](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                    seen.emplace(*static_cast<JobIssue*>(issue));
                    // Made while the question is still open, so that the retry that follows the
                    // answer finds it.
                    if (answer == JobIssue::Retry)
                        tree.makeFile(QStringLiteral("gone.txt"), "back");
                    // Cancelling is scripted as an abort, not as a job answer like the other
                    // three.
                    if (answer == JobIssue::CancelTask)
                        return Answers::abort()(issue);
                    return Answers::job(JobIssue::Result(answer))(issue);
                });
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QVERIFY(seen);
        QCOMPARE(seen->message, QStringLiteral("Item does not exist."));
        QCOMPARE(seen->details.size(), 1);
        QCOMPARE(seen->details.at(0).first, QStringLiteral("Item"));
        QCOMPARE(seen->details.at(0).second, item.toFormattedPath());
        QVERIFY(seen->retryShown && seen->skipAllShown);
        QCOMPARE(!info.isNull(), found);
        // The size of "back", which shows that the info was read after the retry.
        if (found)
            QCOMPARE(info.size, 4);
        QCOMPARE(skipAllAfter, skipAll);
    }

    // The switch is shared by the three lookups: "a" is asked and turns it on, "here.txt" is found
    // regardless, "b" is missing and passed over without a question.
    void missingItemsAfterSkipAll()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("here.txt")));
        bool skipAll = false;
        QList<bool> found;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                for (const QString& name : {QStringLiteral("a"), QStringLiteral("here.txt"), QStringLiteral("b")})
                    found << !CoreTaskUtils::getItemPathInfo(job.task(), filePath(tree.path(name)), skipAll).isNull();
            },
            [](IssueAnswerer& answerer) { answerer.expect(AbstractIssue::Job, Answers::job(JobIssue::SkipAll)); });
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.issues.size(), 1);
        QCOMPARE(found, (QList<bool>{false, true, false}));
        QVERIFY(skipAll);
    }

    // The folder was never made. A folder that is already gone counts as deleted, without a
    // question.
    void deleteDirGoneMeanwhile()
    {
        TempTree tree;
        bool result = false;
        const Outcome outcome = runJob([&](AbstractJob& job) {
            result = CoreTaskUtils::deleteDir(&job, dirPath(tree.path(QStringLiteral("never"))));
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QVERIFY(result);
    }

    // The first call asks and is told Skip all; the second must fail on the same folder without
    // asking. The file in it stays, as deleteDir does not empty a folder.
    void deleteDirNotEmpty()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("d/f")));
        // Both start as true, so a false can come from the calls alone.
        bool first = true;
        bool second = true;
        QStringList messages;
        std::optional<JobIssue> seen;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                first = CoreTaskUtils::deleteDir(&job, dirPath(tree.path(QStringLiteral("d"))));
                second = CoreTaskUtils::deleteDir(&job, dirPath(tree.path(QStringLiteral("d"))));
            },
            [&](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                    seen.emplace(*static_cast<JobIssue*>(issue));
                    return Answers::job(JobIssue::SkipAll)(issue);
                });
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QVERIFY(!first && !second);
        QCOMPARE(outcome.issues.size(), 1);
        QVERIFY(seen);
        QCOMPARE(seen->message, QStringLiteral("Folder cannot be deleted. It is not empty."));
        QCOMPARE(seen->details.value(0).first, QStringLiteral("Folder"));
        QVERIFY(tree.exists(QStringLiteral("d/f")));
    }

    // Four deletions that succeed: a link to a folder, a link to nothing, a file, and a file that
    // does not exist.
    void deleteLinkAndFile()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("target/keep"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("f"), "x"));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), tree.path(QStringLiteral("target"))));
        QVERIFY(tree.makeSymlink(QStringLiteral("dangling"), tree.path(QStringLiteral("nothing"))));
        QList<bool> results;
        const Outcome outcome = runJob([&](AbstractJob& job) {
            // Given as a folder path, as a link to a folder may be listed; still the link goes and
            // not what it points to.
            results << CoreTaskUtils::deleteLink(&job, dirPath(tree.path(QStringLiteral("link"))));
            results << CoreTaskUtils::deleteLink(&job, filePath(tree.path(QStringLiteral("dangling"))));
            results << CoreTaskUtils::deleteFile(&job, filePath(tree.path(QStringLiteral("f"))));
            results << CoreTaskUtils::deleteFile(&job, filePath(tree.path(QStringLiteral("never"))));
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QCOMPARE(results, (QList<bool>{true, true, true, true}));
        // Nothing but the link's target is left in the root, so the dangling link was really
        // removed and not taken for missing.
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("target")});
        QVERIFY(tree.exists(QStringLiteral("target/keep")));
    }

    void deleteFileFails_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("file") << false;
        QTest::newRow("link") << true;
    }

    // The locked folder denies deletion to the unprivileged piece, which tries three times; the
    // item must be there afterwards.
    void deleteFileFails()
    {
        QFETCH(bool, link);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("locked")));
        if (link)
            QVERIFY(tree.makeSymlink(QStringLiteral("locked/x"), QStringLiteral("/")));
        else
            QVERIFY(tree.makeFile(QStringLiteral("locked/x")));
        const Path item = filePath(tree.path(QStringLiteral("locked/x")));
        const int code = runUnprivileged("deleteFileAsked",
                                         {item.toString(), link ? QStringLiteral("link") : QStringLiteral("file")});
        QCOMPARE(code, 0);
        QVERIFY(tree.exists(QStringLiteral("locked/x")));
    }

    // On a read-only volume each kind of item says why it stays: the
    // system's reason, as a move or a copy says it.
    void deleteOnReadOnlyVolumeSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        // The expected text is built from the system's own wording for a read-only file system,
        // since that differs between platforms.
        const QString reason = qt_error_string(EROFS) + QLatin1Char('.');
        QTest::addColumn<QString>("message");
        QTest::newRow("file") << "file" << "The file cannot be deleted. " + reason;
        QTest::newRow("link") << "link" << "The link cannot be deleted. " + reason;
        QTest::newRow("empty folder") << "folder" << "Folder cannot be deleted. " + reason;
    }

    // The row's kind is both the name of the item on the volume and the choice of the delete call.
    void deleteOnReadOnlyVolumeSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        SmallVolume volume;
        // Mounting may not be possible where the tests run; the test is then skipped with the
        // volume's reason instead of failing.
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(QDir().mkdir(volume.path(QStringLiteral("folder"))));
        // Opening for writing creates the file; the temporary QFile closes it again at the end of
        // the statement, before the remount.
        QVERIFY(QFile(volume.path(QStringLiteral("file"))).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(volume.path(QStringLiteral("folder")), volume.path(QStringLiteral("link"))));
        QVERIFY(volume.remountReadOnly());
        const QString item = volume.path(kind);
        QStringList messages;
        bool deleted = true;
        const Outcome outcome = runJob(
            [&](AbstractJob& job) {
                if (kind == QLatin1String("folder"))
                    deleted = CoreTaskUtils::deleteDir(&job, dirPath(item));
                else if (kind == QLatin1String("link"))
                    deleted = CoreTaskUtils::deleteLink(&job, filePath(item));
                else
                    deleted = CoreTaskUtils::deleteFile(&job, filePath(item));
            },
            [&](IssueAnswerer& answerer) {
                answerer.expect(AbstractIssue::Job, noting(messages, Answers::job(JobIssue::Skip)));
            });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failures.isEmpty());
        QVERIFY(!deleted);
        QCOMPARE(messages, QStringList{message});
        // exists() follows a link and speaks of its target, so isSymLink() is asked as well to
        // accept the link for itself.
        QVERIFY(QFileInfo(item).exists() || QFileInfo(item).isSymLink());
    }

    // A whole tree goes, one progress step per item; only the top items are
    // announced. A link inside is removed, never followed.
    void deleteItemsTrees()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("outside/keep"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/sub/b"), "x"));
        QVERIFY(tree.makeSymlink(QStringLiteral("d/link"), tree.path(QStringLiteral("outside"))));
        QVERIFY(tree.makeFile(QStringLiteral("single"), "x"));
        const QByteArray outside = TempTree::treeHash(tree.path(QStringLiteral("outside")));
        // The list a plan would make: each folder stands ahead of its content. The link is listed
        // as a folder path, but nothing below it is, and its target's hash must not change.
        const Paths paths{dirPath(tree.path(QStringLiteral("d"))),
                          filePath(tree.path(QStringLiteral("d/a"))),
                          dirPath(tree.path(QStringLiteral("d/link"))),
                          dirPath(tree.path(QStringLiteral("d/sub"))),
                          filePath(tree.path(QStringLiteral("d/sub/b"))),
                          filePath(tree.path(QStringLiteral("single")))};
        const Outcome outcome = runJob([&](AbstractJob& job) {
            ProgressIncrementer incrementer(job.task(), WeightRange(0, 1000), 1000);
            CoreTaskUtils::deleteItems(&job, paths, incrementer);
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QCOMPARE(outcome.currentWeight, 6);
        // The folder d and the file single; the four items below d are covered by the announcement
        // of d.
        QCOMPARE(outcome.removed, (Paths{paths.at(0), paths.at(5)}));
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("outside")});
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("outside"))), outside);
    }

    // One file that cannot go: asked once, its folders stay unannounced and
    // unasked, every item still makes its step.
    void deleteItemsUndeletableFile()
    {
        TempTree tree;
        // Everyone may write here, so d/a can go, while the subfolder's 0755 holds on to d/sub/x.
        // This gives one failure next to a success in one tree.
        QVERIFY(tree.makeDir(QStringLiteral("d"), 0777));
        QVERIFY(tree.makeFile(QStringLiteral("d/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/sub/x"), "x"));
        QVERIFY(tree.setMode(QStringLiteral("d/sub"), 0755));
        const Paths paths{dirPath(tree.path(QStringLiteral("d"))), filePath(tree.path(QStringLiteral("d/a"))),
                          dirPath(tree.path(QStringLiteral("d/sub"))), filePath(tree.path(QStringLiteral("d/sub/x")))};
        const int code = runUnprivileged("deleteItemsSkipOne", asStringTexts(paths));
        QCOMPARE(code, 0);
        QVERIFY(!tree.exists(QStringLiteral("d/a")));
        QVERIFY(tree.exists(QStringLiteral("d/sub/x")));
    }

    // Two files listed without their folder, and a folder with its file: none can go, and after
    // one Skip all the tree must hash the same as before.
    void deleteItemsSkipAll()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("l1/x"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("l1/y"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("l2/z"), "x"));
        QVERIFY(tree.setMode(QStringLiteral("l1"), 0755));
        QVERIFY(tree.setMode(QStringLiteral("l2"), 0755));
        const Paths paths{filePath(tree.path(QStringLiteral("l1/x"))), filePath(tree.path(QStringLiteral("l1/y"))),
                          dirPath(tree.path(QStringLiteral("l2"))), filePath(tree.path(QStringLiteral("l2/z")))};
        const QByteArray before = TempTree::treeHash(tree.root());
        const int code = runUnprivileged("deleteItemsSkipAll", asStringTexts(paths));
        QCOMPARE(code, 0);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // A link that took a folder's place after the list was made is removed
    // itself; what it points to is never touched.
    void deleteItemsFolderReplacedByLink_data()
    {
        QTest::addColumn<QString>("replaced");
        QTest::newRow("inner folder") << QStringLiteral("d/sub");
        QTest::newRow("top folder") << QStringLiteral("d");
    }

    // Both cases list the same four paths; they differ in which folder has become a link by the
    // time deleteItems gets to work.
    void deleteItemsFolderReplacedByLink()
    {
        QFETCH(QString, replaced);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("d/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/sub/b"), "x"));
        // These names mirror the listed ones, so a link that was followed would hit something:
        // with d replaced, d/a leads to outside/a and d/sub/b to outside/sub/b; with d/sub
        // replaced, d/sub/b leads to outside/b.
        QVERIFY(tree.makeFile(QStringLiteral("outside/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("outside/b"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("outside/sub/b"), "x"));
        const QByteArray outside = TempTree::treeHash(tree.path(QStringLiteral("outside")));
        const Paths paths{dirPath(tree.path(QStringLiteral("d"))), filePath(tree.path(QStringLiteral("d/a"))),
                          dirPath(tree.path(QStringLiteral("d/sub"))), filePath(tree.path(QStringLiteral("d/sub/b")))};
        const Outcome outcome = runJob([&](AbstractJob& job) {
            // The swap happens after planning, while the task runs.
            QVERIFY(QDir(tree.path(replaced)).removeRecursively());
            QVERIFY(tree.makeSymlink(replaced, tree.path(QStringLiteral("outside"))));
            ProgressIncrementer incrementer(job.task(), WeightRange(0, 1000), 1000);
            CoreTaskUtils::deleteItems(&job, paths, incrementer);
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        // Items that vanished with the replaced folder still make their step.
        QCOMPARE(outcome.currentWeight, 4);
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("outside"))), outside);
        QVERIFY(!tree.exists(replaced));
        QVERIFY(!tree.exists(QStringLiteral("d")));
    }

    // Something removed by another program meanwhile counts as deleted.
    void deleteItemsAlreadyGone()
    {
        TempTree tree;
        // Neither path exists in the new tree, so both are gone before the deletion starts.
        const Paths paths{dirPath(tree.path(QStringLiteral("d"))), filePath(tree.path(QStringLiteral("d/a")))};
        const Outcome outcome = runJob([&](AbstractJob& job) {
            ProgressIncrementer incrementer(job.task(), WeightRange(0, 1000), 1000);
            CoreTaskUtils::deleteItems(&job, paths, incrementer);
        });
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QCOMPARE(outcome.currentWeight, 2);
        // The top folder is announced although this task did not remove it, so that listeners drop
        // it too.
        QCOMPARE(outcome.removed, Paths{paths.at(0)});
    }

    // An abort during a question stops at once; the rest stays.
    void deleteItemsAborted()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("d/a"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("d/b"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("e"), "x"));
        const Paths paths{dirPath(tree.path(QStringLiteral("d"))), filePath(tree.path(QStringLiteral("d/a"))),
                          filePath(tree.path(QStringLiteral("d/b"))), filePath(tree.path(QStringLiteral("e")))};
        // Set after the files were made; from here on the unprivileged piece cannot remove
        // anything from d.
        QVERIFY(tree.setMode(QStringLiteral("d"), 0755));
        const int code = runUnprivileged("deleteItemsAbort", asStringTexts(paths));
        QCOMPARE(code, 0);
        QVERIFY(tree.exists(QStringLiteral("d/b")));
        // The last item in the list, not reached after the abort.
        QVERIFY(tree.exists(QStringLiteral("e")));
    }

    // An item whose name is not UTF-8 is deleted by its own bytes; the item
    // whose name the toolkit would read alike stays, in a folder and alone.
    void deleteItemsNameThatIsNotUtf8()
    {
        TempTree tree;
        // 0xFF never occurs in UTF-8, and a decoder replaces it with U+FFFD. The second name holds
        // that very character, encoded as EF BF BD, so both names read the same once decoded.
        QVERIFY(tree.makeFileRaw("x\xff", "raw"));
        QVERIFY(tree.makeFileRaw("x\xef\xbf\xbd", "lookalike"));
        QVERIFY(tree.makeFileRaw("d/y\xff", "raw"));
        QVERIFY(tree.makeFileRaw("d/y\xef\xbf\xbd", "lookalike"));
        Paths paths;
        for (const QString& dir : {tree.root(), tree.path(QStringLiteral("d"))}) {
            for (const PathInfo& info : FileSystem::getChildPathInfos(dirPath(dir))) {
                // Picks the two raw names out of both folders; the lookalikes are plain UTF-8 and
                // are left out.
                if (FileNameCodec::hasRawBytes(info.path.name()))
                    paths.append(info.path);
            }
        }
        QCOMPARE(paths.size(), 2);
        const Outcome outcome = deleteAll(paths, {});
        QVERIFY(outcome.finished);
        QVERIFY(outcome.issues.isEmpty());
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("d"), QStringLiteral("x\uFFFD")}));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("d"))), QStringList{QStringLiteral("y\uFFFD")});
        // The name alone can't tell which of the two is left, but the content can: the raw file
        // held "raw".
        QCOMPARE(tree.read(QStringLiteral("x\uFFFD")), QByteArray("lookalike"));
    }
};

// The class has Q_OBJECT and is declared in a source file, so the generated moc code must be
// included after it, as the last line does.
OB_TEST_MAIN(TestCoreTaskUtils)
#include "tst_coretaskutils.moc"
