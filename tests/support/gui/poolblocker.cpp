/*
 * Occupies a pool's single remaining thread with a task that blocks on a semaphore.
 */
#include "poolblocker.h"

#include "gui/foundation/thumbnailprovider.h"

namespace OB::Test {

PoolBlocker::PoolBlocker()
    : PoolBlocker(ThumbnailProvider::instance()->pool())
{
}

PoolBlocker::PoolBlocker(QThreadPool* pool)
    : m_pool(pool)
    , m_previousCount(pool->maxThreadCount())
{
    // Earlier tasks finish first, so the gate task gets the thread at once.
    pool->waitForDone();
    pool->setMaxThreadCount(1);
    pool->start([this] { m_gate.acquire(); });
}

PoolBlocker::~PoolBlocker()
{
    // Must come before waitForDone(), which would otherwise wait forever for the gate task.
    release();
    if (!m_pool)
        return;
    m_pool->waitForDone();
    m_pool->setMaxThreadCount(m_previousCount);
}

void PoolBlocker::release()
{
    if (!m_released)
        m_gate.release();
    m_released = true;
}

}
