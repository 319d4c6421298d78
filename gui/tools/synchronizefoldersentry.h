#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/tools/comparefilterflag.h"
#include "gui/tools/synchronizeaction.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace OB {

// One row of a folder comparison: a pair of items of the same relative path,
// either of which may be absent (a null path info). A value that crosses
// threads in lists. The first entry of a comparison result is its base entry:
// the two compared roots, with an empty relative path and no state.
class SynchronizeFoldersEntry : public DirListItem
{
public:
    SynchronizeFoldersEntry() = default;
    ~SynchronizeFoldersEntry() override;

    SynchronizeFoldersEntry(const SynchronizeFoldersEntry&) = default;
    SynchronizeFoldersEntry(SynchronizeFoldersEntry&&) noexcept = default;
    SynchronizeFoldersEntry& operator=(const SynchronizeFoldersEntry&) = default;
    SynchronizeFoldersEntry& operator=(SynchronizeFoldersEntry&&) noexcept = default;

    // Position in the comparison result; reports of a synchronisation
    // address the entry by it.
    int index = -1;
    // Parts joined with "/", a trailing "/" for folders: docs/, docs/a.txt.
    QString relativePath;
    PathInfo left;
    PathInfo right;
    // Of each item as the comparison (or the last step on it) saw it; a
    // step goes ahead only while the item still has it.
    FileSystem::Stamp leftStamp;
    FileSystem::Stamp rightStamp;
    SynchronizeAction action = SynchronizeAction::None;
    CompareFilterFlag state = CompareFilterFlag::None;
};

}

Q_DECLARE_METATYPE(OB::SynchronizeFoldersEntry)
