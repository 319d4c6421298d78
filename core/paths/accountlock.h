#pragma once

#include <QString>

namespace OB {

// Locks that all processes of the user's account honour, whatever
// environment each was started with (after su, from a service, with another
// or no runtime folder): they lie in a folder found by the account's user id
// alone, the system's runtime folder of the account (/run/user/<uid>) where
// it made one, else a folder of the account's own in /tmp.
class AccountLock
{
public:
    AccountLock() = delete;

    // The folder of the account's locks; it need not exist yet.
    static QString folder();
    // Makes the folder, private to the account; one that is there must be a
    // real folder of the account's own. False, with the reason in `error`,
    // when it cannot be had.
    static bool makeFolder(QString* error);
};

}
