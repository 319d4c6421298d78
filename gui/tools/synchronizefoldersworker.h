#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"
#include "core/services/reportthrottle.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

namespace OB {

// Carries out the actions of comparison entries on the thread it was moved
// to: copies, moves and deletes between the two compared trees, weighting
// its progress by bytes, and asks the user through issueRaised() when a step
// fails. It acts only on what the comparison saw: both items of an entry are
// looked at again before each step, and one whose stamp changed since is left
// alone and asked about. Links are items of their own, copied as links;
// nothing is read or written through a link, nothing that lies inside the
// other tree (a mount shows it here) is deleted or written, and nothing on
// another volume mounted inside a tree, so each step stays in its own tree.
// A folder is made on the other side rather than copied whole, and removed
// only once its compared items are gone and nothing else is left in it.
// Nothing is deleted or replaced before the copy that takes its place is
// complete.
class SynchronizeFoldersWorker : public QObject
{
    Q_OBJECT

public:
    enum ActionType { Copy = 0, Move = 1, Delete = 2 };
    // The side an entry's item is taken from, or removed on.
    enum class Side { Left, Right };
    // Bytes of the current file copied so far; false stops the copy.
    using CopyProgress = std::function<bool(qint64, qint64)>;

    SynchronizeFoldersWorker() = default;

    // The whole run; `left` and `right` are the compared roots.
    void start(OB::PathInfo left, OB::PathInfo right, QList<OB::SynchronizeFoldersEntry> entries);
    // Any thread.
    void abort();
    bool isAborted() const;

signals:
    // Status text, weights done and in total, and the entries changed since
    // the previous report.
    void progressReported(const QString& text, qint64 done, qint64 total, QList<OB::SynchronizeFoldersEntry> entries);
    // The issue lives on the worker's stack; the worker waits in `loop`
    // until the answer is written and the loop quit.
    void issueRaised(OB::AbstractIssue* issue, QEventLoop* loop);
    void finished();

private:
    // "Skip all" answers of one run, one per kind of failure and side.
    struct SkipMarks
    {
        bool copyToRight = false;
        bool copyToLeft = false;
        bool deleteLeft = false;
        bool deleteRight = false;
        bool changed = false;

        bool& copyFrom(Side side) { return side == Side::Left ? copyToRight : copyToLeft; }
        bool& deleteOn(Side side) { return side == Side::Left ? deleteLeft : deleteRight; }
    };

    void execute(const QList<SynchronizeFoldersEntry>& entries);
    void reportProgress(const SynchronizeFoldersEntry& entry);
    // Repeats `attempt` while the user answers Retry to its failure: a step
    // of `type` on `source` (to `target`); `reason`, when given, says why.
    // True when it was done.
    bool repeatAsking(ActionType type, const Path& source, const Path& target, bool& skipAll, const QString& reason,
                      const CoreTaskUtils::StepAttempt& attempt);
    // True when both items of the entry are as the comparison found them;
    // otherwise asks until they are again (retry) or the user gives up.
    bool checkUnchanged(ActionType type, Side from, const SynchronizeFoldersEntry& entry, bool& skipAll);
    // Whether what is at the entry's place on `side` now is what was recorded there.
    bool isAsRecorded(const SynchronizeFoldersEntry& entry, Side side);
    // Why the step may not touch what it would delete or write, or empty.
    QString refusal(ActionType type, Side side, const SynchronizeFoldersEntry& entry, const Path& target);
    // Why a step may not touch what it would remove or write because
    // another volume is mounted inside a tree: on that item, inside it (what
    // is removed), or on a folder on the way there. Empty when none. Asked
    // of the disk at every call, so that a mount made during the run counts.
    QString mountRefusal(ActionType type, Side side, const PathInfo& item, const Path& target) const;
    // The reason when a folder below the root of `side` on the way to `item`
    // has another volume mounted on it; empty when none.
    QString mountOnTheWay(Side side, const Path& item) const;
    // Whether an item of another kind than `item` is at `target` on `side`
    // (one this run did not make), or where a folder on its way should be.
    bool isOtherKindInTheWay(Side side, const Path& target, const PathInfo& item) const;
    // The identities whose link count this run changed: their change time
    // moved for every name they have.
    void noteTouched(const FileSystem::Stamp& stamp);
    // One step on the entry's item on `side`, looked at again first and
    // repeated while the user answers retry: `act` takes it. True when it
    // succeeded.
    bool runStep(ActionType type, Side side, SynchronizeFoldersEntry& entry, bool& skipAll, bool& skipChanged,
                 const std::function<ErrorCode()>& act);
    // Copies or moves the item on `from` to the same place below the other root.
    bool doCopy(Side from, SynchronizeFoldersEntry& entry, SkipMarks& skip, const CopyProgress& progress);
    bool doMove(Side from, SynchronizeFoldersEntry& entry, SkipMarks& skip);
    void doDelete(Side side, SynchronizeFoldersEntry& entry, SkipMarks& skip);
    ErrorCode copyItem(Side from, const SynchronizeFoldersEntry& entry, const CopyProgress& progress);
    ErrorCode moveItem(Side from, const SynchronizeFoldersEntry& entry) const;
    ErrorCode deleteItem(Side side, const SynchronizeFoldersEntry& entry) const;
    // Where the entry's item on `side` is, or would be.
    Path placeOn(const SynchronizeFoldersEntry& entry, Side side) const;
    const Path& rootOn(Side side) const;
    // The folders below the root of `side` down to the one that holds
    // `item`; none when `item` lies outside the tree.
    Paths foldersOnTheWay(Side side, const Path& item) const;
    // No folder from the root down to the parent of `item` is a link (missing
    // ones are made when `make` is set), so that the step reaches no further
    // than the tree.
    bool isReachedWithoutLinks(Side side, const Path& item, bool make);
    // After a step: the entry's item on `side` as it is now.
    void takeOverItem(SynchronizeFoldersEntry& entry, Side side) const;

    PathInfo m_left;
    PathInfo m_right;
    // What shows each tree (FileSystem::folderViews): an item of one side
    // that lies inside the other is left alone.
    QList<FileSystem::Identity> m_leftViews;
    QList<FileSystem::Identity> m_rightViews;
    QSet<FileSystem::Identity> m_touched;
    bool m_sameDrive = false;
    // Folders this run made, as parents of what it copied or as copies of
    // folders: they were not there at the comparison and are no change.
    QSet<Path> m_made;
    QList<SynchronizeFoldersEntry> m_pending;
    qint64 m_done = 0;
    qint64 m_total = 0;
    ReportThrottle m_throttle;
    std::atomic<bool> m_aborted = false;
};

}
