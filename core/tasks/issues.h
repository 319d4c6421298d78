#pragma once

#include "core/paths/path.h"
#include "core/tasks/transferinfo.h"

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QPair>
#include <QString>

namespace OB {

namespace Solution {

// Answers a task remembers for all further cases; the same values also serve
// as the single answer of a single-conflict question.
enum Flag : quint32 {
    Overwrite = 4,
    Skip = 8,
    // Overwrite when the source is newer by more than 2000 ms, else skip.
    KeepNewer = 16,
    Rename = 32,
    SkipDeleteErrors = 128,
    SkipCopyErrors = 256,
};
Q_DECLARE_FLAGS(Flags, Flag)

}

// A question a task asks the user. The task thread builds it on its stack and
// waits; the user interface reads it, writes the answer into it and quits the
// task's wait loop. The user interface dispatches on `type` alone.
class AbstractIssue
{
public:
    enum Type : qint32 {
        Job = 1,
        DeleteReadOnly = 2,
        PasswordNeeded = 3,
        TaskFailed = 4,
        DirConflict = 5,
        MultiConflict = 6,
        SingleConflict = 7,
        YesNoQuestion = 8,
        RunOrEnqueue = 9,
    };

    virtual ~AbstractIssue();

    const qint32 type;

protected:
    explicit AbstractIssue(Type type)
        : type(type)
    {
    }
    AbstractIssue(const AbstractIssue&) = default;
};

// A failed step: Retry, Skip, Skip all or Cancel task.
class JobIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = Job;
    enum Result : qint32 { Retry = 0, Skip = 1, SkipAll = 2, CancelTask = 3 };

    JobIssue()
        : AbstractIssue(Kind)
    {
    }

    void addDetail(const QString& label, const QString& value);
    void addDetail(const QString& label, const Path& path);
    // Labelled "Folder" or "File" by the kind of the path.
    void addDetail(const Path& path);
    bool hasDetails() const { return !details.isEmpty(); }

    QString message;
    QList<QPair<QString, QString>> details;
    bool skipAllShown = true;
    bool retryShown = true;
    // An answer never written reads as cancelling, never as going on.
    Result result = CancelTask;
};

// Deleting a read-only item; only the user interface handles this kind.
class DeleteReadOnlyIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = DeleteReadOnly;
    enum Answer : qint32 { Skip = 1, SkipAll = 2, Delete = 3, DeleteAll = 4 };

    DeleteReadOnlyIssue()
        : AbstractIssue(Kind)
    {
    }

    Path item;
    // Skip unless the user chose otherwise: nothing is deleted by default.
    qint32 answer = Skip;
};

// The archiver needs a password. The answer is the UTF-8 text masked with the
// process-wide password masking; empty when the user gave none.
class PasswordNeededIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = PasswordNeeded;

    PasswordNeededIssue()
        : AbstractIssue(Kind)
    {
    }

    Path archive;
    QByteArray password;
    // The password given before was wrong: the question says so.
    bool wrongPassword = false;
};

// A failure that ends or skips a whole piece of work; only shown.
class TaskFailedIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = TaskFailed;

    TaskFailedIssue()
        : AbstractIssue(Kind)
    {
    }

    QString message;
    QString detailLabel;
    Path detailPath;
};

// Target folders that exist already, answered once for all of them.
class DirConflictIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = DirConflict;
    enum Answer : qint32 { Merge = 0, Replace = 1, Rename = 2, Skip = 3 };

    DirConflictIssue()
        : AbstractIssue(Kind)
    {
    }

    qint32 dirCount = 0;
    qint32 solution = Merge;
};

// Several file conflicts: the user interface edits the marks of `infos`.
class MultiConflictIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = MultiConflict;

    MultiConflictIssue()
        : AbstractIssue(Kind)
    {
    }

    TransferInfos infos;
};

// One file conflict. `solution` comes in as the task's last answer, which
// selects the default button, and goes out as the chosen answer.
class SingleConflictIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = SingleConflict;

    SingleConflictIssue()
        : AbstractIssue(Kind)
    {
    }

    TransferInfo info;
    bool allowApplyToAll = false;
    bool applyToAll = false;
    // Asked again: the item is not what an answer to replace it was given on
    // (it changed, or came, since). The question says so and offers Skip.
    bool changedSinceAnswer = false;
    Solution::Flag solution = Solution::Overwrite;
};

// "Yes" goes on, "No" aborts the task; there is no answer field.
class YesNoQuestionIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = YesNoQuestion;

    YesNoQuestionIssue()
        : AbstractIssue(Kind)
    {
    }

    QString question;
    // Where going on may lose what the user keeps, No is the default.
    bool yesIsDefault = true;
};

// Whether a queueable task runs now or waits until no other task runs.
class RunOrEnqueueIssue : public AbstractIssue
{
public:
    static constexpr Type Kind = RunOrEnqueue;

    RunOrEnqueueIssue()
        : AbstractIssue(Kind)
    {
    }

    bool enqueue = false;
};

}

Q_DECLARE_OPERATORS_FOR_FLAGS(OB::Solution::Flags)
