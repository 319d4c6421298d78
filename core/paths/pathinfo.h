/*
 * Answers what kind of item a listing entry is from two sources held in memory: the folder flag of
 * the path and the bits of the mode. The two are independent, so a link is told by its mode even
 * where its path says file or folder.
 */
#pragma once

#include "core/paths/path.h"

namespace OB {

// A path with what a listing knows about the item: size in bytes, modification
// time in seconds since the epoch and the low 16 bits of its POSIX st_mode.
class PathInfo
{
public:
    PathInfo() = default;
    PathInfo(const Path& path, qint64 size, qint64 timestamp, quint16 mode)
        : path(path)
        , size(size)
        , timestamp(timestamp)
        , mode(mode)
    {
    }

    bool isNull() const { return path.isNull(); }
    bool isHidden() const;
    // The top four bits hold the file type and must be compared as a whole: a link with mode
    // 0xA1FF gives 0xA000, while testing single bits would also match other types.
    bool isSymLink() const { return (mode & 0xF000) == 0xA000; }
    bool isLink() const { return isSymLink(); }
    bool isRealFile() const { return path.isFile() && !isSymLink(); }
    bool isRealDir() const { return path.isDir() && !isSymLink(); }
    // This is the owner's execute bit only; group and others are not looked at, and folders can
    // have it too.
    bool isExecutable() const { return (mode & 0x40) != 0; }
    bool isAppBundle() const { return false; }

    friend bool operator==(const PathInfo& a, const PathInfo& b)
    {
        // The plain numbers come first, so that most differing entries are told apart before the
        // chain of path nodes is compared.
        return a.size == b.size && a.timestamp == b.timestamp && a.mode == b.mode && a.path == b.path;
    }
    friend bool operator!=(const PathInfo& a, const PathInfo& b) { return !(a == b); }

    Path path;
    qint64 size = 0;
    qint64 timestamp = 0;
    quint16 mode = 0;
};

class PathInfos : public QList<PathInfo>
{
public:
    using QList<PathInfo>::QList;
    PathInfos() = default;
    PathInfos(const QList<PathInfo>& other) : QList<PathInfo>(other) {}
    PathInfos(QList<PathInfo>&& other) : QList<PathInfo>(std::move(other)) {}

    Paths toPaths() const;
};

}

Q_DECLARE_TYPEINFO(OB::PathInfo, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(OB::PathInfo)
Q_DECLARE_METATYPE(OB::PathInfos)
