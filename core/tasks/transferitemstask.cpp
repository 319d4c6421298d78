#include "core/tasks/transferitemstask.h"

#include "core/paths/comparers.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/driveutils.h"
#include "core/services/history.h"
#include "core/services/preferredsorting.h"
#include "core/services/renameutils.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archivetransferjob.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/compressitemsjob.h"
#include "core/tasks/copyitemsjob.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/extractitemsjob.h"
#include "core/tasks/issues.h"
#include "core/tasks/moveinarchivejob.h"
#include "core/tasks/moveitemsjob.h"
#include "core/tasks/plannedarchives.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace OB {

namespace {

// The items of one target folder by name, so that a folder is listed once
// however many transfers go into it. A local item comes with its stamp from
// the same look, which an answer about it will be given on.
class PathInfoHash
{
public:
    void fill(const Path& folder, const CachedArchive& targetListing)
    {
        dir = folder;
        QList<FileSystem::Stamp> stamps;
        const PathInfos infos = folder.isArchived() ? targetListing.getChildPathInfos(folder, false)
                                                    : FileSystem::getChildPathInfos(folder, stamps);
        hash.clear();
        hash.reserve(infos.size());
        for (qsizetype i = 0; i < infos.size(); ++i)
            hash.insert(infos.at(i).path.name(), Item{infos.at(i), stamps.value(i)});
    }

    // The existing target of `info` with its stamp; null when its name is free.
    void lookUp(TransferInfo& info) const
    {
        const Item item = hash.value(info.target.name());
        info.existingTarget = item.info;
        info.existingStamp = item.stamp;
    }

    Path dir;

private:
    struct Item
    {
        PathInfo info;
        FileSystem::Stamp stamp;
    };
    QHash<QString, Item> hash;
};

// A folder whose items need transfers of their own: it is merged into an
// existing folder, or copied. A folder moved by renaming goes as a whole (also
// one that replaces an existing folder), and a link to a folder is never entered.
bool needsWalking(const TransferInfo& info)
{
    return info.source.isRealDir() && (TransferUtils::isMergedDir(info) || !info.actualMove);
}

// An archive may hold an entry more than once; its extraction keeps the last
// copy, so the plan holds it once, as the last.
void dropRepeatedPaths(PathInfos& infos)
{
    QHash<Path, qsizetype> last;
    last.reserve(infos.size());
    for (qsizetype i = 0; i < infos.size(); ++i)
        last.insert(infos.at(i).path, i);
    if (last.size() == infos.size())
        return;
    PathInfos kept;
    kept.reserve(last.size());
    for (qsizetype i = 0; i < infos.size(); ++i) {
        if (last.value(infos.at(i).path) == i)
            kept.append(infos.at(i));
    }
    infos = kept;
}

}

TransferItemsTask::TransferItemsTask(Type type, const Path& sourceDir, const PathInfos& items,
                                     const QString& renamePattern, const Path& target, bool cloneIfSame)
    : m_type(type)
    , m_sourceDir(sourceDir)
    , m_items(items)
    , m_renamePattern(renamePattern)
    , m_target(target)
    , m_cloneIfSame(cloneIfSame)
{
}

TransferItemsTask::~TransferItemsTask() = default;

void TransferItemsTask::setCompressOptions(const CompressOptions& options)
{
    m_compressOptions.password = options.password;
    m_compressOptions.encryptHeaders = options.encryptHeaders;
    m_compressOptions.zipEncryptionMethod = options.zipEncryptionMethod;
}

void TransferItemsTask::setMadeTargetDir(const Path& dir)
{
    m_madeTargetDir = dir;
    m_madeTargetDirIdentity = FileSystem::identity(dir.toString());
}

