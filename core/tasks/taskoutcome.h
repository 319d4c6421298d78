#pragma once

#include "core/tasks/taskinfo.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>

namespace OB {

class AbstractTask;

// Tells once how a task ended: the last state it reported (status, failed and
// skipped items), noted on the task's own thread so that it is known however
// the end arrives. The handler runs on the thread that called whenEnded, after
// the task finished or was deleted; a task deleted before it ran reports the
// state it started with (status None). Nothing is told once the receiver is gone.
class TaskOutcome : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const TaskInfo& last)>;

    static void whenEnded(AbstractTask* task, QObject* receiver, Handler handler);

private:
    TaskOutcome(AbstractTask* task, QObject* receiver, Handler handler);
    void settle();

    QPointer<QObject> m_receiver;
    Handler m_handler;
    QMutex m_mutex;
    TaskInfo m_last;
    bool m_settled = false;
};

}
