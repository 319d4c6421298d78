#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QProcess;

// A test program holds the test classes of one folder; its first argument
// names the class to run (the file tst_<name>.cpp registers it as <name>), the
// rest goes to the test library. Each class still runs in a process of its own.

namespace OB::Test {

// Runs one test class with the arguments the test library sees; returns its exit code.
using TestClassRun = int (*)(int argc, char** argv);
// Runs an unprivileged piece in a process started for it (see unprivileged.h).
using PieceRun = int (*)(int argc, char** argv);

// For the main macros: registers the class of a test source file under the
// file's name, with how its program runs pieces.
bool registerTestClass(const char* sourceFile, TestClassRun run, PieceRun runPiece);

// The arguments that start the running test class again in a new process of
// this program, followed by the given ones (test functions, options).
QStringList testClassArguments(const QStringList& arguments = {});

// What the running test function (and its data row) did when it ran again in
// a new process of this program.
struct ChildRun
{
    bool passed = false;
    QByteArray output;
};

// Runs the running test function (and its data row) again in a new process
// of this program with these variables added to its environment; passed only
// when the function ran there and passed.
ChildRun runCurrentTestInChild(const QHash<QString, QString>& variables);
// The same in two halves, for a test that acts while the child runs: starts
// the child in `child`, then waits for its end and tells what it did.
void startCurrentTestInChild(const QHash<QString, QString>& variables, QProcess& child);
ChildRun finishChild(QProcess& child);

// The main function of every test program.
int runTestProgram(int argc, char** argv);

}
