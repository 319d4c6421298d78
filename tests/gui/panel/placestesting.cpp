#include "placestesting.h"

#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"

#include <QCoreApplication>
#include <QThread>

namespace OB::Test {

void replaceDrives(const DriveInfos& drives)
{
    DrivesWatcher* watcher = CoreObjects::drivesWatcher();
    watcher->setActive(false);
    // A request already queued on the service thread is answered before this
    // call returns; its answer is handled by the events processed below.
    auto* probe = new QObject;
    probe->moveToThread(CoreObjects::serviceThread());
    QMetaObject::invokeMethod(probe, [] {}, Qt::BlockingQueuedConnection);
    probe->deleteLater();
    QCoreApplication::processEvents();
    watcher->setActive(false);
    watcher->onDrivesRetrieved(drives);
    watcher->setActive(false);
}

DriveInfo makeDrive(const QString& root, const QString& name, bool available)
{
    DriveInfo drive;
    drive.path = Path::fromString(root, true);
    drive.name = name;
    drive.valid = true;
    drive.ready = available;
    drive.bytesTotal = 1000;
    return drive;
}

}
