/*
 * Tells hidden items by a leading dot in their name alone and reduces a listing to its paths, in
 * the same order.
 */
#include "core/paths/pathinfo.h"

namespace OB {

bool PathInfo::isHidden() const
{
    const QString n = path.name();
    return !n.isEmpty() && n.at(0) == QLatin1Char('.');
}

Paths PathInfos::toPaths() const
{
    Paths paths;
    paths.reserve(size());
    for (const PathInfo& info : *this)
        paths.append(info.path);
    return paths;
}

}
