#pragma once

#include "core/services/driveinfo.h"
#include "core/services/driveswatcherworker.h"

#include <QObject>

class QTimer;

namespace OB {

// The live list of drives. Its worker polls the volumes on the shared service
// thread, one request at a time, 1000 ms after the previous answer was handled;
// each answer is compared with the list and what changed is signalled. The list
// is read and written on the watcher's own thread only.
class DrivesWatcher : public QObject
{
    Q_OBJECT

public:
    // The drives present now are read before the constructor returns, so
    // nobody sees them announced as added.
    explicit DrivesWatcher(QObject* parent = nullptr, DrivesWatcherWorker::VolumeSource source = {});
    ~DrivesWatcher() override;

    const DriveInfos& driveInfos() const { return m_drives; }
    DriveInfo driveInfo(const Path& root) const;
    bool driveExists(const Path& path) const;
    Paths drives() const;
    void setActive(bool active);

public slots:
    void onDrivesRetrieved(OB::DriveInfos drives);

signals:
    void drivesChanged();
    void driveAdded(const OB::DriveInfo& info);
    void driveChanged(const OB::DriveInfo& info);
    void driveRemoved(const OB::Path& path);

private:
    DriveInfos m_drives;
    QTimer* m_timer = nullptr;
    DrivesWatcherWorker* m_worker = nullptr;
};

}
