#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QObject>
#include <QThread>

namespace OB {

class DirInfoCollectingWorker;

// Measures the content of folders for one directory listing, on a thread of
// its own. Folders wait in a queue and go to the worker one at a time, so a
// large selection makes neither a burst of threads nor of queued work; the
// listing's own folder goes first and yields the results of all its direct
// subfolders in one pass. Used on the listing's thread.
class DirInfoCollector : public QObject
{
    Q_OBJECT

public:
    explicit DirInfoCollector(QObject* parent);
    ~DirInfoCollector() override;

    // Measures the listing's own folder; replaces a base folder still waiting.
    void collectBaseDir(const PathInfo& dir);
    void collectSubDirs(const PathInfos& dirs);
    // Forgets what waits and aborts the walk in progress. A request already
    // handed to the worker still runs and reports; listeners ignore paths
    // they no longer show.
    void reset();

    // For observers of the worker's own signals.
    DirInfoCollectingWorker* worker() const { return m_worker; }

public slots:
    void onCollected(const OB::Path& path, OB::DirContentInfo info);

signals:
    void requested(const OB::PathInfo& dir, bool isBaseDir);
    void collected(const OB::Path& path, const OB::DirContentInfo& info);

private:
    void collectNext();

    QThread m_thread;
    DirInfoCollectingWorker* m_worker = nullptr;
    PathInfos m_queue;
    PathInfo m_baseDir;  // null when none waits
};

}
