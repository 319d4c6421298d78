/*
 * Keeps a list of drives and reports how it differs from one poll to the next. A single-shot timer
 * on the watcher's thread posts a request to the worker on the service thread; the answer returns
 * as a signal, is compared with the stored list, and starts the timer again. Lookups read the list
 * as the last answer left it and do not wait for the system.
 */
#include "core/services/driveswatcher.h"

#include "core/services/coreservices.h"
#include "cpputils/qtut.h"

#include <QThread>
#include <QTimer>

namespace OB {

namespace {

constexpr int pollIntervalMs = 1000;

}

DrivesWatcher::DrivesWatcher(QObject* parent, DrivesWatcherWorker::VolumeSource source)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_worker(new DrivesWatcherWorker(nullptr, std::move(source)))
{
    // Connected before the first request, since an answer emitted with no receiver would be lost.
    QtUt::connect(m_worker, &DrivesWatcherWorker::drivesRetrieved, this, &DrivesWatcher::onDrivesRetrieved);
    // Same thread for now: the first answer is handled right here.
    m_worker->requestDrives();
    // The worker was created without a parent because Qt refuses to move an object that has one to
    // another thread.
    m_worker->moveToThread(CoreServices::serviceThread());

    m_timer->setSingleShot(true);
    m_timer->setInterval(pollIntervalMs);
    // Queued, so the timeout only posts an event and the volumes are read on the worker's thread.
    QtUt::connect(m_timer, &QTimer::timeout, m_worker, &DrivesWatcherWorker::requestDrives, Qt::QueuedConnection);
    m_timer->start();
}

DrivesWatcher::~DrivesWatcher()
{
    m_timer->stop();
    QThread* thread = m_worker->thread();
    if (thread != QThread::currentThread() && thread != nullptr && thread->isRunning()) {
        // The service thread normally ends before the watcher goes; should it
        // still run, the worker may be inside a request and must go there.
        disconnect(m_worker, nullptr, this, nullptr);
        m_worker->deleteLater();
    } else {
        // A thread that has ended runs no event loop to carry out a deferred delete, so the worker
        // is deleted directly.
        delete m_worker;
    }
}

DriveInfo DrivesWatcher::driveInfo(const Path& root) const
{
    for (const DriveInfo& info : m_drives) {
        if (info.path == root)
            return info;
    }
    return DriveInfo();
}

bool DrivesWatcher::driveExists(const Path& path) const
{
    for (const DriveInfo& info : m_drives) {
        if (info.path == path)
            return true;
    }
    return false;
}

Paths DrivesWatcher::drives() const
{
    Paths paths;
    paths.reserve(m_drives.size());
    for (const DriveInfo& info : m_drives)
        paths.append(info.path);
    return paths;
}

void DrivesWatcher::setActive(bool active)
{
    if (active && !m_timer->isActive())
        m_timer->start();
    else if (!active && m_timer->isActive())
        m_timer->stop();
}

void DrivesWatcher::onDrivesRetrieved(OB::DriveInfos drives)
{
    const DriveInfos old = m_drives;
    // Stored before any signal goes out, so a slot that asks the watcher sees the new list.
    m_drives = drives;
    DriveInfos unmatched = std::move(drives);
    bool changed = false;

    for (const DriveInfo& before : old) {
        const auto it = std::find_if(unmatched.begin(), unmatched.end(),
                                     [&](const DriveInfo& after) { return after.path == before.path; });
        if (it == unmatched.end()) {
            emit driveRemoved(before.path);
            changed = true;
            continue;
        }
        // Copied before the erase, which invalidates the iterator. Erasing pairs each new entry
        // with one old entry at most, and what remains at the end is new.
        const DriveInfo after = *it;
        unmatched.erase(it);
        if (after != before) {
            // Free space alone changes all the time; only the drive's own signal tells it.
            if (after.fileSystemType != before.fileSystemType || after.bytesTotal != before.bytesTotal
                || after.isAvailable() != before.isAvailable() || after.driveType != before.driveType
                || after.name != before.name) {
                changed = true;
            }
            // If only bytesAvailable falls from 500 to 400, driveChanged goes out but
            // drivesChanged does not.
            emit driveChanged(after);
        }
    }

    if (!unmatched.isEmpty()) {
        for (const DriveInfo& info : std::as_const(unmatched))
            emit driveAdded(info);
        emit drivesChanged();
    } else if (changed) {
        emit drivesChanged();
    }

    m_timer->start();
}

}
