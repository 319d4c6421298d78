#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"
#include "core/services/reportthrottle.h"

#include <QObject>

namespace OB {

// Counts what lies below a list of items, once, on a thread that its caller
// creates and stops by interruption. The items themselves are not counted.
// The first folder that cannot be listed ends the count with the error status;
// an interrupted count reports the aborted status (0) and no counts.
class ContentInfoWorker : public QObject
{
    Q_OBJECT

public:
    explicit ContentInfoWorker(const PathInfos& items);

public slots:
    // Counts, reporting the running value at most every 67 ms, then reports
    // the final value and finishes.
    void start();

signals:
    void progress(OB::DirContentInfo info);
    void finished();

private:
    void updateRecursive(const PathInfo& item);
    bool isStopped() const;
    void reportThrottled();

    PathInfos m_items;
    DirContentInfo m_info;
    ReportThrottle m_throttle;
};

}
