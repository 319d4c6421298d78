#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/result.h"

namespace OB {

class ArchiverCallback;

// How far a typed path could be followed.
struct ParseResult
{
    // Success when the whole text was followed; otherwise why not.
    Result result;
    // The location the text denotes: the items found as the file system or
    // the archive listing reported them, then the rest as typed.
    Path path;
    // The last component found; null once a component was not found.
    PathInfo pathInfo;
    // The existing item where the walk had to stop: a file where a folder was
    // needed, or an archive that could not be listed; else null.
    Path stopPath;
};

// Walks typed or stored path text from the root, one component at a time,
// entering archives of enabled formats on the way.
class PathParser
{
public:
    PathParser() = delete;

    // The text is taken as absolute ('~' and relative text are not expanded).
    // May block while the archiver lists an archive; the callback (may be
    // null) answers its password question.
    static ParseResult parsePath(QString text, ArchiverCallback* callback);
};

}
