#pragma once

#include "casechecks.h"

#include <QString>

namespace OB::Bench {

// The project's side of each case that needs the GUI, run in a child process
// of the benchmark under the program's own application object.
class ProjectCases
{
public:
    using Options = CaseOptions;

    static bool supports(const QString& id);
    // The time of the work in nanoseconds, or -1 when it failed.
    static qint64 run(const QString& id, const Options& options);
};

}
