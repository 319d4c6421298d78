#pragma once

#include <QStringList>

#include <functional>

namespace OB::Test {

// The user id that unprivileged pieces of a test run as ("nobody").
constexpr int unprivilegedUid = 65534;
constexpr int unprivilegedGid = 65534;

// True when the process runs as root, which ignores permission bits.
bool isRoot();

// Runs `fn` with the privileges of an ordinary user and returns its result.
// As root it runs in a forked child that drops to "nobody" first; otherwise it
// runs in place. Returns -1 when the child could not be started or crashed.
// Test macros do not report from the child: return a code and compare it.
int runUnprivileged(const std::function<int()>& fn);

// The command prefix that starts an external program as an ordinary user
// ("setpriv ..." as root, empty otherwise).
QStringList unprivilegedCommandPrefix();

}
