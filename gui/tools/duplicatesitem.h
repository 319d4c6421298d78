#pragma once

#include "core/paths/filesystem.h"
#include "gui/dirlist/dirlistitem.h"

namespace OB {

// One row of the duplicates list: a file, the id of its group of equal files,
// its 1-based place in the group and the group's alternate shade.
class DuplicatesItem : public DirListItem
{
public:
    DuplicatesItem() = default;
    DuplicatesItem(const PathInfo& info, int bucketId, const FileSystem::Stamp& stamp = {})
        : DirListItem(info)
        , bucketId(bucketId)
        , stamp(stamp)
    {
    }
    ~DuplicatesItem() override;
    DuplicatesItem(const DuplicatesItem&) = default;
    DuplicatesItem(DuplicatesItem&&) noexcept = default;
    DuplicatesItem& operator=(const DuplicatesItem&) = default;
    DuplicatesItem& operator=(DuplicatesItem&&) noexcept = default;

    int bucketId = -1;
    // The file as it was found equal to the others of its group.
    FileSystem::Stamp stamp;
    int index = 0;
    bool shade = false;
};

}
