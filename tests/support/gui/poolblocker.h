#pragma once

#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>

namespace OB::Test {

// A thread pool (by default the thumbnail provider's, which must exist) cut
// down to one thread and held by a task that waits until released, so that
// loads queue or are refused as a test needs. The pool gets its thread count
// back when the blocker goes, if the pool is still there.
class PoolBlocker
{
public:
    PoolBlocker();
    explicit PoolBlocker(QThreadPool* pool);
    ~PoolBlocker();
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;

    void release();

private:
    QPointer<QThreadPool> m_pool;
    QSemaphore m_gate;
    bool m_released = false;
    int m_previousCount;
};

}
