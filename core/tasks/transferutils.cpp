#include "core/tasks/transferutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace OB::TransferUtils {

bool isMergedDir(const TransferInfo& info)
{
    return isDirOntoDir(info) && !info.overwrite;
}

bool isDirOntoDir(const TransferInfo& info)
{
    return !info.skip && !info.existingTarget.isNull() && info.source.isRealDir()
        && info.existingTarget.isRealDir();
}

namespace {

bool isFileConflict(const TransferInfo& info)
{
    return !info.skip && !info.existingTarget.isNull() && !info.source.isRealDir()
        && !info.existingTarget.isRealDir();
}

// Whether the existing target folder holds the source, under any of its
// names: a link or a bind mount to the folder is the folder.
bool holdsSource(const TransferInfo& info)
{
    const Path& source = info.source.path;
    const Path& target = info.existingTarget.path;
    if (source.isChildOf(target))
        return true;
    if (source.isArchived() || target.isArchived())
        return false;
    return isSameOrInside(source.parent(), target);
}

// The index after the transfer at `index` and everything planned below it.
int endOfItem(const TransferInfos& infos, int index)
{
    const Path& source = infos.at(index).source.path;
    int end = index + 1;
    while (end < infos.size() && infos.at(end).source.path.isChildOf(source))
        ++end;
    return end;
}

// Collects what below the folder at `index` moves as whole items; `end`
// receives the index after the folder's last transfer. True when a file
// below it, at any depth, is skipped.
bool filterActualMoveTransferInfosForDir(const TransferInfos& infos, int index, int& end,
                                         TransferInfos& collected)
{
    const Path& dir = infos.at(index).source.path;
    bool anySkipped = false;
    int i = index + 1;
    while (i < infos.size() && infos.at(i).source.path.isChildOf(dir)) {
        const TransferInfo& info = infos.at(i);
        if (info.source.path.isFile()) {
            if (info.skip)
                anySkipped = true;
            else
                collected.append(info);
            ++i;
            continue;
        }
        TransferInfos below;
        int belowEnd = i + 1;
        if (filterActualMoveTransferInfosForDir(infos, i, belowEnd, below)) {
            anySkipped = true;
            collected.append(below);
        } else {
            collected.append(info);
        }
        i = belowEnd;
    }
    end = i;
    return anySkipped;
}

// Marks the transfer at `index` movable or not and returns the index after it
// and everything below it.
int determineMovable(const TransferInfos& infos, int index, QList<bool>& movable)
{
    const TransferInfo& info = infos.at(index);
    const int end = endOfItem(infos, index);
    if (info.source.path.isDir() && !info.existingTarget.isNull() && !info.overwrite) {
        // A merge moves item by item: it is done only when all of them can be.
        bool allMovable = true;
        for (int i = index + 1; i < end;) {
            const int next = determineMovable(infos, i, movable);
            if (!movable.at(i))
                allMovable = false;
            i = next;
        }
        movable[index] = !info.skip && allMovable;
    } else {
        // A folder without a target folder moves with its contents.
        movable[index] = !info.skip;
    }
    return end;
}

// Adds the sources below and of the transfer at `index`, contents first;
// `next` receives the index after it. True when the item itself was added.
bool populateSourcesWithUnskippedChildren(const TransferInfos& infos, int index, int& next, Paths& sources)
{
    const TransferInfo& info = infos.at(index);
    if (info.skip) {
        next = info.source.path.isDir() ? endOfItem(infos, index) : index + 1;
        return false;
    }
    if (info.source.path.isFile()) {
        sources.append(info.source.path);
        next = index + 1;
        return true;
    }
    bool allAdded = true;
    int i = index + 1;
    while (i < infos.size() && infos.at(i).source.path.isChildOf(info.source.path)) {
        if (!populateSourcesWithUnskippedChildren(infos, i, i, sources))
            allAdded = false;
    }
    next = i;
    if (allAdded)
        sources.append(info.source.path);
    return allAdded;
}

}

// --- Checks ---