void TransferItemsTask::finish()
{
    // Only the folder that was made, and only while empty: a folder put in
    // its place meanwhile, or one that received anything, stays.
    if (m_madeTargetDir.isNull() || m_madeTargetDirIdentity.isNull()
        || !(FileSystem::identity(m_madeTargetDir.toString()) == m_madeTargetDirIdentity))
        return;
    // An empty folder only.
    if (FileSystem::removeDir(m_madeTargetDir))
        broadcaster()->addRemovedPaths({m_madeTargetDir});
}

QString TransferItemsTask::title() const
{
    switch (m_type) {
    case Copy:
        return Texts::get(Texts::Id::CopyItems);
    case Move:
        return Texts::get(Texts::Id::MoveItems);
    case Rename:
        return Texts::get(Texts::Id::RenameItems);
    case Compress:
        return Texts::get(Texts::Id::CompressToArchive);
    case Extract:
        return Texts::get(Texts::Id::ExtractFromArchive);
    }
    return QString();
}

bool TransferItemsTask::blocksRefreshing() const
{
    return m_type == Rename;
}

bool TransferItemsTask::isMove() const
{
    return m_type == Move || m_type == Rename;
}

bool TransferItemsTask::isTrivialMove() const
{
    if (m_target.isNull())
        return true;
    if (m_target.isArchived())
        return false;
    for (const PathInfo& item : m_items) {
        if (item.path.isArchived() || !PathUtils::isSameDrive(item.path, m_target))
            return false;
    }
    return true;
}

bool TransferItemsTask::isQueueable() const
{
    if (isMove())
        return !isTrivialMove();
    return true;
}

bool TransferItemsTask::isTrivial() const
{
    return isMove() && isTrivialMove() && m_items.size() <= 10;
}

bool TransferItemsTask::isActualMove(const TransferInfo& info) const
{
    if (!isMove())
        return false;
    const bool sourceArchived = info.source.path.isArchived();
    const bool targetArchived = info.target.isArchived();
    if (sourceArchived != targetArchived)
        return false;
    if (sourceArchived)
        return info.source.path.archiveFile() == info.target.archiveFile();
    if (m_type == Rename)
        return true;
    return PathUtils::isSameDrive(info.source.path.parent(), info.target.parent());
}

bool TransferItemsTask::prepare()
{
    m_planningFailed = false;

    if (m_type == Move && !checkMoveIntoSelf())
        return false;

    if (m_type == Extract) {
        TaskArchiverCallback callback(this);
        const CachedArchive listing = ArchiveUtils::loadArchive(m_sourceDir, &callback);
        // A wrong password or a broken archive must not end as an extraction
        // of nothing that looks done.
        if (!listing.isValid()) {
            CoreTaskUtils::handleTaskFailed(this, listing.status());
            return false;
        }
        m_items = listing.getChildPathInfos(listing.archiveRoot(), false);
        dropRepeatedPaths(m_items);
        m_extractListing = std::make_unique<CachedArchive>(listing);
    }

    TransferInfos topLevel = generateTopLevelTransferInfos();
    if (m_planningFailed || !handlePauseOrAbort())
        return false;
    if (isMove() && !checkMountPoints(topLevel))
        return false;
    if (!TransferUtils::checkDirConflicts(this, topLevel))
        return false;

    TransferInfos infos = generateLowerLevelTransferInfos(topLevel);
    if (m_planningFailed || !handlePauseOrAbort())
        return false;
    // Below merged folders too: overwriting an item with itself deletes it.
    for (const TransferInfo& info : std::as_const(infos)) {
        if (!info.skip && isSameLocalItem(info)) {
            reportOntoItself(info.source.path);
            return false;
        }
    }

    if (m_target.isArchived() && !TransferUtils::checkCompressSymlinks(this, infos))
        return false;

    if (m_alwaysOverwrite) {
        // Folders still merge: an overwrite mark would make them replace.
        for (TransferInfo& info : infos) {
            if (TransferUtils::isMergedDir(info))
                continue;
            info.overwrite = true;
            // A folder that a file replaces goes only as it is now.
            if (info.existingTarget.isRealDir() && !info.target.isArchived())
                info.existingTree = FileSystem::treeStamp(info.target.toString());
        }
    } else if (!TransferUtils::checkFileConflicts(this, infos)) {
        return false;
    }
    if (m_type == Rename) {
        addSkippedItems(TransferUtils::skipTransfersOntoStayingSources(infos));
        TransferUtils::orderByFreedNames(infos);
    }

    if (!m_target.isNull() && !m_target.isArchived() && !m_target.isUncPath() && m_type != Rename
        && !infos.isEmpty()) {
        qint64 required = 0;
        for (const TransferInfo& info : std::as_const(infos)) {
            if (info.skip || info.actualMove)
                continue;
            required += info.source.size - (info.existingTarget.isNull() ? 0 : info.existingTarget.size);
        }
        if (required > 0 && !checkSpaceOnTargetDrive(required, m_target))
            return false;
    }

    return prepareJobs(infos);
}

