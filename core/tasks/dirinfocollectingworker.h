#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QMutex>
#include <QObject>

namespace OB {

class CachedArchive;

// Measures folders on the thread of its collector, one request at a time.
// Local folders are walked without following links; folders inside an
// archive are counted from the archive listing cache.
class DirInfoCollectingWorker : public QObject
{
    Q_OBJECT

public:
    DirInfoCollectingWorker() = default;

    // Any thread. Stops the local walk in progress; the next request starts afresh.
    void abort() { setIsAborted(true); }
    bool isAborted() const;
    void setIsAborted(bool aborted);
    bool isIdle() const;
    void setIsIdle(bool idle);

public slots:
    // The base folder yields a result for each of its direct subfolders, as
    // each is finished, and a last one for itself; any other folder one
    // result. A walk that is aborted reports nothing more.
    void collect(const OB::PathInfo& dir, bool isBaseDir);

signals:
    void collected(const OB::Path& path, OB::DirContentInfo info);
    // After every request, once the worker is idle again, whether the request
    // reported anything or was aborted.
    void requestFinished();

private:
    // Depth 0 is the base folder, 1 a folder whose result is wanted; folders
    // at these depths are reported when finished. A file is counted alone.
    DirContentInfo collectDirContentInfo(const PathInfo& info, int depth);
    // From the archive cache only. An archive that is not cached, whose
    // listing failed or whose file is gone gives one result with the error
    // status and no counts.
    void collectArchivedDirContentInfo(const PathInfo& dir, bool isBaseDir);
    static bool hasCountableListing(const CachedArchive& archive);
    // Every record in the folder at any depth, its own record included.
    DirContentInfo doCollectArchivedDir(const CachedArchive& archive, const Path& dir);

    // Set for a request that is to stop: by abort(), or when the thread is
    // asked to end (the collector is going away).
    bool shouldStop() const;

    mutable QMutex m_mutex;
    bool m_aborted = false;
    bool m_idle = true;
};

}
