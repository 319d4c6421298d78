#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QList>

namespace OB {

// The planned transfer of one item: where it comes from, where it goes, what
// already exists there and what the user decided about it.
class TransferInfo
{
public:
    PathInfo source;
    Path target;
    // What existed at the target when the plan was made; null when it was free.
    PathInfo existingTarget;
    bool skip = false;
    bool overwrite = false;
    // Keep the existing target and give the new item a cloned name.
    bool rename = false;
    // Done by renaming (same drive, or inside one archive) instead of copy and delete.
    bool actualMove = false;
};

using TransferInfos = QList<TransferInfo>;

}