bool TransferItemsTask::checkMoveIntoSelf()
{
    const Path targetArchiveFile = m_target.archiveFile();
    for (const PathInfo& item : std::as_const(m_items)) {
        const Path& path = item.path;
        // By identity too: the target may be reached through a link or a
        // bind mount of the folder or of a folder inside it, where a move by
        // copying deletes the copy along with its source.
        if (m_target.isChildOf(path) || m_target == path || (!targetArchiveFile.isNull() && targetArchiveFile == path)
            || (!path.isArchived() && !m_target.isArchived() && item.isRealDir()
                && TransferUtils::isSameOrInside(m_target, path))) {
            TaskFailedIssue issue;
            issue.message = Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ')
                + QObject::tr("Item cannot be moved into itself.");
            issue.detailLabel = Texts::get(Texts::Id::Source);
            issue.detailPath = path;
            resolveIssue(&issue);
            return false;
        }
    }
    return true;
}

bool TransferItemsTask::checkMountPoints(const TransferInfos& topLevel)
{
    for (const TransferInfo& info : topLevel) {
        const Path& path = info.source.path;
        if (info.skip || path.isArchived() || !info.source.isRealDir())
            continue;
        // The system renames no mount point; a move by copying deletes each
        // item once copied, which would empty the other volume. A rename
        // takes a mount inside the folder along.
        const QString reason = FileSystem::mountedVolumeReason(path.toString(), !info.actualMove);
        if (!reason.isEmpty()) {
            reportPlanningFailure((m_type == Rename ? QObject::tr("Item cannot be renamed.")
                                                    : QObject::tr("Item cannot be moved."))
                                      + QLatin1Char(' ') + reason,
                                  Texts::get(Texts::Id::Source), path);
            return false;
        }
    }
    return true;
}

bool TransferItemsTask::checkSpaceOnTargetDrive(qint64 required, const Path& target)
{
    const qint64 available = FileSystem::bytesAvailable(target);
    // No volume found: nothing sensible to tell the user.
    if (available < 0 || available >= required)
        return true;
    // A volume that the drive list does not show (a tmpfs, a mount outside
    // the media folder) is named by where it is mounted.
    QString driveName = DriveUtils::getDriveName(target);
    if (driveName.isEmpty())
        driveName = target.drive().toNativePath();
    YesNoQuestionIssue issue;
    issue.question = QObject::tr("There is insufficient space on drive \"%1\" for this operation.")
                         .arg(FileNameCodec::displayText(driveName))
        + QLatin1String("\n\n") + QObject::tr("Required space: %1").arg(CorePreferences::formatSize(required))
        + QLatin1Char('\n') + QObject::tr("Available space: %1").arg(CorePreferences::formatSize(available))
        + QLatin1String("\n\n") + Texts::get(Texts::Id::DoYouWantToContinue);
    return resolveIssue(&issue);
}

