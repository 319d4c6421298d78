#include "core/tasks/core.h"

#include "core/paths/dircontentinfo.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/pathmapping.h"
#include "core/services/driveinfo.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/taskinfo.h"

#include <QMetaType>

namespace OB {

void Core::registerMetaTypes()
{
    // Kept in this order; the types of later services join at their places.
    qRegisterMetaType<Path>("Path");
    qRegisterMetaType<Paths>("Paths");
    // "SearchResults": the result batch of the search tool.
    qRegisterMetaType<PathMapping>("PathMapping");
    qRegisterMetaType<PathInfo>("PathInfo");
    qRegisterMetaType<PathInfos>("PathInfos");
    qRegisterMetaType<DirContentInfo>("DirContentInfo");
    qRegisterMetaType<DriveInfo>("DriveInfo");
    qRegisterMetaType<DriveInfos>("DriveInfos");
    qRegisterMetaType<CachedArchive>("CachedArchive");
    qRegisterMetaType<TaskInfo>("TaskInfo");
}

}
