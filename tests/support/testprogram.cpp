/*
 * Collects test classes in a map while static initialisers run; the program's main function then
 * picks one by the first argument and runs it. The chosen name is kept for the life of the
 * process, so a running test can start the same program again for just its current function and
 * data row. The child's result is judged from both its exit state and the PASS line it prints.
 */
#include "testprogram.h"

#include "unprivileged.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace OB::Test {

namespace {

struct Registration
{
    TestClassRun run = nullptr;
    PieceRun runPiece = nullptr;
};

std::map<std::string, Registration>& registry()
{
    // Built on first use, since registrations in other source files may run before this file's own
    // statics are initialised.
    static std::map<std::string, Registration> classes;
    return classes;
}

QString& runningClass()
{
    static QString name;
    return name;
}

// tests/gui/viewers/tst_hexview.cpp -> hexview
std::string classNameOf(const char* sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.rfind("tst_", 0) == 0)
        name.erase(0, 4);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

}

bool registerTestClass(const char* sourceFile, TestClassRun run, PieceRun runPiece)
{
    const std::string name = classNameOf(sourceFile);
    auto& classes = registry();
    // Pieces run in a process of the program without a class: all of its
    // classes must start them alike.
    const bool samePieces = classes.empty() || classes.begin()->second.runPiece == runPiece;
    // emplace() refuses a name that is already present: a/tst_x.cpp and b/tst_x.cpp both reduce to
    // "x" and would collide here.
    if (!classes.emplace(name, Registration{run, runPiece}).second || !samePieces) {
        std::fprintf(stderr, "test class %s registered twice or with another kind of main\n", name.c_str());
        std::abort();
    }
    return true;
}

QStringList testClassArguments(const QStringList& arguments)
{
    // The name is empty until runTestProgram() has chosen a class, so this is of use only from a
    // running test.
    return QStringList{runningClass()} + arguments;
}

ChildRun runCurrentTestInChild(const QHash<QString, QString>& variables)
{
    QProcess child;
    startCurrentTestInChild(variables, child);
    return finishChild(child);
}

void startCurrentTestInChild(const QHash<QString, QString>& variables, QProcess& child)
{
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    // The test library selects a single data row by "function:tag".
    if (const char* tag = QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), testClassArguments({function}));
}

ChildRun finishChild(QProcess& child)
{
    // The test library prints "name()" for a function without data rows.
    QString passed = QStringLiteral("::") + QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        passed += QLatin1Char('(') + QString::fromUtf8(tag) + QLatin1Char(')');
    else
        passed += QStringLiteral("()");

    ChildRun run;
    // Waits four minutes at most; after kill() the second wait lets the process end before its
    // remaining output is read.
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
        run.output = "the child did not finish: " + child.readAll();
        return run;
    }
    run.output = child.readAll();
    // A skipped or missing function must not count as passed.
    bool ran = false;
    // The leading "::" in the expected ending keeps opens() from matching the line of reopens().
    for (const QByteArray& line : run.output.split('\n'))
        ran = ran || (line.startsWith("PASS   : ") && line.endsWith(passed.toUtf8()));
    run.passed = ran && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

int runTestProgram(int argc, char** argv)
{
    const auto& classes = registry();
    if (classes.empty()) {
        std::fprintf(stderr, "no test class in this program\n");
        return 1;
    }
    // Checked before the name lookup, as argv[1] then holds an option and not a class. The first
    // entry serves as well as another, because registration insists on one runPiece for all.
    if (isUnprivilegedPieceRun(argc, argv))
        return classes.begin()->second.runPiece(argc, argv);

    const auto found = argc >= 2 ? classes.find(argv[1]) : classes.end();
    if (found == classes.end()) {
        std::fprintf(stderr, "usage: %s <test class> [test library arguments]\ntest classes:", argv[0]);
        for (const auto& entry : classes)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    runningClass() = QString::fromStdString(found->first);
    // The test library sees the program's name and what follows the class.
    std::vector<char*> arguments{argv[0]};
    // For "prog hexview opens" the class gets {prog, opens} and argc 2 instead of 3; the closing
    // null is not counted.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second.run(argc - 1, arguments.data());
}

}
