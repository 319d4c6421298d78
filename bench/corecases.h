#pragma once

#include "casechecks.h"

#include <QString>

namespace OB::Bench {

// The cases of the core alone (listing, sorting, checksums, comparing,
// copying, moving, deleting, archive listing, folder content). They run in a
// small program of their own that links only the core and starts a plain core
// application, as a program of the core would.
class CoreCases
{
public:
    static bool supports(const QString& id);
    // The time of the work in nanoseconds, or -1 when it failed.
    static qint64 run(const QString& id, const CaseOptions& options);
};

}
