#include "core/paths/treewalk.h"

#include "core/paths/filesystem.h"

#include <vector>

namespace OB {

bool TreeWalk::walk(const PathInfo& top, int depth) const
{
    struct Level
    {
        PathInfo dir;
        int depth = 0;
        PathInfos children;
        qsizetype next = 0;
    };
    std::vector<Level> stack;

    // False ends the walk; a skipped folder is left as if it had no children.
    const auto enter = [&](const PathInfo& dir, int level) {
        if (entering) {
            const Visit visit = entering(dir, level);
            if (visit == Visit::Stop)
                return false;
            if (visit == Visit::Skip)
                return true;
        }
        ErrorCode code = ErrorCode::Success;
        PathInfos children = kindsOnly ? FileSystem::getChildPathKinds(dir.path, &code)
                                       : FileSystem::getChildPathInfos(dir.path, &code);
        if (order)
            order(children);
        if (entered && !entered(dir, level, code))
            return false;
        stack.push_back({dir, level, std::move(children), 0});
        return true;
    };

    if (!top.isRealDir())
        return true;
    if (!enter(top, depth))
        return false;
    while (!stack.empty()) {
        Level& current = stack.back();
        if (current.next < current.children.size()) {
            const PathInfo child = current.children.at(current.next++);
            const int level = current.depth + 1;
            if (item && !item(child, level))
                return false;
            if (child.isRealDir() && !enter(child, level))  // `current` is gone from here
                return false;
            continue;
        }
        const Level done = std::move(current);
        stack.pop_back();
        if (left && !left(done.dir, done.depth))
            return false;
    }
    return true;
}

}
