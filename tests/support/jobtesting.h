#pragma once

// Running one real job inside a scripted task, with the changes it announces
// recorded, and planning transfers of local items the way the transfer task
// does (pre-order, existing targets read).

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/broadcast.h"
#include "core/tasks/transferinfo.h"

#include "tasktesting.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace OB::Test {

class JobRun
{
public:
    using MakeJob = std::function<AbstractJob*(AbstractTask*)>;

    // Every status report goes out: the clock moves 100 ms per reading.
    explicit JobRun(MakeJob makeJob)
        : m_broadcast(std::make_unique<Broadcast>())
    {
        QObject::connect(m_broadcast.get(), &Broadcast::itemsRemoved, [this](const Paths& paths) { removed += paths; });
        QObject::connect(m_broadcast.get(), &Broadcast::itemsRenamed,
                         [this](const PathMapping& mapping) { renamed += mapping.pairs(); });
        auto ticks = std::make_shared<std::atomic<qint64>>(1000000);
        auto* task = new ScriptedTask(m_broadcast.get(), [ticks] { return ticks->fetch_add(100); });
        task->setPrepare([this, makeJob](ScriptedTask& t) {
            AbstractJob* job = makeJob(&t);
            m_weight = job->weight();
            t.addJob(job);
            return true;
        });
        m_runner = std::make_unique<TaskRunner>(task);
        // Shows why a task failed when a test did not expect it to.
        QObject::connect(task, &AbstractTask::issueRaised, task, [](AbstractIssue* issue, QEventLoop*) {
            if (issue->type == AbstractIssue::TaskFailed)
                qDebug("task failed: %s", qPrintable(static_cast<TaskFailedIssue*>(issue)->message));
        }, Qt::DirectConnection);
    }

    IssueAnswerer& answerer() { return m_runner->answerer(); }
    TaskRunner& runner() { return *m_runner; }
    AbstractTask* task() const { return m_runner->task(); }
    qint64 weight() const { return m_weight; }

    // Runs the task to its end; false when it did not end or an issue came
    // that nobody expected.
    bool run()
    {
        m_runner->start();
        const bool finished = m_runner->waitForFinished();
        QCoreApplication::processEvents();
        for (const QString& failure : answerer().failures())
            qWarning("%s", qPrintable(failure));
        return finished && answerer().failures().isEmpty() && answerer().pendingScript() == 0;
    }

    // The percent of every progress report, in order.
    QList<double> percents() const
    {
        QList<double> list;
        for (const TaskInfo& info : m_runner->statuses())
            list.append(info.percent);
        return list;
    }

    Paths removed;
    QList<PathMapping::Pair> renamed;

private:
    std::unique_ptr<Broadcast> m_broadcast;
    std::unique_ptr<TaskRunner> m_runner;
    qint64 m_weight = 0;
};

inline PathInfo infoOf(const QString& text)
{
    return FileSystem::getPathInfoFromStr(text);
}

inline void planInto(const PathInfo& source, const Path& target, TransferInfos& out)
{
    TransferInfo info;
    info.source = source;
    info.target = target;
    info.existingTarget = FileSystem::getPathInfo(target, info.existingStamp);
    out.append(info);
    if (!source.isRealDir())
        return;
    PathInfos children = FileSystem::getChildPathInfos(source.path);
    std::sort(children.begin(), children.end(),
              [](const PathInfo& a, const PathInfo& b) { return a.path.name() < b.path.name(); });
    for (const PathInfo& child : children)
        planInto(child, target.child(child.path.name(), child.path.isDir()), out);
}

// The transfers of the named items of `sourceDir` into `targetDir`, each
// folder followed by everything below it; links are not entered.
inline TransferInfos plan(const QString& sourceDir, const QStringList& names, const QString& targetDir)
{
    TransferInfos out;
    const PathInfo targetInfo = infoOf(targetDir);
    const Path target = targetInfo.isNull() ? Path::fromString(targetDir, true) : targetInfo.path;
    for (const QString& name : names) {
        const PathInfo source = infoOf(sourceDir + QLatin1Char('/') + name);
        planInto(source, target.child(name, source.path.isDir()), out);
    }
    return out;
}

}
