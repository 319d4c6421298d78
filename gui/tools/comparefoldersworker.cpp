#include "gui/tools/comparefoldersworker.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/namesorting.h"
#include "core/paths/timeutils.h"
#include "core/paths/treewalk.h"
#include "core/services/corepreferences.h"
#include "core/services/reportthrottle.h"

#include <algorithm>

namespace OB {

void CompareFoldersWorker::start(const PathInfo& left, const PathInfo& right, const CompareFoldersOptions& options)
{
    m_namePattern = options.namePattern;
    m_checkFileContent = options.checkFileContent;
    m_checkSubfolders = options.checkSubfolders;
    m_checkHidden = options.checkHidden;
    m_checkFilesOnly = options.checkFilesOnly;
    m_nameFilter = NameFilter(m_namePattern, true);

    m_entries.clear();
    m_unreadFolders.clear();
    m_aborted.store(false, std::memory_order_seq_cst);
    m_throttle.restart();

    const PathInfo leftRoot = resolvedRoot(left);
    const PathInfo rightRoot = resolvedRoot(right);
    m_rootIdentities = {FileSystem::identity(leftRoot.path.toString()),
                        FileSystem::identity(rightRoot.path.toString())};
    execute(leftRoot, rightRoot);

    if (!m_unreadFolders.isEmpty())
        emit foldersUnread(m_unreadFolders);
    emit finished(m_entries);
}

PathInfo CompareFoldersWorker::resolvedRoot(const PathInfo& root)
{
    if (!root.isSymLink())
        return root;
    const QString resolved = FileSystem::resolvedPath(root.path.toString());
    if (resolved.isEmpty())
        return root;
    const PathInfo folder = FileSystem::getPathInfo(Path::fromString(resolved, true));
    return folder.isRealDir() ? folder : root;
}

void CompareFoldersWorker::abort()
{
    m_aborted.store(true, std::memory_order_seq_cst);
}

bool CompareFoldersWorker::isAborted() const
{
    return m_aborted.load(std::memory_order_seq_cst);
}

void CompareFoldersWorker::execute(const PathInfo& left, const PathInfo& right)
{
    QList<FileSystem::Stamp> leftStamps;
    QList<FileSystem::Stamp> rightStamps;
    // Folders of either side whose content is not known: what the other
    // side holds there is no item of its side alone.
    QStringList unread;
    const PathInfos leftItems = getRecursiveChildPathInfos(left, leftStamps, unread);
    if (isAborted())
        return;
    const PathInfos rightItems = getRecursiveChildPathInfos(right, rightStamps, unread);
    if (isAborted())
        return;
    // The walk puts the root first; a root that vanished meanwhile gives nothing to compare.
    if (leftItems.isEmpty() || rightItems.isEmpty())
        return;

    SynchronizeFoldersEntry base;
    base.left = leftItems.first();
    base.right = rightItems.first();
    base.index = 0;
    m_entries.append(base);

    emit progressReported(tr("Comparing..."));

    // One comparer, so that its buffers are allocated once per run.
    FileComparer comparer;
    const Path& leftRoot = leftItems.first().path;
    const Path& rightRoot = rightItems.first().path;
    qsizetype i = 1;
    qsizetype j = 1;
    QString leftText;
    QString rightText;
    while (i < leftItems.size() || j < rightItems.size()) {
        if (isAborted())
            return;
        if (m_stepHook)
            m_stepHook(Path());

        const bool hasLeft = i < leftItems.size();
        const bool hasRight = j < rightItems.size();
        if (hasLeft && leftText.isNull())
            leftText = leftItems.at(i).path.relativePath(leftRoot).asString();
        if (hasRight && rightText.isNull())
            rightText = rightItems.at(j).path.relativePath(rightRoot).asString();

        int order = 0;
        if (hasLeft && hasRight)
            order = QString::compare(leftText, rightText, Qt::CaseSensitive);
        else
            order = hasLeft ? -1 : 1;

        SynchronizeFoldersEntry entry;
        if (order <= 0) {
            entry.leftStamp = leftStamps.at(i);
            entry.left = leftItems.at(i++);
            entry.relativePath = leftText;
            leftText = QString();
        }
        if (order >= 0) {
            entry.rightStamp = rightStamps.at(j);
            entry.right = rightItems.at(j++);
            entry.relativePath = rightText;
            rightText = QString();
        }

        if (m_checkFilesOnly && !entry.left.isRealFile() && !entry.right.isRealFile())
            continue;

        const QString& relative = entry.relativePath;
        if (std::any_of(unread.cbegin(), unread.cend(),
                        [&relative](const QString& folder) { return relative.startsWith(folder); })) {
            entry.state = CompareFilterFlag::NotRead;
            entry.index = int(m_entries.size());
            m_entries.append(entry);
            continue;
        }
        bool aborted = false;
        entry.state = classify(entry.left, entry.right, comparer, aborted);
        // A pair whose content comparison was cut short has no known state;
        // listing a guess would invite a synchronisation to act on it.
        if (aborted)
            return;
        entry.index = int(m_entries.size());
        m_entries.append(entry);
    }
}

CompareFilterFlag CompareFoldersWorker::classify(const PathInfo& left, const PathInfo& right,
                                                 const FileComparer& comparer, bool& aborted) const
{
    if (left.path.isNull())
        return CompareFilterFlag::OnlyRight;
    if (right.path.isNull())
        return CompareFilterFlag::OnlyLeft;

    // Regular files: a FIFO has a file's path too, but no content to compare.
    const auto isRegular = [](const PathInfo& item) { return (item.mode & 0xF000) == 0x8000; };
    if (isRegular(left) && isRegular(right)) {
        const int t = TimeUtils::timestampCompare(left, right, 2000);
        if (m_checkFileContent) {
            const int outcome = comparer.compareFiles(left.path, right.path, [this] { return isAborted(); });
            if (outcome == FileComparer::Aborted) {
                aborted = true;
                return CompareFilterFlag::None;
            }
            if (outcome == FileComparer::Equal)
                return CompareFilterFlag::Equal;
            if (t == 0)
                return CompareFilterFlag::Different;
            return t > 0 ? CompareFilterFlag::NewerLeft : CompareFilterFlag::NewerRight;
        }
        if (t > 0)
            return CompareFilterFlag::NewerLeft;
        if (t < 0)
            return CompareFilterFlag::NewerRight;
        return left.size == right.size ? CompareFilterFlag::Equal : CompareFilterFlag::Different;
    }
    // A file facing a link, a folder facing a link, a file facing a FIFO:
    // one would replace the other, which no default may do unseen.
    const auto isOrdinary = [&isRegular](const PathInfo& item) {
        return isRegular(item) || item.isRealDir() || item.isSymLink();
    };
    if ((left.mode & 0xF000) != (right.mode & 0xF000))
        return isOrdinary(left) || isOrdinary(right) ? CompareFilterFlag::DifferentKind : CompareFilterFlag::None;
    if (left.isRealDir())
        return CompareFilterFlag::Equal;
    // Two links are alike when they hold the same text; what they lead to is
    // outside the comparison.
    if (left.isSymLink() && right.isSymLink()) {
        const QString leftTarget = FileSystem::linkTarget(left);
        return !leftTarget.isNull() && leftTarget == FileSystem::linkTarget(right) ? CompareFilterFlag::Equal
                                                                                   : CompareFilterFlag::Different;
    }
    return CompareFilterFlag::None;
}

PathInfos CompareFoldersWorker::getRecursiveChildPathInfos(const PathInfo& root, QList<FileSystem::Stamp>& stamps,
                                                           QStringList& unread)
{
    if (isAborted())
        return {};
    PathInfos result;
    // Every item reached, the root first, in pre-order: folders all, other
    // items when their names match.
    const auto take = [&](const PathInfo& item, const FileSystem::Stamp& stamp) {
        reportProgress(item.path);
        if (item.path.isDir() || m_nameFilter.hasMatch(item.path)) {
            result.append(item);
            stamps.append(stamp);
        }
    };
    const auto shown = [this](const PathInfo& item) { return m_checkHidden || CorePreferences::isItemVisible(item); };
    take(root, FileSystem::stamp(root.path));

    TreeWalk walk;
    walk.entering = [&](const PathInfo& dir, int depth) {
        if (depth > 0 && (!m_checkSubfolders || !shown(dir)))
            return TreeWalk::Visit::Skip;
        // Another volume, or another view of one, mounted inside a tree is
        // no part of it: listed, as the deletion lists it, but not entered.
        if (depth > 0
            && (m_rootIdentities.contains(FileSystem::identity(dir.path.toString()))
                || FileSystem::isMountPoint(dir.path.toString())))
            return TreeWalk::Visit::Skip;
        if (m_stepHook)
            m_stepHook(dir.path);
        return TreeWalk::Visit::Enter;
    };
    walk.unreadable = [&](const PathInfo& dir, int depth, int error) {
        unread.append(depth == 0 ? QString() : dir.path.relativePath(root.path).asString());
        m_unreadFolders.append(FileNameCodec::displayText(dir.path.toNativePath()) + QStringLiteral(": ")
                               + FileSystem::errorText(error));
        return true;
    };
    walk.order = [](PathInfos& items) { NameSorting::sortByNameQuick(items); };
    // The stamps come with the listing: a call more for each item would
    // cost as much as the listing itself.
    walk.stampedItem = [&](const PathInfo& item, const FileSystem::Stamp& stamp, int) {
        if (isAborted())
            return false;
        if (shown(item))
            take(item, stamp);
        return true;
    };
    if (walk.walk(root))
        return result;
    stamps.clear();
    return {};
}

void CompareFoldersWorker::reportProgress(const Path& path)
{
    if (!m_throttle.holds()) {
        emit progressReported(FileNameCodec::displayText(path.toNativePath()));
        m_throttle.restart();
    }
}

}
