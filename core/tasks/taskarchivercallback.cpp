#include "core/tasks/taskarchivercallback.h"

#include "core/tasks/abstracttask.h"
#include "core/tasks/issues.h"

#include <utility>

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
    issue.wrongPassword = std::exchange(m_passwordRefused, false);
    m_task->resolveIssue(&issue);
    return issue.password;
}

bool TaskArchiverCallback::passwordRefused(const Path&)
{
    // An aborted task asks nothing more.
    if (m_task->isAbortRequested())
        return false;
    m_passwordRefused = true;
    return true;
}

}
