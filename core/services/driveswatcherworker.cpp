/*
 * Turns the list of mounted volumes into the drives shown to the user. Each request takes the
 * volumes from the injected source or from the system, keeps the root and those below the media
 * folder, gives each a display name and sends the whole list in one signal. No result is kept
 * between requests, so comparing with earlier answers is left to the receiver.
 */
#include "core/services/driveswatcherworker.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"

#include <QStorageInfo>

namespace OB {

DrivesWatcherWorker::DrivesWatcherWorker(QObject* parent, VolumeSource source)
    : QObject(parent)
    , m_source(std::move(source))
{
}

DrivesWatcherWorker::Volumes DrivesWatcherWorker::mountedVolumes()
{
    Volumes volumes;
    const QList<QStorageInfo> storages = QStorageInfo::mountedVolumes();
    volumes.reserve(storages.size());
    for (const QStorageInfo& storage : storages) {
        Volume volume;
        volume.rootPath = storage.rootPath();
        volume.name = storage.name();
        volume.fileSystemType = storage.fileSystemType();
        volume.bytesTotal = storage.bytesTotal();
        volume.bytesAvailable = storage.bytesAvailable();
        volume.valid = storage.isValid();
        volume.ready = storage.isReady();
        volumes.append(volume);
    }
    return volumes;
}

void DrivesWatcherWorker::requestDrives()
{
    const Volumes volumes = m_source ? m_source() : mountedVolumes();
    const QString root = QStringLiteral("/");
    const QString media = QStringLiteral("/media/");

    DriveInfos drives;
    for (const Volume& volume : volumes) {
        const bool isRoot = volume.rootPath == root;
        // The slash at the end of the prefix counts: "/media/usb" passes, "/media" itself and
        // "/mnt/data" do not.
        if (!isRoot && !volume.rootPath.startsWith(media))
            continue;
        DriveInfo info;
        info.name = volume.name.trimmed();
        info.path = Path::fromString(volume.rootPath, true);
        // The root takes its own text whatever its label; another volume whose label is empty or
        // only blanks is named after its total size.
        if (isRoot)
            info.name = Texts::get(Texts::Id::Root);
        else if (info.name.isEmpty())
            info.name = tr("%1 Drive").arg(CorePreferences::formatSize(volume.bytesTotal));
        info.driveType = int(FileSystem::getDriveType(info.path.toString()));
        info.ready = volume.ready;
        info.valid = volume.valid;
        info.bytesTotal = volume.bytesTotal;
        info.bytesAvailable = volume.bytesAvailable;
        info.fileSystemType = QString::fromUtf8(volume.fileSystemType);
        drives.append(info);
    }
    emit drivesRetrieved(drives);
}

}
