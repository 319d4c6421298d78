#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QString>
#include <QStringList>

namespace OB {

// Archives in path text, of the formats the preferences enable.
class ArchivePaths
{
public:
    ArchivePaths() = delete;

    // The archive file that the text of an archived item passes through.
    static PathInfo getArchiveFileForArchivedItem(const QString& text);
    // The archive shared by all texts; null and `mixed` set when some lie in
    // an archive and others not, or in different ones.
    static Path getCommonArchiveFile(const QStringList& texts, bool& mixed);
};

}
