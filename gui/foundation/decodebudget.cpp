/*
 * Keeps one process-wide byte count under a mutex. A Share adds its bytes at construction, waiting
 * while they do not fit, and its destructor subtracts them and wakes the waiting ones.
 */
#include "gui/foundation/decodebudget.h"

#include <QMutex>
#include <QWaitCondition>

namespace OB {

namespace {

// How often a waiting share asks whether to give up.
constexpr int stopCheckMs = 50;

struct Budget
{
    QMutex mutex;
    QWaitCondition freed;
    qint64 inUse = 0;
};

Budget& budget()
{
    static Budget shared;
    return shared;
}

}

qint64 DecodeBudget::inUse()
{
    Budget& shared = budget();
    const QMutexLocker locker(&shared.mutex);
    return shared.inUse;
}

DecodeBudget::Share::Share(qint64 bytes, const std::function<bool()>& stopped)
{
    // At least 1, so that a held share differs from one that gave up, whose m_bytes stays 0.
    const qint64 wanted = qBound(qint64(1), bytes, total);
    Budget& shared = budget();
    QMutexLocker locker(&shared.mutex);
    while (shared.inUse + wanted > total) {
        // Called with the mutex locked: `stopped` must not call inUse() or create or destroy a
        // share, or it deadlocks.
        if (stopped && stopped())
            return;
        shared.freed.wait(&shared.mutex, stopCheckMs);
    }
    shared.inUse += wanted;
    m_bytes = wanted;
}

DecodeBudget::Share::~Share()
{
    if (m_bytes == 0)
        return;
    Budget& shared = budget();
    const QMutexLocker locker(&shared.mutex);
    shared.inUse -= m_bytes;
    // Wakes all, since the waiting shares differ in size and the first one woken might still not
    // fit.
    shared.freed.wakeAll();
}

}
