/*
 * Passes the parent on to QThread, whose default run() provides the event loop.
 */
#include "core/services/workerthread.h"

namespace OB {

WorkerThread::WorkerThread(QObject* parent)
    : QThread(parent)
{
}

}
