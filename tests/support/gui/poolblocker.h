#pragma once

#include <QSemaphore>

namespace OB::Test {

// The global thread pool cut down to one thread and held by a task that
// waits until released, so that loads queue or are refused as a test needs.
// The pool gets its thread count back when the blocker goes.
class PoolBlocker
{
public:
    PoolBlocker();
    ~PoolBlocker();
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;

    void release();

private:
    QSemaphore m_gate;
    bool m_released = false;
    int m_previousCount;
};

}
