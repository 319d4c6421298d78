/*
 * Passes folders to a worker on a separate thread and forwards what it measures. The request goes
 * out through requested(); collected() and requestFinished() come back and both lead to
 * collectNext(), which sends more only when the worker says it is idle. A waiting base folder goes
 * ahead of the queue.
 */
#include "core/tasks/dirinfocollector.h"

#include "core/tasks/dirinfocollectingworker.h"
#include "cpputils/qtut.h"

namespace OB {

DirInfoCollector::DirInfoCollector(QObject* parent)
    : QObject(parent)
    , m_worker(new DirInfoCollectingWorker)
{
    // The worker has no parent, since Qt does not move an object that has one to another thread;
    // the destructor therefore deletes it, after wait().
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QtUt::connect(m_worker, &DirInfoCollectingWorker::collected, this, &DirInfoCollector::onCollected);
    QtUt::connect(m_worker, &DirInfoCollectingWorker::requestFinished, this, &DirInfoCollector::collectNext);
    QtUt::connect(this, &DirInfoCollector::requested, m_worker, &DirInfoCollectingWorker::collect);
}

DirInfoCollector::~DirInfoCollector()
{
    reset();
    // Requests already sent then end at their first step instead of walking
    // whole trees while the listing waits here.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void DirInfoCollector::collectBaseDir(const PathInfo& dir)
{
    m_baseDir = dir;
    collectNext();
}

void DirInfoCollector::collectSubDirs(const PathInfos& dirs)
{
    m_queue.append(dirs);
    collectNext();
}

void DirInfoCollector::reset()
{
    m_baseDir = PathInfo();
    m_queue.clear();
    m_worker->abort();
}

void DirInfoCollector::onCollected(const Path& path, DirContentInfo info)
{
    emit collected(path, info);
    collectNext();
}

void DirInfoCollector::collectNext()
{
    if (!m_worker->isIdle())
        return;
    if (!m_baseDir.isNull()) {
        const PathInfo dir = m_baseDir;
        // Cleared before the signal, so the next call turns to the queue.
        m_baseDir = PathInfo();
        emit requested(dir, true);
    } else if (!m_queue.isEmpty()) {
        emit requested(m_queue.takeFirst(), false);
    }
}

}
