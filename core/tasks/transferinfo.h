#pragma once

#include "core/paths/filesystem.h"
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
    // The stamp of that item from the same look: an answer about it holds
    // only while the item still has it. Null when the target was free, and
    // inside an archive.
    FileSystem::Stamp existingStamp;
    // Of an existing folder that an answer replaces: the stamp of the tree
    // below it (FileSystem::treeStamp) when the answer was given, which the
    // answer covers and nothing else. Empty otherwise.
    QByteArray existingTree;
    bool skip = false;
    bool overwrite = false;
    // Replace the existing target only when the source is the newer one, as
    // the times of both are when the item is written.
    bool keepNewer = false;
    // Keep the existing target and give the new item a cloned name.
    bool rename = false;
    // Done by renaming (same drive, or inside one archive) instead of copy and delete.
    bool actualMove = false;

    // What an answer to replace the existing target covers.
    FileSystem::Covered covered() const { return {existingStamp, existingTree}; }
};

using TransferInfos = QList<TransferInfo>;

}

// Paths and plain values only: a plan of many thousand items grows in place
// rather than by copying every item to a new block.
Q_DECLARE_TYPEINFO(OB::TransferInfo, Q_RELOCATABLE_TYPE);
