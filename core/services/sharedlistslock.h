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
// A lock that cannot be had (another instance hangs while holding it, or the
// folder cannot be written) does not stop the writing: after a while the
// change goes ahead without it, since keeping it from the disk would lose it
// for sure.
class SharedListsLock
{
public:
    SharedListsLock();
    ~SharedListsLock();
    SharedListsLock(const SharedListsLock&) = delete;
    SharedListsLock& operator=(const SharedListsLock&) = delete;

    // What `merge` makes of the value stored under the key now (as another
    // instance may have left it; invalid when the key is absent) is stored
    // under the key and written at once, all under the lock. GUI thread: it
    // goes through the settings store of the core objects.
    static void updateSetting(const QString& key, const std::function<QVariant(const QVariant& stored)>& merge);

    static QString filePath();
};

}
