#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/archives/pathparser.h"

class QWidget;

namespace OB {

// Typed or remembered paths made into items, archives on the way opened with
// their questions over the given widget. The archiver runs off the GUI thread,
// which keeps painting meanwhile. GUI thread only.
class PathLookup
{
public:
    PathLookup() = delete;

    static ParseResult parsePath(const QString& text, QWidget* parent);
    static PathInfo getPathInfo(const Path& path, QWidget* parent);
};

}
