#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QLockFile;

namespace OB {

// Held while this instance reads what it shares with other instances on the
// same account (the lists in the settings store, the history files), puts
// its own changes into it and writes it back, so that no other instance's
// read, merge and write runs in between. It is the lock file "lists.lock" in
// the configuration folder; a lock whose holder has ended is taken over.
// Holders in one process share the one lock (also when nested), so any
// thread may take it.
//
// The GUI thread never waits for it: a change made there while another
// instance holds the lock is kept and written as soon as the lock is free
// (write()). Where waiting is no harm (the last writes of a run), a lock that
// cannot be had (another instance hangs while holding it, or the folder
// cannot be written) does not stop the writing: after a while the change goes
// ahead without it, since keeping it from the disk would lose it for sure.
class SharedListsLock
{
public:
    // Waits for the lock a while, then goes on without it.
    SharedListsLock();
    // Takes the lock only when it can be had now; isHeld() tells.
    enum class Wait { No };
    explicit SharedListsLock(Wait);
    ~SharedListsLock();
    SharedListsLock(const SharedListsLock&) = delete;
    SharedListsLock& operator=(const SharedListsLock&) = delete;

    // Whether this holder has its share of the lock (always, when it waited).
    bool isHeld() const { return m_held; }

    using Write = std::function<void()>;
    // Runs `write` under the lock. On the GUI thread, when the lock cannot be
    // had at once, the write is kept and done from the event loop as soon as
    // the lock is free, kept writes in the order they came; a later write of
    // the same `owner` takes the place of a kept one (it writes the same
    // things, as they are then). Off the GUI thread it waits as the
    // constructor does. An owner that goes away flushes its kept write first.
    static void write(const void* owner, Write write);
    // The kept write of `owner`, if any, now, waiting as the constructor does.
    static void flush(const void* owner);

    // What `merge` makes of the value stored under the key now (as another
    // instance may have left it; invalid when the key is absent) is stored
    // under the key and written at once, all under the lock (taken here,
    // waiting, unless the caller holds it). GUI thread: it goes through the
    // settings store of the core objects.
    static void updateSetting(const QString& key, const std::function<QVariant(const QVariant& stored)>& merge);

    static QString filePath();

private:
    bool m_held = false;
};

}
