#pragma once

#include <QProcess>
#include <QString>

namespace OB::Test {

// Another process that holds a lock file while the object lives. kill() ends
// it at once (SIGKILL), leaving the file behind with a holder that no longer
// runs: what a crashed instance leaves.
class LockHolder
{
public:
    explicit LockHolder(const QString& lockFile);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the process took the lock.
    bool isLocked() const { return m_locked; }
    void kill();

private:
    QProcess m_process;
    bool m_locked = false;
};

}
