#include "unprivileged.h"

#include <QString>

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OB::Test {

bool isRoot()
{
    return geteuid() == 0;
}

int runUnprivileged(const std::function<int()>& fn)
{
    if (!isRoot())
        return fn();

    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(unprivilegedGid, unprivilegedGid, unprivilegedGid) != 0
            || setresuid(unprivilegedUid, unprivilegedUid, unprivilegedUid) != 0)
            _exit(125);
        // _exit: the child must not run the parent's exit handlers.
        _exit(fn() & 0xff);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code == 125 ? -1 : code;
}

QStringList unprivilegedCommandPrefix()
{
    if (!isRoot())
        return {};
    return {QStringLiteral("setpriv"),
            QStringLiteral("--reuid=%1").arg(unprivilegedUid),
            QStringLiteral("--regid=%1").arg(unprivilegedGid),
            QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}

}
