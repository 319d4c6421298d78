#include "gui/tools/synchronizefoldersworker.h"

#include "core/paths/coreutils.h"
#include "core/paths/filesystem.h"
#include "core/services/texts.h"
#include "core/tasks/issues.h"

#include <QEventLoop>

namespace OB {

namespace {

// A folder that both trees hold may keep items that were never compared
// (hidden ones, names outside the pattern) and items that other entries copy
// out of it: deleting it removes it only once empty, after all other entries.
bool isSharedFolder(const PathInfo& item, const PathInfo& counterpart)
{
    return item.isRealDir() && counterpart.isRealDir();
}

using Side = SynchronizeFoldersWorker::Side;

Side otherSide(Side side)
{
    return side == Side::Left ? Side::Right : Side::Left;
}

PathInfo& itemOn(SynchronizeFoldersEntry& entry, Side side)
{
    return side == Side::Left ? entry.left : entry.right;
}

const PathInfo& rootOf(Side side, const PathInfo& leftRoot, const PathInfo& rightRoot)
{
    return side == Side::Left ? leftRoot : rightRoot;
}

CompareFilterFlag onlyOn(Side side)
{
    return side == Side::Left ? CompareFilterFlag::OnlyLeft : CompareFilterFlag::OnlyRight;
}

// Where the item on `from` lands below the other root; null for an absent item.
PathInfo counterpartOf(const SynchronizeFoldersEntry& entry, Side from, const PathInfo& leftRoot,
                       const PathInfo& rightRoot)
{
    const PathInfo& source = from == Side::Left ? entry.left : entry.right;
    PathInfo target = source;
    target.path = source.path.isNull()
                      ? Path()
                      : source.path.rebased(rootOf(from, leftRoot, rightRoot).path,
                                            rootOf(otherSide(from), leftRoot, rightRoot).path);
    return target;
}

}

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
    // Innermost first, so that a folder's own entries have emptied it.
    QList<SynchronizeFoldersEntry> sharedFolders;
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
            doCopy(Side::Left, left, right, entry, skipCopyToRight, progress);
            break;
        case SynchronizeAction::CopyToLeft:
            doCopy(Side::Right, left, right, entry, skipCopyToLeft, progress);
            break;
        case SynchronizeAction::MoveToRight:
            if (m_sameDrive)
                doMove(Side::Left, left, right, entry, skipCopyToRight, progress);
            else if (doCopy(Side::Left, left, right, entry, skipCopyToRight, progress))
                doDelete(Side::Left, entry, skipDeleteLeft);
            break;
        case SynchronizeAction::MoveToLeft:
            if (m_sameDrive)
                doMove(Side::Right, left, right, entry, skipCopyToLeft, progress);
            else if (doCopy(Side::Right, left, right, entry, skipCopyToLeft, progress))
                doDelete(Side::Right, entry, skipDeleteRight);
            break;
        case SynchronizeAction::DeleteRight:
            if (isSharedFolder(entry.right, entry.left))
                sharedFolders.prepend(entry);
            else
                doDelete(Side::Right, entry, skipDeleteRight);
            break;
        case SynchronizeAction::DeleteLeft:
            if (isSharedFolder(entry.left, entry.right))
                sharedFolders.prepend(entry);
            else
                doDelete(Side::Left, entry, skipDeleteLeft);
            break;
        case SynchronizeAction::None:
            break;
        }
    }

    for (SynchronizeFoldersEntry entry : std::as_const(sharedFolders)) {
        if (isAborted())
            return;
        reportProgress(entry);
        if (entry.action == SynchronizeAction::DeleteRight)
            doDelete(Side::Right, entry, skipDeleteRight);
        else
            doDelete(Side::Left, entry, skipDeleteLeft);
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

bool SynchronizeFoldersWorker::deleteFile(const PathInfo& item, bool& skipAll, bool onlyWhenEmpty)
{
    for (;;) {
        if (onlyWhenEmpty ? FileSystem::removeDir(item.path) : FileSystem::forceDeletePath(item.path.toString()))
            return true;
        if (!handleError(Delete, ErrorCode::Failed, item, PathInfo(), skipAll))
            return false;
    }
}

bool SynchronizeFoldersWorker::doCopy(Side from, const PathInfo& leftRoot, const PathInfo& rightRoot,
                                      SynchronizeFoldersEntry& entry, bool& skipAll, const CopyProgress& progress)
{
    const PathInfo source = itemOn(entry, from);
    const PathInfo target = counterpartOf(entry, from, leftRoot, rightRoot);
    const bool ok = copyFile(source, target, skipAll, progress);
    if (ok) {
        itemOn(entry, otherSide(from)) = target;
        entry.state = CompareFilterFlag::Equal;
        m_pending.append(entry);
    }
    m_done += source.size;
    return ok;
}

bool SynchronizeFoldersWorker::doMove(Side from, const PathInfo& leftRoot, const PathInfo& rightRoot,
                                      SynchronizeFoldersEntry& entry, bool& skipAll, const CopyProgress& progress)
{
    const PathInfo target = counterpartOf(entry, from, leftRoot, rightRoot);
    const bool ok = moveFile(itemOn(entry, from), target, skipAll, progress);
    if (ok) {
        itemOn(entry, otherSide(from)) = target;
        itemOn(entry, from) = PathInfo();
        entry.state = onlyOn(otherSide(from));
        m_pending.append(entry);
    }
    m_done += 1000;
    return ok;
}

void SynchronizeFoldersWorker::doDelete(Side side, SynchronizeFoldersEntry& entry, bool& skipAll)
{
    PathInfo& item = itemOn(entry, side);
    const PathInfo& counterpart = itemOn(entry, otherSide(side));
    if (deleteFile(item, skipAll, isSharedFolder(item, counterpart))) {
        item = PathInfo();
        entry.state = counterpart.isNull() ? CompareFilterFlag::None : onlyOn(otherSide(side));
        m_pending.append(entry);
    }
    m_done += 1000;
}

}