bool checkDirConflicts(AbstractTask* task, TransferInfos& infos)
{
    if (CorePreferences::autoMergeDirs.value())
        return true;

    int count = 0;
    for (const TransferInfo& info : std::as_const(infos)) {
        if (isDirOntoDir(info))
            ++count;
    }
    if (count == 0)
        return true;

    // An answer to replace covers each tree as it stands when the question
    // is put: anything new or changed in it from then on is asked about again.
    for (TransferInfo& info : infos) {
        if (isDirOntoDir(info) && !info.target.isArchived())
            info.existingTree = FileSystem::treeStamp(info.target.toString());
    }
    DirConflictIssue issue;
    issue.dirCount = count;
    issue.solution = DirConflictIssue::Merge;
    if (!task->resolveIssue(&issue))
        return false;

    // Deleting a folder that holds its own source would destroy the item
    // before it is transferred (such as lifting "x/x" up onto "x").
    if (issue.solution == DirConflictIssue::Replace) {
        for (const TransferInfo& info : std::as_const(infos)) {
            if (isDirOntoDir(info) && holdsSource(info)) {
                TaskFailedIssue failed;
                failed.message = Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ')
                    + QObject::tr("A folder cannot be replaced by an item inside it.");
                failed.detailLabel = Texts::get(Texts::Id::Source);
                failed.detailPath = info.source.path;
                task->resolveIssue(&failed);
                return false;
            }
        }
        // Deleting the old folder would reach into another volume mounted
        // on it or inside it.
        for (const TransferInfo& info : std::as_const(infos)) {
            if (!isDirOntoDir(info) || info.existingTarget.path.isArchived())
                continue;
            const QString reason = FileSystem::mountedVolumeReason(info.existingTarget.path.toString());
            if (reason.isEmpty())
                continue;
            TaskFailedIssue failed;
            failed.message = Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ')
                + QObject::tr("A folder cannot be replaced.") + QLatin1Char(' ') + reason;
            failed.detailLabel = Texts::get(Texts::Id::Target);
            failed.detailPath = info.existingTarget.path;
            task->resolveIssue(&failed);
            return false;
        }
    }

    for (TransferInfo& info : infos) {
        if (!isDirOntoDir(info))
            continue;
        if (issue.solution != DirConflictIssue::Replace)
            info.existingTree.clear();
        switch (issue.solution) {
        case DirConflictIssue::Replace:
            // The jobs put the new folder in place complete and only then
            // delete the old one, which stays when anything fails, and when
            // anything in it is new or changed since the question.
            info.overwrite = true;
            break;
        case DirConflictIssue::Rename:
            if (!CoreTaskUtils::cloneTarget(task, info))
                return false;
            break;
        case DirConflictIssue::Skip:
            info.skip = true;
            task->addSkippedItems(1);
            break;
        default:
            break;
        }
    }
    return true;
}

bool checkFileConflicts(AbstractTask* task, TransferInfos& infos)
{
    int count = 0;
    int first = -1;
    for (int i = 0; i < infos.size(); ++i) {
        if (isFileConflict(infos.at(i))) {
            if (count++ == 0)
                first = i;
        }
    }
    if (count == 1)
        return CoreTaskUtils::openSingleItemConflictDialog(task, infos[first], false);
    if (count > 1) {
        MultiConflictIssue issue;
        issue.infos = infos;
        if (!task->resolveIssue(&issue))
            return false;
        const auto skipped = [](const TransferInfos& list) {
            return std::count_if(list.cbegin(), list.cend(), [](const TransferInfo& info) { return info.skip; });
        };
        task->addSkippedItems(qMax<qint64>(0, skipped(issue.infos) - skipped(infos)));
        infos = issue.infos;
    }
    return true;
}

bool checkCompressSymlinks(AbstractTask* task, TransferInfos& infos)
{
    QStringList links;
    for (TransferInfo& info : infos) {
        if (!info.source.isSymLink())
            continue;
        if (FileSystem::linkTarget(info.source).startsWith(Path::separator())) {
            info.skip = true;
            links.append(FileNameCodec::displayText(info.source.path.toNativePath()));
        }
    }
    if (links.isEmpty())
        return true;
    task->addSkippedItems(links.size());

    YesNoQuestionIssue issue;
    const QString twoLines = QStringLiteral("\n\n");
    issue.question = QObject::tr("Ombrix currently does not support compression of symlinks with absolute target path.")
        + QLatin1Char(' ') + QObject::tr("The following symlink(s) will be skipped:", nullptr, int(links.size()))
        + twoLines + links.join(QLatin1Char('\n')) + twoLines + Texts::get(Texts::Id::DoYouWantToContinue);
    return task->resolveIssue(&issue);
}

