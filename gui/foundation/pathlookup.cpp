/*
 * Both lookups go through parsePath(), which can hand the worker references to its locals because
 * result() returns only after the work has ended.
 */
#include "gui/foundation/pathlookup.h"

#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/offthreadwait.h"

namespace OB {

ParseResult PathLookup::parsePath(const QString& text, QWidget* parent)
{
    MainArchiverCallback callback(parent, QString());
    return OffThreadWait::result<ParseResult>([&] { return PathParser::parsePath(text, &callback); });
}

PathInfo PathLookup::getPathInfo(const Path& path, QWidget* parent)
{
    return parsePath(path.asString(), parent).pathInfo;
}

}