bool TransferItemsTask::prepareJobs(const TransferInfos& infos)
{
    int start = 0;
    while (start < infos.size()) {
        if (!handlePauseOrAbort())
            return false;
        TransferInfos group = TransferUtils::getTransferInfoGroup(infos, start);
        if (group.isEmpty())
            break;
        start += int(group.size());

        const TransferInfo& first = group.constFirst();
        const bool sourceArchived = first.source.path.isArchived();
        const bool targetArchived = first.target.isArchived();
        if (sourceArchived || targetArchived) {
            // The archiver cannot ask while it runs: settle every conflict now.
            if (!CoreTaskUtils::handleAllIndividualConflicts(this, group))
                return false;
            if (m_type == Rename)
                addSkippedItems(TransferUtils::skipTransfersOntoStayingSources(group));
        }

        if (!sourceArchived && !targetArchived) {
            if (isMove() && group.constFirst().actualMove)
                addJob(new MoveItemsJob(this, group));
            else
                addJob(new CopyItemsJob(this, group, m_type == Move));
        } else {
            if (!sourceArchived) {
                auto* job = new CompressItemsJob(this, group, m_type == Move, m_compressOptions);
                job->setReplacesArchive(m_replacesArchive);
                job->setArchiveOrigin(m_archiveOrigin, m_archiveOriginDigest);
                addJob(job);
            }
            else if (!targetArchived) {
                auto* job = new ExtractItemsJob(this, group, m_type == Move);
                tellLeftOut(job, group);
                addJob(job);
            }
            else if (isMove() && first.source.path.archiveFile() == first.target.archiveFile())
                addJob(new MoveInArchiveJob(this, group, m_type == Rename));
            else
                addJob(new ArchiveTransferJob(this, group, m_type == Move));
            // The archiver cannot be held in the middle of a run.
            setPauseAllowed(false);
        }
    }
    return true;
}

void TransferItemsTask::tellLeftOut(ExtractItemsJob* job, const TransferInfos& group)
{
    const Path source = group.constFirst().source.path;
    CachedArchive listing;
    if (m_extractListing && m_extractListing->archiveFile() == source.archiveFile()) {
        listing = *m_extractListing;
    } else {
        TaskArchiverCallback callback(this);
        listing = CoreObjects::archiveManager()->getOrLoadArchive(source.archiveRoot(), &callback);
    }
    // A whole archive leaves out everything left out of its listing; a
    // selection what lies in its items.
    QStringList roots;
    if (m_type != Extract) {
        for (const TransferInfo& info : group) {
            if (info.source.path.parent() == source.parent())
                roots.append(info.source.path.relativeArchivePart().toString());
        }
    }
    const auto inRoots = [&roots](const QString& name) {
        if (roots.isEmpty())
            return true;
        return std::any_of(roots.cbegin(), roots.cend(), [&name](const QString& root) {
            return name == root || name.startsWith(root + Path::separator());
        });
    };
    QStringList unsafe;
    const Result status = listing.status();
    if (status.testCode(Result::UnsafeItems)) {
        for (const QString& name : status.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (inRoots(name))
                unsafe.append(name);
        }
    }
    // Every copy of a file that a later one of the same name replaces.
    QStringList replaced;
    QSet<QString> seen;
    for (const ArchiveItem& record : listing.archiveItems()) {
        if (record.path.endsWith(Path::separator()) || !inRoots(record.path))
            continue;
        if (seen.contains(record.path))
            replaced.append(record.path);
        else
            seen.insert(record.path);
    }
    job->setLeftOut(unsafe, replaced);
}

bool TransferItemsTask::isSameLocalItem(const TransferInfo& info) const
{
    // A link counts as every item its way leads through, and as a folder that
    // holds one of them: its copy in the place of such an item would lead to
    // itself or to nothing, and that item would be gone.
    return !info.existingTarget.isNull() && !info.source.path.isArchived() && !info.target.isArchived()
        && FileSystem::leadsTo(info.source.path.toString(), info.target.toString());
}

