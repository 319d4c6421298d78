/*
 * Binds the archive look-ups of PathUtils to the preferences: both methods pass
 * isEnabledArchiveExtension as the test of an extension, and no answer is kept here between calls.
 */
#include "core/services/archivepaths.h"

#include "core/paths/pathutils.h"
#include "core/services/corepreferences.h"

namespace OB {

namespace {

bool isEnabledArchiveExtension(const QString& extension)
{
    return CorePreferences::isEnabledArchiveFormat(extension);
}

}

PathInfo ArchivePaths::getArchiveFileForArchivedItem(const QString& text)
{
    return PathUtils::getArchiveFileForArchivedItem(text, isEnabledArchiveExtension);
}

Path ArchivePaths::getCommonArchiveFile(const QStringList& texts, bool& mixed)
{
    return PathUtils::getCommonArchiveFile(texts, mixed, isEnabledArchiveExtension);
}

}
