/*
 * Queues one job per file and gathers the failures the jobs report back, so that a file that fails
 * is noted and the others still get their turn.
 */
#include "gui/tools/replacetexttask.h"

#include "gui/tools/replacetextjob.h"

namespace OB {

ReplaceTextTask::ReplaceTextTask(const PathInfos& files, const QString& before, const QString& after)
    : m_files(files)
    , m_before(before)
    , m_after(after)
    , m_failures(std::make_shared<Failures>())
{
}

bool ReplaceTextTask::prepare()
{
    for (const PathInfo& file : std::as_const(m_files)) {
        // An abort ends the preparation before a job is made for this file.
        if (!handlePauseOrAbort())
            return false;
        addJob(new ReplaceTextJob(this, file));
        incrementItemCount(1);
    }
    return true;
}

QString ReplaceTextTask::title() const
{
    return tr("Replacing text");
}

void ReplaceTextTask::addFailure(const Path& file, const QString& reason)
{
    m_failures->append(Failure{file, reason});
    addFailedItems();
}

}