// --- Cutting and picking ---

TransferInfos getTransferInfoGroup(const TransferInfos& infos, int start)
{
    if (start < 0 || start >= infos.size())
        return TransferInfos();
    const Path sourceDir = infos.at(start).source.path.parent();
    const Path targetDir = infos.at(start).target.parent();
    int end = start + 1;
    while (end < infos.size() && infos.at(end).source.path.isChildOf(sourceDir)
           && infos.at(end).target.isChildOf(targetDir))
        ++end;
    // One piece of the list, not a copy built item by item: a group is often
    // the whole plan (a tree of many thousand items), which it then shares.
    return infos.mid(start, end - start);
}

TransferInfos getFilesAndEmptyDirs(const TransferInfos& infos)
{
    TransferInfos result;
    const int count = int(infos.size());
    for (int i = 0; i < count;) {
        const TransferInfo& info = infos.at(i);
        if (info.skip) {
            i = info.source.path.isDir() ? endOfItem(infos, i) : i + 1;
            continue;
        }
        if (info.source.path.isFile() || i == count - 1 || infos.at(i + 1).source.path.parent() != info.source.path)
            result.append(info);
        ++i;
    }
    return result;
}

TransferInfos getActualMoveTransferInfos(const TransferInfos& infos)
{
    TransferInfos result;
    for (int i = 0; i < infos.size();) {
        const TransferInfo& info = infos.at(i);
        if (info.source.path.isFile()) {
            if (!info.skip)
                result.append(info);
            ++i;
            continue;
        }
        TransferInfos below;
        int end = i + 1;
        if (filterActualMoveTransferInfosForDir(infos, i, end, below))
            result.append(below);
        else
            result.append(info);
        i = end;
    }
    return result;
}

TransferInfos getMovableTransferInfos(const TransferInfos& infos)
{
    QList<bool> movable(infos.size(), false);
    for (int i = 0; i < infos.size();)
        i = determineMovable(infos, i, movable);
    TransferInfos result;
    for (int i = 0; i < infos.size(); ++i) {
        if (movable.at(i))
            result.append(infos.at(i));
    }
    return result;
}

Paths getSources(const TransferInfos& infos)
{
    Paths result;
    for (const TransferInfo& info : infos) {
        if (!info.skip)
            result.append(info.source.path);
    }
    return result;
}

Paths getTargets(const TransferInfos& infos)
{
    Paths result;
    for (const TransferInfo& info : infos) {
        if (!info.skip)
            result.append(info.target);
    }
    return result;
}

Paths getConflicts(const TransferInfos& infos)
{
    Paths result;
    for (const TransferInfo& info : infos) {
        if (!info.skip && !info.existingTarget.isNull() && !isMergedDir(info))
            result.append(info.existingTarget.path);
    }
    return result;
}

qint64 getConflictsSize(const TransferInfos& infos)
{
    qint64 size = 0;
    for (const TransferInfo& info : infos) {
        if (!info.skip && !info.existingTarget.isNull() && !isMergedDir(info))
            size += info.existingTarget.size;
    }
    return size;
}

Paths getSourcesToDelete(const TransferInfos& infos)
{
    Paths result;
    for (int i = 0; i < infos.size();)
        populateSourcesWithUnskippedChildren(infos, i, i, result);
    return result;
}

// --- Transfers onto names that others free ---

bool isSameOrInside(const Path& item, const Path& folder)
{
    // Resolved first: the views are matched without following the item.
    const QString resolved = FileSystem::resolvedPath(item.toString());
    return !resolved.isEmpty() && FileSystem::isInsideViews(resolved, FileSystem::folderViews(folder.toString()));
}

bool isSameEntry(const Path& a, const Path& b)
{
    if (a.isNull() || b.isNull() || a.name() != b.name() || a.isArchived() != b.isArchived())
        return false;
    const Path folderA = a.parent();
    const Path folderB = b.parent();
    if (folderA == folderB)
        return true;
    return !a.isArchived() && FileSystem::isSameItem(folderA.toString(), folderB.toString());
}

