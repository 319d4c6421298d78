#pragma once

#include <QThread>

namespace OB {

// A thread that runs an event loop for the worker objects moved to it.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent);
};

}
