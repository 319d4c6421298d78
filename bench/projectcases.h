#pragma once

#include <QHash>
#include <QString>

namespace OB::Bench {

// The project's side of each case, run in a child process of the benchmark:
// the work is timed here, and its end is kept (WorkTimer) for the figure of
// the whole process.
class ProjectCases
{
public:
    using Options = QHash<QString, QString>;

    static bool supports(const QString& id);
    // Cases of the core alone, which run under a plain core application as a
    // program of the core would, without the GUI's start-up.
    static bool isCoreCase(const QString& id);
    // The time of the work in nanoseconds, or -1 when it failed.
    static qint64 run(const QString& id, const Options& options);
};

}
