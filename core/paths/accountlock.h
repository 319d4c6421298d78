#pragma once

#include <QString>

namespace OB {

// A lock that one holder at a time has among all processes of the user's
// account, whatever environment each was started with (after su, from a
// service, with another or no runtime folder). It lies in a folder found by
// the account's user id alone: the system's runtime folder of the account
// (/run/user/<uid>) where it made one, else a folder of the account's own in
// /tmp. It is a kernel lock on a file there, which the kernel lets go with
// the process that held it, however that ended: what the file holds (nothing,
// or anything else) means nothing and holds nobody back, and the last holder
// removes the file. Anything but a file at its place (a link, a folder) is
// refused, never waited for.
class AccountLock
{
public:
    // `name`: a file name, the same for all who mean the same thing.
    explicit AccountLock(const QString& name);
    // Lets the lock go.
    ~AccountLock();
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;

    enum class Outcome {
        Locked,
        Busy,         // another holder has it
        Refused,      // something that is not a file is in its place
        Unavailable,  // its folder cannot be had, or its volume takes no locks
    };
    // Without waiting; errorString() tells why it was refused or unavailable.
    Outcome tryLock();
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    const QString& errorString() const { return m_error; }
    QString filePath() const;

    // The folder of the account's locks; it need not exist yet.
    static QString folder();
    // Makes the folder, private to the account; one that is there must be a
    // real folder of the account's own. False, with the reason in `error`,
    // when it cannot be had.
    static bool makeFolder(QString* error);

private:
    QString m_name;
    int m_fd = -1;
    QString m_error;
};

}