void TransferItemsTask::reportOntoItself(const Path& item)
{
    reportPlanningFailure(isMove() ? QObject::tr("Item cannot be moved onto itself.")
                                   : QObject::tr("Item cannot be copied onto itself."),
                          Texts::get(Texts::Id::Source), item);
}

void TransferItemsTask::reportPlanningFailure(const QString& reason, const QString& detailLabel,
                                              const Path& detailPath)
{
    m_planningFailed = true;
    TaskFailedIssue issue;
    issue.message = Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ') + reason;
    issue.detailLabel = detailLabel;
    issue.detailPath = detailPath;
    resolveIssue(&issue);
}

bool TransferItemsTask::fetchListing(const Path& archiveRoot, CachedArchive& held, bool mayNotExist)
{
    if (held.archiveRoot() == archiveRoot)
        return true;
    // A new archive has nothing in it yet, and neither has one that replaces the file there.
    if (mayNotExist && (m_replacesArchive || !FileSystem::exists(archiveRoot.archiveFile().toString()))) {
        held = CachedArchive();
        return true;
    }
    TaskArchiverCallback callback(this);
    held = CoreObjects::archiveManager()->getOrLoadArchive(archiveRoot, &callback);
    if (held.isValid()) {
        // What the plan is made from: a change of the archive that finds it
        // otherwise once it has its turn plans again.
        plannedArchives().note(held);
        return true;
    }
    // Without the listing nothing in the archive can be found or compared.
    m_planningFailed = true;
    CoreTaskUtils::handleTaskFailed(this, held.status());
    held = CachedArchive();
    return false;
}

PathInfo TransferItemsTask::getArchivedItemPathInfo(const Path& path, CachedArchive& listing)
{
    using Try = CoreTaskUtils::Try;
    PathInfo info;
    bool retrying = false;
    const auto look = [&] {
        // A retry lists the archive afresh: it may have changed meanwhile.
        if (retrying) {
            listing = CachedArchive();
            if (!fetchListing(path.archiveRoot(), listing, false))
                return Try::GiveUp;
        }
        retrying = true;
        info = listing.getPathInfo(path);
        return info.isNull() ? Try::Failed : Try::Done;
    };
    CoreTaskUtils::repeatStep(this, m_skipAllMissingItems, look, [&path](JobIssue& issue) {
        issue.message = QObject::tr("Item does not exist.");
        issue.addDetail(QObject::tr("Item"), path);
    });
    return info;
}

