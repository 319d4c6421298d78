#pragma once

#include <functional>
#include <memory>

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archiveitem.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/transferinfo.h"

#include <QString>

namespace OB {

class CachedArchive;
class ExtractItemsJob;

// Every request that puts items somewhere: copy, move, rename, duplicate,
// paste, drop, compress, extract and the write-back of an edited archive
// member. prepare() plans the whole transfer before anything changes on disk
// (names, conflicts, free space, moves into the moved item itself) and cuts
// the plan into jobs of the right kind for each group of items.
class TransferItemsTask : public AbstractTask
{
    Q_OBJECT

public:
    enum Type : qint32 {
        Copy = 0,
        Move = 1,
        Rename = 2,
        Compress = 3,
        Extract = 4,
    };

    // A null `sourceDir` builds each target from the item's own parent folder;
    // a null `target` keeps items in their folders (rename, duplicate).
    TransferItemsTask(Type type, const Path& sourceDir, const PathInfos& items, const QString& renamePattern,
                      const Path& target, bool cloneIfSame);
    ~TransferItemsTask() override;

    bool prepare() override;
    bool isQueueable() const override;
    bool isTrivial() const override;
    QString title() const override;
    bool blocksRefreshing() const override;

    // Every planned transfer replaces its existing target; nothing is asked.
    void setAlwaysOverwrite(bool alwaysOverwrite) { m_alwaysOverwrite = alwaysOverwrite; }
    void setCompressOptions(const CompressOptions& options);
    // A folder made for this task alone (the subfolder an extraction goes
    // into): removed at the end when the task left nothing in it.
    void setMadeTargetDir(const Path& dir);
    // Compress: the archive made takes the place of the file at its name,
    // which stays whole until then.
    void setReplacesArchive(bool replaces) { m_replacesArchive = replaces; }
    // Into an archive: it must still be the one an edited member was taken
    // from at `origin` (ArchiveChange::originOf()), with the content `digest`
    // gives where only its change time moved.
    void setArchiveOrigin(const FileSystem::Stamp& origin, ArchiveChange::OriginDigest digest = {})
    {
        m_archiveOrigin = origin;
        m_archiveOriginDigest = std::move(digest);
    }
    void finish() override;

    Type type() const { return m_type; }
    const PathInfos& items() const { return m_items; }
    const Path& target() const { return m_target; }
    const Path& sourceDir() const { return m_sourceDir; }
    const QString& renamePattern() const { return m_renamePattern; }
    bool cloneIfSame() const { return m_cloneIfSame; }
    const CompressOptions& compressOptions() const { return m_compressOptions; }

    bool isMove() const;
    // Within one drive and outside archives: the items are only renamed.
    bool isTrivialMove() const;
    // Done by renaming instead of copying and deleting.
    bool isActualMove(const TransferInfo& info) const;

    // Steps of prepare(), for the task's thread.
    bool checkMoveIntoSelf();
    // A move never takes another volume's content out of the folder it is
    // mounted on, or inside of: false after telling so.
    bool checkMountPoints(const TransferInfos& topLevel);
    bool checkSpaceOnTargetDrive(qint64 required, const Path& target);
    // Virtual so that a test can see the final plan.
    virtual bool prepareJobs(const TransferInfos& infos);

    // Planning: one transfer per selected item, then everything below the
    // folders that go item by item, in pre-order. Both give an empty list
    // after an abort or a reported error (see planningFailed()).
    TransferInfos generateTopLevelTransferInfos();
    TransferInfos generateLowerLevelTransferInfos(const TransferInfos& topLevel);
    // Append below the last transfer of `infos`, a local or an archived folder.
    void generateTransferInfosForSourceDir(TransferInfos& infos, const CachedArchive& targetArchive);
    void generateTransferInfosForArchivedSourceDir(TransferInfos& infos, const CachedArchive& sourceListing,
                                                   const CachedArchive& targetArchive);
    void appendChildTransferInfos(TransferInfos& infos, const TransferInfo& folder, PathInfos& children,
                                  const CachedArchive& targetArchive, const std::function<void()>& walkFolder);
    // A planning error was reported to the user; the task must not go on.
    bool planningFailed() const { return m_planningFailed; }

private:
    void reportPlanningFailure(const QString& reason, const QString& detailLabel = QString(),
                               const Path& detailPath = Path());
    // The existing target is the source itself under another local path, or
    // what the source, a link, leads to.
    bool isSameLocalItem(const TransferInfo& info) const;
    void reportOntoItself(const Path& item);
    // The listing of an archive for planning; a listing that fails is reported.
    bool fetchListing(const Path& archiveRoot, CachedArchive& held, bool mayNotExist);
    PathInfo getArchivedItemPathInfo(const Path& path, CachedArchive& listing);

    // Gives an extraction the entries of its archive that it leaves out.
    void tellLeftOut(ExtractItemsJob* job, const TransferInfos& group);

    Type m_type;
    Path m_sourceDir;
    PathInfos m_items;
    QString m_renamePattern;
    Path m_target;
    CompressOptions m_compressOptions;
    bool m_cloneIfSame;
    bool m_alwaysOverwrite = false;
    bool m_replacesArchive = false;
    FileSystem::Stamp m_archiveOrigin;
    ArchiveChange::OriginDigest m_archiveOriginDigest;
    bool m_skipAllMissingItems = false;
    bool m_skipAllUnlistableFolders = false;
    bool m_planningFailed = false;
    Path m_madeTargetDir;
    FileSystem::Identity m_madeTargetDirIdentity;
    // The listing that an extraction of a whole archive planned with.
    std::unique_ptr<CachedArchive> m_extractListing;
};

}
