#include "core/tasks/coreobjects.h"

#include "core/services/bookmarks.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/pathparser.h"

namespace OB {

CoreObjects::CoreObjects(QObject* parent)
    : CoreServices(parent),
      m_archiveManager(std::make_unique<ArchiveManager>())
{
    // With the trailing '/' an archive is entered, so a bookmarked archive
    // root stays a folder instead of turning into the archive file.
    bookmarks()->setPathResolver([](const Path& path) {
        return PathParser::parsePath(path.asString(), nullptr).pathInfo.path;
    });
}

CoreObjects::~CoreObjects()
{
    // The service thread's workers use the archive manager: the thread ends
    // before the manager goes.
    stopServiceThread();
}

ArchiveManager* CoreObjects::archiveManager()
{
    return instance()->m_archiveManager.get();
}

}