TransferInfos TransferItemsTask::generateTopLevelTransferInfos()
{
    QStringList newNames;

    if (m_renamePattern.isEmpty()) {
        PreferredSorting::sortByPath(m_items);
    } else {
        const Paths paths = m_items.toPaths();
        QString error;
        // Counters count in the order of the selection. A rename or a
        // duplicate (a copy that stays in its folder) comes from the rename
        // dialog's expression, a copy or move elsewhere from a name mask.
        const bool expression = m_type == Rename || (m_type == Copy && m_target.isNull());
        newNames = expression ? RenameUtils::renameItems(paths, m_renamePattern, &error)
                              : RenameUtils::renameItemsSimple(paths, m_renamePattern, &error);
        if (newNames.size() != m_items.size()) {
            reportPlanningFailure(error.isEmpty() ? QObject::tr("Invalid name pattern.") : error);
            return {};
        }
        for (const QString& name : std::as_const(newNames)) {
            // A name that is no name would put the item somewhere else entirely.
            if (!NameUtils::isValidNewName(name)) {
                reportPlanningFailure(QObject::tr("\"%1\" is not a valid name.").arg(FileNameCodec::displayText(name)));
                return {};
            }
        }
        std::vector<int> order(size_t(m_items.size()));
        std::iota(order.begin(), order.end(), 0);
        // Sorted as sortByPath sorts, with the names travelling along.
        const LocaleAwarePathComparer less(CorePreferences::naturalNumericSorting.value());
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(m_items.at(a).path, m_items.at(b).path); });
        PathInfos sortedItems;
        QStringList sortedNames;
        sortedItems.reserve(m_items.size());
        sortedNames.reserve(newNames.size());
        for (int i : order) {
            sortedItems.append(m_items.at(i));
            sortedNames.append(newNames.at(i));
        }
        m_items = sortedItems;
        newNames = sortedNames;
    }

    CachedArchive sourceListing;
    CachedArchive targetListing;
    QSet<QString> plannedTargets;
    PathInfoHash targetHash;
    TransferInfos result;
    result.reserve(m_items.size());

    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!handlePauseOrAbort())
            return {};
        const Path itemPath = m_items.at(i).path;

        TransferInfo info;
        if (!itemPath.isArchived()) {
            info.source = CoreTaskUtils::getItemPathInfo(this, itemPath, m_skipAllMissingItems);
        } else {
            if (!fetchListing(itemPath.archiveRoot(), sourceListing, false))
                return {};
            info.source = getArchivedItemPathInfo(itemPath, sourceListing);
            if (m_planningFailed)
                return {};
        }
        if (info.source.isNull())
            continue;

        if (!m_target.isNull()) {
            const Path base = m_sourceDir.isNull() ? itemPath.parent() : m_sourceDir;
            info.target = itemPath.rebased(base, m_target);
        } else {
            info.target = itemPath;
        }
        if (!newNames.isEmpty())
            info.target = info.target.renamed(newNames.at(i));

        const QString targetText = info.target.toString();
        if (plannedTargets.contains(targetText)) {
            // Named: an archive may hold one name as a file and a folder, or twice.
            reportPlanningFailure(QObject::tr("There are multiple targets with the same name."),
                                  Texts::get(Texts::Id::Target), info.target);
            return {};
        }
        plannedTargets.insert(targetText);

        if (info.target.isArchived() && !fetchListing(info.target.archiveRoot(), targetListing, true))
            return {};

        const bool samePath =
            info.target.parent() == itemPath.parent() && info.target.name() == itemPath.name();
        if (!samePath) {
            const Path targetDir = info.target.parent();
            if (targetDir != targetHash.dir || targetHash.dir.isNull())
                targetHash.fill(targetDir, targetListing);
            targetHash.lookUp(info);
        }
        // Through a hard link or another mount of the same folder, the target
        // can be the item itself under another path, or what the item, a
        // link, leads to. A rename looks at that once all names are known:
        // another item of it may free the name.
        const bool sameItem = !samePath && m_type != Rename && isSameLocalItem(info);
        if (samePath || sameItem) {
            if (m_cloneIfSame) {
                QString why;
                info.target = ClonedPaths::getClonedPath(info.target, &why, [this] { return !isAbortRequested(); });
                if (info.target.isNull()) {
                    if (!why.isEmpty())
                        reportPlanningFailure(ClonedPaths::noFreeNameMessage(why),
                                              Texts::get(Texts::Id::Source), itemPath);
                    return {};
                }
                info.existingTarget = PathInfo();
                info.existingStamp = FileSystem::Stamp();
            } else if (m_type != Rename) {
                reportOntoItself(itemPath);
                return {};
            }
        }

        info.actualMove = isActualMove(info);
        if (!isMove() && !itemPath.isArchived())
            CoreObjects::history()->addPath(itemPath, History::ItemsUsed);
        result.append(info);
    }

    if (m_type == Rename) {
        // A name that another item of the rename gives up is no conflict: the
        // jobs free it before it is taken.
        const QList<int> holders = TransferUtils::findTargetHolders(result);
        for (qsizetype i = 0; i < result.size(); ++i) {
            const int holder = holders.at(i);
            if (holder >= 0 && result.at(holder).target != result.at(holder).source.path) {
                result[i].existingTarget = PathInfo();
                result[i].existingStamp = FileSystem::Stamp();
            }
        }
        for (const TransferInfo& info : std::as_const(result)) {
            if (isSameLocalItem(info)) {
                reportOntoItself(info.source.path);
                return {};
            }
        }
    }
    return result;
}

