/*
 * Walks a folder tree with an explicit stack, calling the hooks that are set. The enter lambda
 * lists a folder, reports it and pushes a level; the loop reports the next child of the top level,
 * enters it if it is a real folder, and pops the level once its children are used up. A hook that
 * ends the walk does so at once, and `left` is not called for the folders still open.
 */
#include "core/paths/treewalk.h"

#include "core/paths/filesystem.h"

#include <QHash>

#include <cerrno>

#include <vector>

namespace OB {

bool TreeWalk::walk(const PathInfo& top, int depth) const
{
    struct Level
    {
        PathInfo dir;
        int depth = 0;
        PathInfos children;
        // By name: the order given to the children is not that of the listing.
        QHash<QString, FileSystem::Stamp> stamps;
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
        int error = 0;
        PathInfos children;
        QHash<QString, FileSystem::Stamp> stamps;
        // Stamps come with the full listing, so kindsOnly has no effect when stampedItem is set.
        if (stampedItem) {
            QList<FileSystem::Stamp> listed;
            children = FileSystem::getChildPathInfos(dir.path, listed, &code);
            // Taken straight after the listing, before a later call can overwrite errno.
            error = errno;
            stamps.reserve(children.size());
            for (qsizetype i = 0; i < children.size(); ++i)
                stamps.insert(children.at(i).path.name(), listed.at(i));
        } else {
            children = kindsOnly ? FileSystem::getChildPathKinds(dir.path, &code)
                                 : FileSystem::getChildPathInfos(dir.path, &code);
            error = errno;
        }
        // A failed listing ends the walk only if this hook says so; otherwise `entered` still gets
        // the error code.
        if (code != ErrorCode::Success && unreadable && !unreadable(dir, level, error))
            return false;
        if (order)
            order(children);
        if (entered && !entered(dir, level, code))
            return false;
        stack.push_back({dir, level, std::move(children), std::move(stamps), 0});
        return true;
    };

    if (!top.isRealDir())
        return true;
    if (!enter(top, depth))
        return false;
    while (!stack.empty()) {
        Level& current = stack.back();
        if (current.next < current.children.size()) {
            // The child is copied and the index advanced now, because entering it pushes onto the
            // stack, which may move the levels and leave `current` dangling.
            const PathInfo child = current.children.at(current.next++);
            const int level = current.depth + 1;
            if (item && !item(child, level))
                return false;
            if (stampedItem && !stampedItem(child, current.stamps.value(child.path.name()), level))
                return false;
            if (child.isRealDir() && !enter(child, level))  // `current` is gone from here
                return false;
            continue;
        }
        // Moved out before the pop destroys the level, as `left` needs its folder and depth.
        // Skipped folders were never pushed and do not get here.
        const Level done = std::move(current);
        stack.pop_back();
        if (left && !left(done.dir, done.depth))
            return false;
    }
    return true;
}

}
