/*
 * Answers an archiver's callbacks through the task. Percentages become weights, and questions
 * become issues whose answers go back to the caller. A password retry spans two calls:
 * passwordRefused() sets a flag, which the next getPassword() puts into its issue.
 */
#include "core/tasks/taskarchivercallback.h"

#include "core/paths/filenamecodec.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/issues.h"

#include <QCoreApplication>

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
    // With a range of 200 to 600, 25 percent gives 200 + 400 * 0.25 = 300; the cast cuts off
    // fractions.
    m_task->setCurrentWeight(
        qint64(double(m_range.from) + double(m_range.to - m_range.from) * (percent / 100.0)));
}

QByteArray TaskArchiverCallback::getPassword(const Path& archive)
{
    PasswordNeededIssue issue;
    issue.archive = archive;
    // Reading the flag also clears it, so one refusal marks one question only.
    issue.wrongPassword = std::exchange(m_passwordRefused, false);
    m_task->resolveIssue(&issue);
    return issue.password;
}

bool TaskArchiverCallback::allowLeavingOtherNames(const Path& archive, qint64 otherNames)
{
    YesNoQuestionIssue issue;
    issue.question = QCoreApplication::translate("QObject",
                         "The archive \"%1\" has %n other name(s) (hard links). A change makes it a new file, and "
                         "the other names keep the old content. Do you want to change it anyway?",
                         nullptr, int(otherNames))
                         .arg(FileNameCodec::displayText(archive.toFormattedPath()));
    // The other names are the user's: keeping them as they are is the safe answer.
    issue.yesIsDefault = false;
    return m_task->resolveIssue(&issue);
}

void TaskArchiverCallback::waitingForOtherChange(const Path& archive, bool waiting)
{
    if (!waiting) {
        m_task->endWait();
        return;
    }
    m_task->beginWait(QCoreApplication::translate("QObject", "Waiting for another change of archive %1 to end")
                          .arg(FileNameCodec::displayText(archive.name())));
}

bool TaskArchiverCallback::passwordRefused(const Path&)
{
    // An aborted task asks nothing more.
    if (m_task->isAbortRequested())
        return false;
    // Set only on the way that returns true, so a refusal during an abort marks no later question.
    m_passwordRefused = true;
    return true;
}

}
