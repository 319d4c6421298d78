#pragma once

#include "bookmarkstesting.h"
#include "core/services/driveinfo.h"

#include <QList>

namespace OB::Test {

// Stops the session's drive polling, lets an answer already on its way
// arrive, then puts these drives in the watcher's list as a poll would.
void replaceDrives(const DriveInfos& drives);
DriveInfo makeDrive(const QString& root, const QString& name, bool available);

}