QList<int> findTargetHolders(const TransferInfos& infos)
{
    QMultiHash<QString, int> sourcesByName;
    sourcesByName.reserve(infos.size());
    for (int i = 0; i < infos.size(); ++i)
        sourcesByName.insert(infos.at(i).source.path.name(), i);
    QList<int> holders(infos.size(), -1);
    for (int i = 0; i < infos.size(); ++i) {
        const Path& target = infos.at(i).target;
        for (auto it = sourcesByName.constFind(target.name()); it != sourcesByName.cend() && it.key() == target.name();
             ++it) {
            if (it.value() != i && isSameEntry(target, infos.at(it.value()).source.path)) {
                holders[i] = it.value();
                break;
            }
        }
    }
    return holders;
}

int skipTransfersOntoStayingSources(TransferInfos& infos)
{
    const QList<int> holders = findTargetHolders(infos);
    QMultiHash<int, int> waiting;
    QList<int> staying;
    for (int i = 0; i < infos.size(); ++i) {
        if (holders.at(i) >= 0)
            waiting.insert(holders.at(i), i);
        if (infos.at(i).skip)
            staying.append(i);
    }
    int marked = 0;
    while (!staying.isEmpty()) {
        const int holder = staying.takeLast();
        for (auto it = waiting.constFind(holder); it != waiting.cend() && it.key() == holder; ++it) {
            TransferInfo& info = infos[it.value()];
            if (info.skip)
                continue;
            info.skip = true;
            ++marked;
            staying.append(it.value());
        }
    }
    return marked;
}

void orderByFreedNames(TransferInfos& infos)
{
    // Whole items, and runs of them from one folder: the jobs take the items
    // of a folder together, so nothing moves out of its run.
    QList<int> starts;
    QList<int> runs;
    QHash<int, int> itemOfStart;
    int run = 0;
    for (int i = 0; i < infos.size(); i = endOfItem(infos, i)) {
        if (!starts.isEmpty() && infos.at(starts.constLast()).source.path.parent() != infos.at(i).source.path.parent())
            ++run;
        runs.append(run);
        itemOfStart.insert(i, int(starts.size()));
        starts.append(i);
    }
    starts.append(int(infos.size()));
    const int itemCount = int(starts.size()) - 1;

    const QList<int> holders = findTargetHolders(infos);
    QList<int> waitsFor(itemCount, -1);
    for (int item = 0; item < itemCount; ++item) {
        const TransferInfo& info = infos.at(starts.at(item));
        const int holder = itemOfStart.value(holders.at(starts.at(item)), -1);
        if (holder >= 0 && !info.skip && !infos.at(starts.at(holder)).skip && runs.at(holder) == runs.at(item))
            waitsFor[item] = holder;
    }

    QList<int> order;
    order.reserve(itemCount);
    std::vector<char> placed(starts.size() - 1, false);
    for (int first = 0; first < itemCount; ++first) {
        if (placed.at(first))
            continue;
        // Along the items that hold the names wanted, to a free name or back.
        QList<int> chain{first};
        placed[first] = true;
        int next = waitsFor.at(first);
        while (next >= 0 && !placed.at(next)) {
            chain.append(next);
            placed[next] = true;
            next = waitsFor.at(next);
        }
        const bool cycle = next == first && chain.size() > 1;
        if (cycle)
            order.append(first);
        for (qsizetype k = chain.size() - 1; k >= (cycle ? 1 : 0); --k)
            order.append(chain.at(k));
    }

    TransferInfos ordered;
    ordered.reserve(infos.size());
    for (int item : std::as_const(order)) {
        for (int i = starts.at(item); i < starts.at(item + 1); ++i)
            ordered.append(infos.at(i));
    }
    infos = ordered;
}

void generateTransferInfos(const Path& sourceBase, const Path& targetBase, const PathInfos& items,
                           bool checkTargets, int& index, TransferInfos& out)
{
    const PathInfo item = items.at(index);
    TransferInfo info;
    info.source = item;
    info.target = item.path.rebased(sourceBase, targetBase);
    if (checkTargets) {
        info.existingTarget = FileSystem::getPathInfo(info.target, info.existingStamp);
        checkTargets = !info.existingTarget.isNull();
    }
    out.append(info);
    ++index;
    if (!info.target.isDir())
        return;
    while (index < items.size() && items.at(index).path.isChildOf(item.path))
        generateTransferInfos(sourceBase, targetBase, items, checkTargets, index, out);
}

}
