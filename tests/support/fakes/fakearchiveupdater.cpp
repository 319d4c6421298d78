/*
 * Stands in for ArchiveUpdater: registering a file only records the call in FakeLog, with the
 * archived path before the temporary file.
 */
#include "fakelog.h"

#include "gui/app/archiveupdater.h"

namespace OB {

ArchiveUpdater::ArchiveUpdater(QObject* parent) : QObject(parent)
{
}

void ArchiveUpdater::registerFile(const Path& archivedPath, const Path& temporaryFile)
{
    Test::FakeLog::record(QStringLiteral("ArchiveUpdater::registerFile"),
                          {QVariant::fromValue(archivedPath), QVariant::fromValue(temporaryFile)});
}

}
