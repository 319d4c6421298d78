/*
 * Stores each state the task reports and, at its finished or destroyed signal, whichever arrives
 * first, hands the latest one to the handler.
 */
#include "core/tasks/taskoutcome.h"

#include "core/tasks/abstracttask.h"
#include "cpputils/qtut.h"

#include <QMutexLocker>

namespace OB {

void TaskOutcome::whenEnded(AbstractTask* task, QObject* receiver, Handler handler)
{
    // Deletes itself once told; it outlives the task's last report.
    new TaskOutcome(task, receiver, std::move(handler));
}

TaskOutcome::TaskOutcome(AbstractTask* task, QObject* receiver, Handler handler)
    : m_receiver(receiver)
    , m_handler(std::move(handler))
{
    QtUt::connect(
        task, &AbstractTask::statusChanged, this,
        [this](const TaskInfo& info) {
            // The direct connection runs this on the emitting thread, while settle() may read
            // m_last on another.
            QMutexLocker locker(&m_mutex);
            m_last = info;
        },
        Qt::DirectConnection);
    QtUt::connect(task, &AbstractTask::finished, this, &TaskOutcome::settle);
    QtUt::connect(task, &QObject::destroyed, this, &TaskOutcome::settle);
}

void TaskOutcome::settle()
{
    // A finished task is later destroyed too, possibly before the deferred deletion here has run;
    // that second call must not tell again.
    if (m_settled)
        return;
    m_settled = true;
    TaskInfo last;
    {
        QMutexLocker locker(&m_mutex);
        last = m_last;
    }
    if (m_receiver)
        m_handler(last);
    deleteLater();
}

}
