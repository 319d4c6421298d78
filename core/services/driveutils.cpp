/*
 * Answers two questions about a path from the live drive list of the core services: whether going
 * up stays inside its drive, and what that drive is called.
 */
#include "core/services/driveutils.h"

#include "core/services/coreservices.h"
#include "core/services/driveswatcher.h"

namespace OB {

bool DriveUtils::canGoToParentFolder(const Path& path)
{
    return path.hasParent() && !CoreServices::drivesWatcher()->driveExists(path);
}

QString DriveUtils::getDriveName(const Path& path)
{
    const DrivesWatcher* watcher = CoreServices::drivesWatcher();
    if (watcher == nullptr || path.isNull())
        return QString();
    const DriveInfo info = watcher->driveInfo(path.drive());
    return info.name.isEmpty() ? info.path.name() : info.name;
}

}
