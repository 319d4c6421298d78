#pragma once

#include "gui/dirlist/dirlistitem.h"

namespace OB {

// One row of the duplicates list: a file, the id of its group of equal files,
// its 1-based place in the group and the group's alternate shade.
class DuplicatesItem : public DirListItem
{
public:
    DuplicatesItem() = default;
    DuplicatesItem(const PathInfo& info, int bucketId)
        : DirListItem(info)
        , bucketId(bucketId)
    {
    }
    ~DuplicatesItem() override;
    DuplicatesItem(const DuplicatesItem&) = default;
    DuplicatesItem(DuplicatesItem&&) noexcept = default;
    DuplicatesItem& operator=(const DuplicatesItem&) = default;
    DuplicatesItem& operator=(DuplicatesItem&&) noexcept = default;

    int bucketId = -1;
    int index = 0;
    bool shade = false;
};

}
