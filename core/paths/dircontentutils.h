#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QString>

namespace OB {

// The content of a selection: counts and their text.
class DirContentUtils
{
public:
    DirContentUtils() = delete;

    // Counts of a flat list of items, complete.
    static DirContentInfo getContentInfo(const PathInfos& infos);
    // "2 folder(s), 5 file(s) (*.txt), 1 symlink(s)", or "empty".
    static QString formatDirContent(int dirs, int files, int symlinks, const QString& commonExtension);
    // The name of a single item, else the counted form.
    static QString formatDirContent(const DirContentInfo& info, const PathInfos& infos);
};

}
