#include "gui/tools/synchronizefoldersworker.h"

#include "core/paths/coreutils.h"
#include "core/paths/filesystem.h"
#include "core/services/texts.h"
#include "core/tasks/issues.h"

#include <QEventLoop>

namespace OB {

void SynchronizeFoldersWorker::start(PathInfo left, PathInfo right, QList<SynchronizeFoldersEntry> entries)
{
    m_sameDrive = CoreUtils::isSameDrive(left.path, right.path);
    m_aborted.store(false, std::memory_order_seq_cst);
    m_done = 0;
    m_total = 0;
    for (const SynchronizeFoldersEntry& entry : std::as_const(entries)) {
        switch (entry.action) {
        case SynchronizeAction::CopyToRight:
            m_total += entry.left.size;
            break;
        case SynchronizeAction::CopyToLeft:
            m_total += entry.right.size;
            break;
        case SynchronizeAction::MoveToRight:
            m_total += (m_sameDrive ? 0 : entry.left.size) + 1000;
            break;
        case SynchronizeAction::MoveToLeft:
            m_total += (m_sameDrive ? 0 : entry.right.size) + 1000;
            break;
        case SynchronizeAction::DeleteRight:
        case SynchronizeAction::DeleteLeft:
            m_total += 1000;
            break;
        case SynchronizeAction::None:
            break;
        }
    }
    m_timer.start();

    execute(left, right, entries);

    emit progressReported(QString(), m_done, m_total, m_pending);
    m_pending.clear();
    emit finished();
}

void SynchronizeFoldersWorker::abort()
{
    m_aborted.store(true, std::memory_order_seq_cst);
}

bool SynchronizeFoldersWorker::isAborted() const
{
    return m_aborted.load(std::memory_order_seq_cst);
}

void SynchronizeFoldersWorker::execute(const PathInfo& left, const PathInfo& right,
                                       QList<SynchronizeFoldersEntry> entries)
{
    bool skipCopyToRight = false;
    bool skipCopyToLeft = false;
    bool skipDeleteLeft = false;
    bool skipDeleteRight = false;
    for (SynchronizeFoldersEntry entry : std::as_const(entries)) {
        if (isAborted())
            return;
        reportProgress(entry);

        const QString text = entry.relativePath;
        const qint64 doneBefore = m_done;
        const CopyProgress progress = [this, text, doneBefore](qint64 copied, qint64) {
            emit progressReported(text, doneBefore + copied, m_total, {});
            return !isAborted();
        };

        switch (entry.action) {
        case SynchronizeAction::CopyToRight:
            doCopyToRight(left, right, entry, skipCopyToRight, progress);
            break;
        case SynchronizeAction::CopyToLeft:
            doCopyToLeft(left, right, entry, skipCopyToLeft, progress);
            break;
        case SynchronizeAction::MoveToRight:
            if (m_sameDrive)
                doMoveToRight(left, right, entry, skipCopyToRight, progress);
            else if (doCopyToRight(left, right, entry, skipCopyToRight, progress))
                doDeleteLeft(left, right, entry, skipDeleteLeft, progress);
            break;
        case SynchronizeAction::MoveToLeft:
            if (m_sameDrive)
                doMoveToLeft(left, right, entry, skipCopyToLeft, progress);
            else if (doCopyToLeft(left, right, entry, skipCopyToLeft, progress))
                doDeleteRight(left, right, entry, skipDeleteRight, progress);
            break;
        case SynchronizeAction::DeleteRight:
            doDeleteRight(left, right, entry, skipDeleteRight, progress);
            break;
        case SynchronizeAction::DeleteLeft:
            doDeleteLeft(left, right, entry, skipDeleteLeft, progress);
            break;
        case SynchronizeAction::None:
            break;
        }
    }
}

void SynchronizeFoldersWorker::reportProgress(const SynchronizeFoldersEntry& entry)
{
    if (m_timer.elapsed() < CoreUtils::reportDelayMilliseconds())
        return;

    QString text;
    switch (entry.action) {
    case SynchronizeAction::CopyToRight:
        text = tr("Copying %1").arg(entry.left.path.toNativePath());
        break;
    case SynchronizeAction::CopyToLeft:
        text = tr("Copying %1").arg(entry.right.path.toNativePath());
        break;
    case SynchronizeAction::MoveToRight:
        text = tr("Moving %1").arg(entry.left.path.toNativePath());
        break;
    case SynchronizeAction::MoveToLeft:
        text = tr("Moving %1").arg(entry.right.path.toNativePath());
        break;
    case SynchronizeAction::DeleteRight:
        text = tr("Deleting %1").arg(entry.right.path.toNativePath());
        break;
    case SynchronizeAction::DeleteLeft:
        text = tr("Deleting %1").arg(entry.left.path.toNativePath());
        break;
    case SynchronizeAction::None:
        break;
    }
    emit progressReported(text, m_done, m_total, m_pending);
    m_pending.clear();
    m_timer.start();
}

bool SynchronizeFoldersWorker::handleError(ActionType type, ErrorCode code, const PathInfo& source,
                                           const PathInfo& target, bool& skipAll)
{
    if (code == ErrorCode::Canceled) {
        abort();
        return false;
    }
    if (skipAll)
        return false;

    JobIssue issue;
    switch (type) {
    case Copy:
        issue.message = tr("Copying file failed.");
        break;
    case Move:
        issue.message = tr("Moving file failed.");
        break;
    case Delete:
        issue.message = tr("Deleting file failed.");
        break;
    }
    issue.addDetail(Texts::get(Texts::Id::Source), source.path);
    if (type != Delete)
        issue.addDetail(Texts::get(Texts::Id::Target), target.path);

    QEventLoop loop;
    emit issueRaised(&issue, &loop);
    loop.exec();

    switch (issue.result) {
    case JobIssue::Retry:
        return true;
    case JobIssue::Skip:
        return false;
    case JobIssue::SkipAll:
        skipAll = true;
        return false;
    case JobIssue::CancelTask:
        break;
    }
    abort();
    return false;
}

bool SynchronizeFoldersWorker::copyFile(const PathInfo& source, const PathInfo& target, bool& skipAll,
                                        CopyProgress progress)
{
    for (;;) {
        ErrorCode code = ErrorCode::Failed;
        // An absent side has nothing to copy; the copy would read a path made of nothing.
        if (!source.isNull() && !target.isNull() && FileSystem::makeDir(target.path.parent().toString()))
            code = FileSystem::copyFile(source.path, target.path, true, progress);
        if (code == ErrorCode::Success)
            return true;
        if (!handleError(Copy, code, source, target, skipAll))
            return false;
    }
}

bool SynchronizeFoldersWorker::moveFile(const PathInfo& source, const PathInfo& target, bool& skipAll,
                                        CopyProgress progress)
{
    Q_UNUSED(progress);
    for (;;) {
        if (!source.isNull() && !target.isNull() && FileSystem::makeDir(target.path.parent().toString())
            && FileSystem::moveItem(source.path, target.path))
            return true;
        if (!handleError(Move, ErrorCode::Failed, source, target, skipAll))
            return false;
    }
}

bool SynchronizeFoldersWorker::deleteFile(const PathInfo& item, bool& skipAll)
{
    for (;;) {
        if (!item.isNull() && FileSystem::forceDeletePath(item.path.toString()))
            return true;
        if (!handleError(Delete, ErrorCode::Failed, item, PathInfo(), skipAll))
            return false;
    }
}

bool SynchronizeFoldersWorker::doCopyToRight(const PathInfo& leftRoot, const PathInfo& rightRoot,
                                             SynchronizeFoldersEntry& entry, bool& skipAll,
                                             const CopyProgress& progress)
{
    PathInfo target = entry.left;
    target.path = entry.left.path.isNull() ? Path() : entry.left.path.rebased(leftRoot.path, rightRoot.path);
    const bool ok = copyFile(entry.left, target, skipAll, progress);
    if (ok) {
        entry.right = target;
        entry.state = CompareFilterFlag::Equal;
        m_pending.append(entry);
    }
    m_done += entry.left.size;
    return ok;
}

bool SynchronizeFoldersWorker::doCopyToLeft(const PathInfo& leftRoot, const PathInfo& rightRoot,
                                            SynchronizeFoldersEntry& entry, bool& skipAll,
                                            const CopyProgress& progress)
{
    PathInfo target = entry.right;
    target.path = entry.right.path.isNull() ? Path() : entry.right.path.rebased(rightRoot.path, leftRoot.path);
    const bool ok = copyFile(entry.right, target, skipAll, progress);
    if (ok) {
        entry.left = target;
        entry.state = CompareFilterFlag::Equal;
        m_pending.append(entry);
    }
    m_done += entry.right.size;
    return ok;
}

bool SynchronizeFoldersWorker::doMoveToRight(const PathInfo& leftRoot, const PathInfo& rightRoot,
                                             SynchronizeFoldersEntry& entry, bool& skipAll,
                                             const CopyProgress& progress)
{
    PathInfo target = entry.left;
    target.path = entry.left.path.isNull() ? Path() : entry.left.path.rebased(leftRoot.path, rightRoot.path);
    const bool ok = moveFile(entry.left, target, skipAll, progress);
    if (ok) {
        entry.right = target;
        entry.left = PathInfo();
        entry.state = CompareFilterFlag::OnlyRight;
        m_pending.append(entry);
    }
    m_done += 1000;
    return ok;
}

bool SynchronizeFoldersWorker::doMoveToLeft(const PathInfo& leftRoot, const PathInfo& rightRoot,
                                            SynchronizeFoldersEntry& entry, bool& skipAll,
                                            const CopyProgress& progress)
{
    PathInfo target = entry.right;
    target.path = entry.right.path.isNull() ? Path() : entry.right.path.rebased(rightRoot.path, leftRoot.path);
    const bool ok = moveFile(entry.right, target, skipAll, progress);
    if (ok) {
        entry.left = target;
        entry.right = PathInfo();
        entry.state = CompareFilterFlag::OnlyLeft;
        m_pending.append(entry);
    }
    m_done += 1000;
    return ok;
}

void SynchronizeFoldersWorker::doDeleteRight(const PathInfo&, const PathInfo&, SynchronizeFoldersEntry& entry,
                                             bool& skipAll, const CopyProgress&)
{
    if (deleteFile(entry.right, skipAll)) {
        entry.right = PathInfo();
        entry.state = entry.left.isNull() ? CompareFilterFlag::None : CompareFilterFlag::OnlyLeft;
        m_pending.append(entry);
    }
    m_done += 1000;
}

void SynchronizeFoldersWorker::doDeleteLeft(const PathInfo&, const PathInfo&, SynchronizeFoldersEntry& entry,
                                            bool& skipAll, const CopyProgress&)
{
    if (deleteFile(entry.left, skipAll)) {
        entry.left = PathInfo();
        entry.state = entry.right.isNull() ? CompareFilterFlag::None : CompareFilterFlag::OnlyRight;
        m_pending.append(entry);
    }
    m_done += 1000;
}

}
