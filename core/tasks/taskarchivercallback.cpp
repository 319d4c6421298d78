#include "core/tasks/taskarchivercallback.h"

#include "core/tasks/abstracttask.h"
#include "core/tasks/issues.h"

namespace OB {

TaskArchiverCallback::TaskArchiverCallback(AbstractTask* task)
    : m_task(task)
{
}

bool TaskArchiverCallback::isAborted() const
{
    return !m_task->handlePauseOrAbort();
}

void TaskArchiverCallback::setProgress(int percent)
{
    m_task->setCurrentWeight(
        qint64(double(m_range.from) + double(m_range.to - m_range.from) * (percent / 100.0)));
}

QByteArray TaskArchiverCallback::getPassword(const Path& archive)
{
    PasswordNeededIssue issue;
    issue.archive = archive;
    m_task->resolveIssue(&issue);
    return issue.password;
}

}
