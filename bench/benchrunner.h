#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace OB::Bench {

// One timed run of a program.
struct Measurement
{
    // From the start of the process to its exit, for either side: the
    // project's destructors and shutdown count as the tool's do. The checks
    // of the result run in the benchmark after the process ended.
    qint64 processNs = -1;
    // The project's work alone, timed inside its process after start-up;
    // -1 for a tool.
    qint64 workNs = -1;
    qint64 peakKib = 0;    // the child's peak resident memory
    QString answer;        // what the project's case says it did, for the checks
    QString error;         // empty when the run succeeded

    bool ok() const { return error.isEmpty(); }
};

// Minimum, median and maximum of a side's runs.
struct Spread
{
    qint64 min = -1;
    qint64 median = -1;
    qint64 max = -1;

    static Spread of(QList<qint64> values);
    bool isValid() const { return median >= 0; }
    // Whether either median lies within the other side's range: the ratio
    // of the two is then not telling.
    bool overlaps(const Spread& other) const;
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

    // Runs `program` (this one, or the driver of the core's cases) with
    // `arguments` (a case of the project) through the same launcher as a
    // tool; the child writes the time of the work itself and its answer
    // (caseAnswer()) into files.
    static Measurement runProject(const QString& program, const QStringList& arguments);
    // The child's side of runProject(): runs the case of "--child ID" with the
    // options of "--set KEY=VALUE" through `run` and writes its figures to the
    // file of "--result FILE", its answer beside it. Returns the exit status.
    using CaseRun = std::function<qint64(const QString& id, const QHash<QString, QString>& options)>;
    static int runChild(const QStringList& arguments, const CaseRun& run);

    // The launcher that both sides are started by: runs argv with its output
    // on /dev/null and writes its wall time to its exit and its peak memory
    // into the file. Returns the program's exit status. Runs before any Qt
    // object exists.
    static int launch(const char* resultFile, char** argv);
    // Now on the monotonic clock.
    static qint64 monotonicNs();
    // The peak memory of this process and of the programs it waited for.
    static qint64 ownPeakKib();
    // The memory this process holds now.
    static qint64 ownResidentKib();
};

}
