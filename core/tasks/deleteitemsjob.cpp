#include "core/tasks/deleteitemsjob.h"

#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/treedeleter.h"

#include <QObject>

#include <cmath>

namespace OB {

DeleteItemsJob::DeleteItemsJob(AbstractTask* task, bool moveToTrash)
    : AbstractJob(task)
    , m_moveToTrash(moveToTrash)
{
}

void DeleteItemsJob::addItem(const PathInfo& info)
{
    if (info.isNull())
        return;
    m_items.append(info);
    task()->incrementItemCount(1);
    if (m_moveToTrash || !info.isRealDir())
        return;
    // Deleting needs only the kind of each item below.
    const PathInfos children = FileSystem::getChildPathKinds(info.path, nullptr, 100);
    for (const PathInfo& child : children)
        addItem(child);
}

void DeleteItemsJob::execute()
{
    const int count = int(m_items.size());
    const auto reportDone = [this, count](int next) {
        task()->setCurrentWeight(qint64(std::llround(double(weight()) * next / count)));
    };

    if (m_moveToTrash) {
        for (int index = 0; index < count;) {
            const PathInfo& info = m_items.at(index++);
            task()->setCurrentItem(info.path);
            if (moveItemToTrash(info))
                task()->broadcaster()->addRemovedPath(info.path);
            reportDone(index);
            if (!handlePauseOrAbort())
                return;
        }
        return;
    }

    QList<bool> links;
    links.reserve(count);
    for (const PathInfo& info : std::as_const(m_items))
        links.append(info.isSymLink());
    TreeDeleter deleter(this, m_items.toPaths(), links);
    deleter.setItemStarted([this](int index) { task()->setCurrentItem(m_items.at(index).path); });
    deleter.setItemDone([this, &reportDone](int index, int next, bool deleted) {
        reportDone(next);
        if (deleted)
            task()->broadcaster()->addRemovedPath(m_items.at(index).path);
    });
    for (int index = 0; index < count;) {
        deleter.deleteItem(index);
        if (!handlePauseOrAbort())
            return;
    }
}

bool DeleteItemsJob::moveItemToTrash(const PathInfo& info)
{
    using Try = CoreTaskUtils::Try;
    QString why;
    const auto moveOnce = [&] {
        why.clear();
        if (FileSystem::moveToTrash(info.path, &why))
            return Try::Done;
        // Gone meanwhile: there is nothing left to move.
        if (FileSystem::presence(info.path.toString()) == FileSystem::Presence::Absent)
            return Try::Done;
        return Try::Failed;
    };
    const auto describe = [&](JobIssue& issue) {
        // The reason whole, below: it is what the user can act on.
        issue.message = QObject::tr("Item cannot be moved to the Trash.") + QLatin1Char('\n') + why;
        issue.addDetail(info.path);
    };
    return CoreTaskUtils::repeatStep(this, Solution::SkipDeleteErrors, moveOnce, describe)
        == CoreTaskUtils::StepOutcome::Done;
}

}
