#pragma once

#include "core/paths/path.h"
#include "core/paths/pathmapping.h"

#include <QSet>

#include <functional>

namespace OB {

class Broadcast;

// Collects, inside one task, the items it removed and renamed and the folders
// it made items in, and hands them
// to the process-wide broadcast in batches of at most one per report delay:
// a task that deletes thousands of items must not flood the views with one
// queued signal per item. Used on the task's thread only.
class TaskBroadcast
{
public:
    // Milliseconds of a monotonic clock; tests drive their own.
    using Clock = std::function<qint64()>;

    // Sends to the broadcast of the core object set.
    TaskBroadcast();
    // Sends to `target` (the core object set's broadcast when null), timed by
    // `clock` (a steady clock when empty).
    explicit TaskBroadcast(Broadcast* target, Clock clock = {});

    void addRemovedPath(const Path& path);
    void addRemovedPaths(const Paths& paths);
    void addRenamedPath(const Path& from, const Path& to);
    // Pairs from[i] -> to[i]; both lists have the same length.
    void addRenamedPaths(const Paths& from, const Paths& to);
    // New items: their folders are announced, each once per batch.
    void addCreatedPath(const Path& path);
    void addCreatedPaths(const Paths& paths);

    // Sends what was collected when more than the report delay passed since
    // the last send; the first call only starts the timer.
    void flushByTimer();
    // Sends removals, then renames, then the folders with new items, and
    // restarts the timer.
    void flush();

private:
    Broadcast* target() const;

    Paths m_removedPaths;
    PathMapping m_renamedPaths;
    Paths m_createdInDirs;
    QSet<Path> m_createdInSet;
    qint64 m_flushTimerStart = -1;  // -1: not started
    Broadcast* m_target = nullptr;
    Clock m_clock;
};

}
