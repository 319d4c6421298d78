#pragma once

#include "core/paths/path.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace OB {

// One drive the user can browse: the root folder or a volume below "/media/".
// A drive is available while it is both valid and ready.
class DriveInfo
{
public:
    bool isAvailable() const { return valid && ready; }

    friend bool operator==(const DriveInfo& a, const DriveInfo& b)
    {
        return a.fileSystemType == b.fileSystemType && a.path == b.path && a.name == b.name
            && a.bytesAvailable == b.bytesAvailable && a.bytesTotal == b.bytesTotal && a.valid == b.valid
            && a.ready == b.ready && a.driveType == b.driveType;
    }
    friend bool operator!=(const DriveInfo& a, const DriveInfo& b) { return !(a == b); }

    QString fileSystemType;
    Path path;
    QString name;
    qint64 bytesAvailable = 0;
    qint64 bytesTotal = 0;
    bool valid = false;
    bool ready = false;
    int driveType = 0;   // an OB::FileSystem::DriveType
};

using DriveInfos = QList<DriveInfo>;

}

Q_DECLARE_METATYPE(OB::DriveInfo)
Q_DECLARE_METATYPE(OB::DriveInfos)
