#pragma once

#include "testprogram.h"

#include <QString>

class QProcess;

namespace OB::Test {

// Another run of the program on the same account at the same time: the
// running test function (and data row) run again in another process of the
// test program, on this process's home, XDG folders and settings store. The
// function serves both sides: in the other process step() names what it is
// to do there, and the function, once join() has put it on the starter's
// folders and store, does that step alone and returns. What its end writes
// (the services and the core objects going away) is what the other run
// leaves when it ends.
class OtherInstance
{
public:
    // The step this process was started for; empty in the test's own process.
    static QString step();
    // In the other process, while no core object set exists (between the two
    // halves of a restart of the session or of the private core): takes the
    // starter's home, XDG folders and settings store.
    static void join();
    // Runs the step in another process and waits for its end.
    static ChildRun run(const QString& step);
    // The same in two halves, for a test that acts while the other run goes
    // on: starts it in `process`, then waits for its end.
    static void start(const QString& step, QProcess& process);
    static ChildRun finish(QProcess& process);
};

}
