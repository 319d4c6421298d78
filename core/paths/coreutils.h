#pragma once

#include "core/paths/pathinfo.h"

namespace OB {

// Stateless helpers of the core.
class CoreUtils
{
public:
    CoreUtils() = delete;

    // The parent shared by every item, or the null path when the list is empty
    // or any two parents differ (parents are compared, not ancestors).
    template <class List>
    static Path findCommonParentDir(const List& items);

    // --- Progress and change reports ---

    // Tasks, the task broadcast and the workers send at most one report per
    // this many milliseconds.
    static constexpr int reportDelayMilliseconds() { return 67; }

private:
    static const Path& pathOf(const Path& p) { return p; }
    static const Path& pathOf(const PathInfo& info) { return info.path; }
};

template <class List>
Path CoreUtils::findCommonParentDir(const List& items)
{
    if (items.isEmpty())
        return Path();
    const Path parent = pathOf(items.first()).parent();
    for (const auto& item : items) {
        if (pathOf(item).parent() != parent)
            return Path();
    }
    return parent;
}

}
