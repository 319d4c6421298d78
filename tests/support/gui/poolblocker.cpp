#include "poolblocker.h"

#include <QThreadPool>

namespace OB::Test {

PoolBlocker::PoolBlocker()
    : m_previousCount(QThreadPool::globalInstance()->maxThreadCount())
{
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
}

PoolBlocker::~PoolBlocker()
{
    release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_previousCount);
}

void PoolBlocker::release()
{
    if (!m_released)
        m_gate.release();
    m_released = true;
}

}
