#include "core/tasks/deleteitemsjob.h"

#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"
#include "core/tasks/treedeleter.h"

#include <QObject>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>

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
    // Another volume mounted on a folder is not its content: the deletion
    // leaves it whole.
    if (m_moveToTrash || !info.isRealDir() || FileSystem::isMountPoint(info.path.toString()))
        return;
    // Deleting needs only the kind of each item below.
    ErrorCode code = ErrorCode::Success;
    const PathInfos children = FileSystem::getChildPathKinds(info.path, &code, 100);
    if (code != ErrorCode::Success)
        m_unlisted.insert(int(m_items.size()) - 1, errno);
    for (const PathInfo& child : children)
        addItem(child);
}

void DeleteItemsJob::addItem(const PathInfo& info, const FileSystem::Stamp& expected,
                            const DeleteItemsTask::KeptCopies& copies)
{
    if (info.isNull())
        return;
    m_expected.insert(int(m_items.size()), Expectation{expected, copies});
    addItem(info);
}

bool DeleteItemsJob::counts(const DeleteItemsTask::KeptCopy& copy, const FileSystem::Stamp& item)
{
    // A second name of the item holds no second copy, as the search that
    // grouped them holds; nor does a link, which holds no content.
    return copy.stamp.type != S_IFLNK && !(copy.stamp.identity == item.identity)
        && FileSystem::stamp(copy.path) == copy.stamp;
}

bool DeleteItemsJob::isAsExpected(int index)
{
    const auto expected = m_expected.constFind(index);
    if (expected == m_expected.constEnd())
        return true;
    const Path& path = m_items.at(index).path;
    const DeleteItemsTask::KeptCopies& copies = expected->copies;
    bool itemChanged = false;
    const auto look = [&] {
        itemChanged = !(FileSystem::stamp(path) == expected->stamp);
        if (itemChanged)
            return CoreTaskUtils::Try::Failed;
        if (copies.isEmpty())
            return CoreTaskUtils::Try::Done;
        for (const DeleteItemsTask::KeptCopy& copy : copies) {
            if (counts(copy, expected->stamp))
                return CoreTaskUtils::Try::Done;
        }
        return CoreTaskUtils::Try::Failed;
    };
    const auto describe = [&](JobIssue& issue) {
        if (itemChanged) {
            issue.message = QObject::tr("The item has changed since it was found.");
            issue.addDetail(path);
            return;
        }
        issue.message = QObject::tr("The copy that is kept is no longer the same as when it was found.");
        issue.addDetail(path);
        for (const DeleteItemsTask::KeptCopy& copy : copies)
            issue.addDetail(QObject::tr("Kept copy"), copy.path);
    };
    if (CoreTaskUtils::repeatStep(task(), m_skipAllChanged, look, describe) == CoreTaskUtils::StepOutcome::Done)
        return true;
    if (auto* deleteTask = qobject_cast<DeleteItemsTask*>(task())) {
        if (itemChanged) {
            deleteTask->keepItem(path);
        } else {
            for (const DeleteItemsTask::KeptCopy& copy : copies) {
                // Once, though it may be the copy of several items.
                if (!counts(copy, expected->stamp) && !m_copiesAnnounced.contains(copy.path)) {
                    m_copiesAnnounced.insert(copy.path);
                    deleteTask->announceKeptCopyChanged(copy.path);
                }
            }
        }
    }
    return false;
}

void DeleteItemsJob::execute()
{
    const int count = int(m_items.size());
    const auto reportDone = [this, count](int next) {
        task()->setCurrentWeight(qint64(std::llround(double(weight()) * next / count)));
    };

    if (m_moveToTrash) {
        for (int index = 0; index < count;) {
            const PathInfo& info = m_items.at(index);
            task()->setCurrentItem(info.path);
            if (moveItemToTrash(index++))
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
    // Looked at again before every try: a Retry may come long after the
    // first one, when the item or its kept copy is no longer as it was.
    deleter.setItemCheck([this](int index) { return isAsExpected(index); });
    deleter.setUnlisted(m_unlisted);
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

bool DeleteItemsJob::moveItemToTrash(int index)
{
    using Try = CoreTaskUtils::Try;
    const PathInfo& info = m_items.at(index);
    QString why;
    const auto moveOnce = [&] {
        why.clear();
        // Every try looks again, as the deletion does.
        if (!isAsExpected(index))
            return Try::GiveUp;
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
