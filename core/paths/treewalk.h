#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"

#include <functional>

namespace OB {

// Walks a local folder tree depth first, in listing order, without entering
// links. It keeps its own stack, so a tree thousands of levels deep costs
// memory, not the thread's stack. Every callback may end the walk by
// returning false.
class TreeWalk
{
public:
    enum class Visit { Enter, Skip, Stop };

    // A real folder about to be listed, the top included: Skip passes over
    // it unlisted, Stop ends the walk. Unset, every folder is entered.
    std::function<Visit(const PathInfo& dir, int depth)> entering;
    // A folder was listed (a failed listing leaves it without children).
    std::function<bool(const PathInfo& dir, int depth, ErrorCode listing)> entered;
    // A folder that could not be listed, with the system's error number,
    // before `entered`: it is walked as if empty, but nothing is known of it.
    std::function<bool(const PathInfo& dir, int depth, int error)> unreadable;
    // An item below the top folder, before a folder among them is entered.
    std::function<bool(const PathInfo& item, int depth)> item;
    // The same with the item's stamp (FileSystem::stamp, links not
    // followed), taken by the same look as its info: a walk that keeps the
    // stamps saves a call per item. Called after `item`.
    std::function<bool(const PathInfo& item, const FileSystem::Stamp& stamp, int depth)> stampedItem;
    // A folder whose items have all been walked.
    std::function<bool(const PathInfo& dir, int depth)> left;
    // Puts the items of a listed folder in the order they are walked; unset,
    // they come in listing order.
    std::function<void(PathInfos& items)> order;
    // Lists with only the kinds of the items (FileSystem::getChildPathKinds):
    // a walk that reads the status of few items saves a call per item.
    bool kindsOnly = false;

    // Walks the tree below `top` (at `depth`); nothing when it is no real
    // folder. False when a callback ended the walk.
    bool walk(const PathInfo& top, int depth = 0) const;
};

}
