#pragma once

#include "casechecks.h"

#include <QString>

namespace OB::Bench {

// The cases of the search and duplicates tools: their worker threads over a
// tree, as the tool windows start them. They run in a small program of their
// own that links the GUI library but starts a plain core application, so
// that neither side pays for a window system it does not use.
class ToolCases
{
public:
    static bool supports(const QString& id);
    // The time of the work in nanoseconds, or -1 when it failed.
    static qint64 run(const QString& id, const CaseOptions& options);
};

}
