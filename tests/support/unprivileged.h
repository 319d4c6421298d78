#pragma once

#include <QStringList>

#include <functional>
#include <memory>

class QCoreApplication;

namespace OB::Test {

// The user id that unprivileged pieces of a test run as ("nobody").
constexpr int unprivilegedUid = 65534;
constexpr int unprivilegedGid = 65534;

// True when the process runs as root, which ignores permission bits.
bool isRoot();

// A piece of a test that runs with the privileges of an ordinary user. It
// gets its arguments as texts and returns a code: test macros do not report
// from a piece. Define one at file scope with
// OB_UNPRIVILEGED_PIECE(name, arguments) { ... return code; }.
using UnprivilegedPiece = int (*)(const QStringList& arguments);
// Names are unique within a test program.
bool registerUnprivilegedPiece(const char* name, UnprivilegedPiece piece);

// Runs the piece and returns its code. As root the test program is started
// again under setpriv as "nobody", and only the piece runs in that new
// process: nothing of this process's memory, threads or locks goes with it,
// so pass everything the piece needs as arguments. Otherwise it runs in place.
// Returns -1 when the piece is unknown or its process could not start, crashed
// or ended without a code.
int runUnprivileged(const char* piece, const QStringList& arguments = {});

// Makes and prepares the application object of a piece's process.
using PieceApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;

// For the main function of a test program: whether this process was started
// to run a piece, and running it (the program's exit code). Without a factory
// the piece gets a prepared QGuiApplication.
bool isUnprivilegedPieceRun(int argc, char** argv);
int runRequestedPiece(int argc, char** argv, const PieceApplicationFactory& makeApplication = {});
// The same with the prepared QGuiApplication of the core's tests.
int runRequestedCorePiece(int argc, char** argv);

// The command prefix that starts an external program as an ordinary user
// ("setpriv ..." as root, empty otherwise).
QStringList unprivilegedCommandPrefix();

}

#define OB_UNPRIVILEGED_PIECE(name, arguments)                                                     \
    static int name(const QStringList& arguments);                                                 \
    [[maybe_unused]] static const bool name##Registered = OB::Test::registerUnprivilegedPiece(#name, &name); \
    static int name(const QStringList& arguments)
