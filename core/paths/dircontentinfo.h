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

    // Adds what another folder or item holds: counts and size add up, the
    // later time wins, and an error below makes this one an error.
    void add(const DirContentInfo& other)
    {
        dirs += other.dirs;
        files += other.files;
        symlinks += other.symlinks;
        totalSize += other.totalSize;
        latestTime = qMax(latestTime, other.latestTime);
        if (other.status == Error)
            status = Error;
    }

    friend bool operator==(const DirContentInfo&, const DirContentInfo&) = default;
};

}

Q_DECLARE_METATYPE(OB::DirContentInfo)
