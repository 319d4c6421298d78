#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace OB::Bench {

// One timed run of a program.
struct Measurement
{
    qint64 nanoseconds = -1;
    qint64 peakKib = 0;    // the child's peak resident memory
    QString error;         // empty when the run succeeded

    bool ok() const { return error.isEmpty(); }
};

// Runs the standard tools and this program's own case runner as child
// processes, so that both sides are measured the same way and the peak memory
// of each run is its own.
class BenchRunner
{
public:
    // Wall time from start to exit of `argv`, whose output goes to /dev/null,
    // and its peak memory.
    static Measurement runTool(const QStringList& argv);

    // Runs this program with `arguments` (a case of the project); the child
    // writes the time of the work itself, without its start-up, into a file.
    static Measurement runProject(const QStringList& arguments);

    // The launcher that runTool() starts: runs argv with its output on
    // /dev/null and writes its wall time and peak memory into the file.
    // Returns the program's exit status. Runs before any Qt object exists.
    static int launch(const char* resultFile, char** argv);
    // The peak memory of this process and of the programs it waited for.
    static qint64 ownPeakKib();
    // The memory this process holds now.
    static qint64 ownResidentKib();

    // The median of the successful runs; -1 when there is none.
    static qint64 median(QList<qint64> values);
};

}
