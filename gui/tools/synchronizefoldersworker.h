#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/issues.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace OB {

// Carries out the actions of comparison entries on the thread it was moved
// to: copies, moves and deletes between the two compared trees, weighting
// its progress by bytes, and asks the user through issueRaised() when a step
// fails. Nothing is deleted or replaced before the copy that takes its place
// is complete.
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
    void execute(const PathInfo& left, const PathInfo& right, QList<SynchronizeFoldersEntry> entries);
    void reportProgress(const SynchronizeFoldersEntry& entry);
    // True: retry.
    bool handleError(ActionType type, ErrorCode code, const PathInfo& source, const PathInfo& target, bool& skipAll);
    bool copyFile(const PathInfo& source, const PathInfo& target, bool& skipAll, CopyProgress progress);
    bool moveFile(const PathInfo& source, const PathInfo& target, bool& skipAll, CopyProgress progress);
    // `onlyWhenEmpty` removes a folder only when nothing is left in it.
    bool deleteFile(const PathInfo& item, bool& skipAll, bool onlyWhenEmpty = false);
    // Copies or moves the item on `from` to the same place below the other root.
    bool doCopy(Side from, const PathInfo& leftRoot, const PathInfo& rightRoot, SynchronizeFoldersEntry& entry,
                bool& skipAll, const CopyProgress& progress);
    bool doMove(Side from, const PathInfo& leftRoot, const PathInfo& rightRoot, SynchronizeFoldersEntry& entry,
                bool& skipAll, const CopyProgress& progress);
    void doDelete(Side side, SynchronizeFoldersEntry& entry, bool& skipAll);

    bool m_sameDrive = false;
    QList<SynchronizeFoldersEntry> m_pending;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QElapsedTimer m_timer;
    std::atomic<bool> m_aborted = false;
};

}
