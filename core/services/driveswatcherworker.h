#pragma once

#include "core/services/driveinfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace OB {

// Lists the drives on the shared service thread: "/" and the volumes mounted
// below "/media/", each answer sent as a copy through drivesRetrieved.
class DrivesWatcherWorker : public QObject
{
    Q_OBJECT

public:
    // What the system reports about one mounted volume.
    struct Volume
    {
        QString rootPath;
        QString name;
        QByteArray fileSystemType;
        qint64 bytesTotal = 0;
        qint64 bytesAvailable = 0;
        bool valid = false;
        bool ready = false;
    };
    using Volumes = QList<Volume>;
    // Called on the service thread; an empty function means the system's volumes.
    using VolumeSource = std::function<Volumes()>;

    explicit DrivesWatcherWorker(QObject* parent = nullptr, VolumeSource source = {});

    static Volumes mountedVolumes();

public slots:
    void requestDrives();

signals:
    void drivesRetrieved(OB::DriveInfos drives);

private:
    VolumeSource m_source;
};

}
