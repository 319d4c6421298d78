#include "core/tasks/deleteitemsjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/logger.h"
#include "core/services/taskbroadcast.h"
#include "core/services/texts.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/treedeleter.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <cstdio>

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

bool DeleteItemsJob::trashItem(const QString& path, QString& misplaced)
{
    // The toolkit would take a name that is not UTF-8 for another item's:
    // such an item stays where it is.
    if (FileNameCodec::hasRawBytes(path))
        return false;
    // The trash takes the item by renaming it, so a failure leaves it in place.
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (QFileInfo(inTrash).isAbsolute())
        return true;
    // When no trash folder can be made, the toolkit reports success for a
    // rename into "files/" below the working folder. The item goes back.
    const QString stray = QDir::current().absoluteFilePath(inTrash);
    if (std::rename(QFile::encodeName(stray).constData(), QFile::encodeName(path).constData()) != 0) {
        misplaced = stray;
        Logger::warning(QStringLiteral("An item meant for the trash is at %1").arg(stray));
    }
    return false;
}

bool DeleteItemsJob::moveItemToTrash(const PathInfo& info)
{
    const QString text = info.path.toString();
    for (;;) {
        QString misplaced;
        if (trashItem(text, misplaced))
            return true;
        if (misplaced.isEmpty() && !FileSystem::exists(text))
            return true;
        const auto answer = CoreTaskUtils::askFailedStep(this, Solution::SkipDeleteErrors, [&](JobIssue& issue) {
            issue.message = QObject::tr("Item cannot be moved to the Trash.");
            issue.addDetail(info.path);
            if (!misplaced.isEmpty())
                issue.addDetail(Texts::get(Texts::Id::Target), misplaced);
        });
        if (answer != CoreTaskUtils::StepAnswer::Retry)
            return false;
    }
}

}