TransferInfos TransferItemsTask::generateLowerLevelTransferInfos(const TransferInfos& topLevel)
{
    CachedArchive sourceListing;
    CachedArchive targetListing;
    TransferInfos result;
    result.reserve(topLevel.size());

    for (const TransferInfo& info : topLevel) {
        if (!handlePauseOrAbort())
            return {};
        if (info.skip)
            continue;
        result.append(info);
        incrementItemCount(1);
        if (!needsWalking(info))
            continue;

        if (info.target.isArchived() && !fetchListing(info.target.archiveRoot(), targetListing, true))
            return {};
        if (!info.source.path.isArchived()) {
            generateTransferInfosForSourceDir(result, targetListing);
        } else {
            if (!fetchListing(info.source.path.archiveRoot(), sourceListing, false))
                return {};
            generateTransferInfosForArchivedSourceDir(result, sourceListing, targetListing);
        }
    }
    return result;
}

void TransferItemsTask::generateTransferInfosForSourceDir(TransferInfos& infos, const CachedArchive& targetArchive)
{
    const qsizetype folderIndex = infos.size() - 1;
    const TransferInfo folder = infos.at(folderIndex);

    ErrorCode code = ErrorCode::Success;
    PathInfos children = FileSystem::getChildPathInfos(folder.source.path, &code, 100);
    if (code != ErrorCode::Success) {
        const int error = errno;
        const auto answer = CoreTaskUtils::askFailedStep(this, m_skipAllUnlistableFolders, [&](JobIssue& issue) {
            // The system's reason: a path too long or an input or output
            // error is no denied access.
            issue.message = error == EACCES || error == EPERM || error == 0
                ? Texts::get(Texts::Id::AccessDenied)
                : QObject::tr("The folder cannot be read.") + QLatin1Char(' ') + FileSystem::errorText(error);
            issue.addDetail(Texts::get(Texts::Id::Folder), folder.source.path);
            issue.retryShown = false;
        });
        if (answer == CoreTaskUtils::StepAnswer::Skip)
            infos[folderIndex].skip = true;
        return;
    }
    appendChildTransferInfos(infos, folder, children, targetArchive,
                             [&] { generateTransferInfosForSourceDir(infos, targetArchive); });
}

void TransferItemsTask::generateTransferInfosForArchivedSourceDir(TransferInfos& infos,
                                                                  const CachedArchive& sourceListing,
                                                                  const CachedArchive& targetArchive)
{
    const TransferInfo folder = infos.constLast();
    PathInfos children = sourceListing.getChildPathInfos(folder.source.path, false);
    dropRepeatedPaths(children);
    appendChildTransferInfos(infos, folder, children, targetArchive,
                             [&] { generateTransferInfosForArchivedSourceDir(infos, sourceListing, targetArchive); });
}

// The children of a folder in name order, each matched with what the target
// folder already holds when the folder is merged; walkFolder descends into the
// last one appended.
void TransferItemsTask::appendChildTransferInfos(TransferInfos& infos, const TransferInfo& folder,
                                                 PathInfos& children, const CachedArchive& targetArchive,
                                                 const std::function<void()>& walkFolder)
{
    PreferredSorting::sortByName(children);

    const bool merged = TransferUtils::isMergedDir(folder);
    PathInfoHash targetHash;
    if (merged)
        targetHash.fill(folder.target, targetArchive);

    for (const PathInfo& child : std::as_const(children)) {
        if (!handlePauseOrAbort())
            return;
        TransferInfo info;
        info.source = child;
        info.target = child.path.rebased(folder.source.path, folder.target);
        info.actualMove = folder.actualMove;
        if (merged)
            targetHash.lookUp(info);
        infos.append(std::move(info));
        incrementItemCount(1);
        if (needsWalking(infos.constLast()))
            walkFolder();
    }
}

}
