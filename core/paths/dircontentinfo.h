#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace OB {

// What a folder or a selection holds: counts of folders, files and links,
// their total size and their latest modification time.
struct DirContentInfo
{
    enum Status : qint32 {
        None = 0,       // nothing collected, also the outcome of an aborted collection
        Requested = 1,  // a result is awaited
        Complete = 2,
        Error = 3,      // some folder could not be listed
    };

    qint32 status = None;
    qint32 dirs = 0;
    qint32 files = 0;
    qint32 symlinks = 0;
    qint64 totalSize = 0;
    qint64 latestTime = 0;

    friend bool operator==(const DirContentInfo&, const DirContentInfo&) = default;
};

}

Q_DECLARE_METATYPE(OB::DirContentInfo)
