#pragma once

#include "core/services/fileassociation.h"

#include <QStringList>

namespace OB {

class Path;

// The applications that the desktop registers for a file's type.
class FileAssociations
{
public:
    FileAssociations() = delete;

    // From the file's MIME type, its aliases and ancestors, the desktop's
    // default application ("xdg-mime") and the "mimeinfo.cache" files and
    // desktop entries of the XDG data folders. Installed applications only,
    // the default first. Blocks: runs external programs.
    static QList<FileAssociation> getFileAssociations(const Path& file);

    // The XDG data folders searched, in order: XDG_DATA_DIRS, XDG_DATA_HOME,
    // then the home folder's ".local/share", without duplicates. Unset
    // variables take their standard defaults.
    static QStringList dataDirs();
};

}
