#include "core/tasks/compressitemsjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archiveplancheck.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archiveupdate.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/progressincrementer.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"

#include <QCoreApplication>

namespace OB {

CompressItemsJob::CompressItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource,
                                   const CompressOptions& options)
    : AbstractJob(task)
    , m_infos(infos)
    , m_deleteSource(deleteSource)
    , m_options(options)
{
    if (!m_infos.isEmpty()) {
        m_baseDir = m_infos.first().source.path.parent();
        const Path target = m_infos.first().target;
        m_archiveFile = target.archiveFile();
        m_directCompress = target.parent() == target.archiveRoot();
    }

    const qint64 archiveSize = m_archiveFile.isNull() ? 0 : FileSystem::fileSize(m_archiveFile.toString());
    qint64 sourceSize = 0;
    qint64 conflictSize = 0;
    bool anyConflict = false;
    for (const TransferInfo& info : std::as_const(m_infos)) {
        sourceSize += info.source.size;
        if (!info.existingTarget.isNull()) {
            anyConflict = true;
            conflictSize += info.existingTarget.size;
        }
    }

    // In the order of the work: set the replaced entries aside, compress,
    // rename the new entries into place, delete what was set aside, delete
    // the sources.
    const qint64 compress = qint64(CoreTaskUtils::compressWeightCoefficient() * double(sourceSize) + double(archiveSize));
    const qint64 deleteConflicts = anyConflict ? archiveSize : 0;
    const qint64 rename = qint64(CoreTaskUtils::compressRatioEstimation() * double(sourceSize - conflictSize)
                                 + double(archiveSize))
        + baseWeight();
    const qint64 deleteSources = m_deleteSource ? baseWeight() * m_infos.size() : 0;
    m_deleteConflictsRange = WeightRange(0, deleteConflicts);
    m_compressRange = WeightRange(m_deleteConflictsRange.to, m_deleteConflictsRange.to + compress);
    m_renameRange = WeightRange(m_compressRange.to, m_compressRange.to + rename);
    m_finishRange = WeightRange(m_renameRange.to, m_renameRange.to + deleteConflicts);
    m_deleteRange = WeightRange(m_finishRange.to, m_finishRange.to + deleteSources);
    setWeight(m_deleteRange.to);
}

void CompressItemsJob::execute()
{
    if (m_infos.isEmpty())
        return;
    task()->setCurrentMessage(
        QCoreApplication::translate("QObject", "Compressing to archive \"%1\"")
            .arg(FileNameCodec::displayText(m_archiveFile.name())));

    const qsizetype planned = TransferUtils::getFilesAndEmptyDirs(m_infos).size();
    if (planned == 0)
        return;

    TaskArchiverCallback callback(task());
    SevenZipArchiver archiver(&callback);
    // A write-back never makes a new archive where its own is gone.
    ArchiveChange::Kind kind = ArchiveChange::Kind::Update;
    if (m_replacesArchive)
        kind = ArchiveChange::Kind::Replace;
    else if (m_origin.isNull() && !FileSystem::exists(m_archiveFile.toString()))
        kind = ArchiveChange::Kind::Create;
    ArchiveChange change(archiver, m_archiveFile, kind);
    change.setOrigin(m_origin, m_originDigest);
    ArchiveUpdate update(archiver, m_archiveFile);
    CompressOptions options = m_options;
    if (!change.begin() || !update.begin() || !update.encryptLikeArchive(options))
        return CoreTaskUtils::handleItemsFailed(task(), archiver.status(), planned);
    // Another change may have come first while this one waited for its turn.
    ArchivePlanCheck check(task(), change);
    if (!check.settleTransfers(m_infos, update.entries(), false))
        return CoreTaskUtils::handleItemsFailed(task(), check.status(), planned);

    const TransferInfos items = TransferUtils::getFilesAndEmptyDirs(m_infos);
    if (items.isEmpty())
        return;
    auto failed = [&](const Result& failure) {
        CoreTaskUtils::handleItemsFailed(task(), failure, items.size());
    };

    // Replaced folders hold the items planned below them: they are among
    // all transfers, not among the files and empty folders.
    const Paths conflicts = TransferUtils::getConflicts(m_infos);
    const Paths sources = TransferUtils::getSources(items);
    const Paths targets = TransferUtils::getTargets(items);
    Path activeTarget;
    Paths added;
    for (const TransferInfo& info : items) {
        if (info.skip)
            continue;
        activeTarget = info.target;
        if (!TransferUtils::isMergedDir(info))
            added.append(info.target);
    }

    for (const TransferInfo& info : items) {
        if (!m_directCompress)
            break;
        if (!info.skip && info.source.path.relativePath(m_baseDir) != info.target.relativeArchivePart())
            m_directCompress = false;
    }

    // Stored under their full paths first, the new entries go into place by
    // a rename; the top folders of those paths are kept clear meanwhile.
    const Path root = Path::archiveRoot(m_archiveFile);
    Paths stored;
    QStringList inTheWay;
    if (!m_directCompress) {
        stored.reserve(sources.size());
        for (const Path& source : sources) {
            const RelativePath full(source.asString());
            stored.append(root.child(full));
            if (!full.isNull())
                inTheWay.append(full.parts().constFirst());
        }
    }

    callback.setProgressRange(m_deleteConflictsRange);
    if (!update.setAside(conflicts, inTheWay))
        return failed(archiver.status());
    auto undo = [&] {
        const Result failure = task()->isAbortRequested() ? Result(Result::CanceledByUser) : archiver.status();
        update.rollBack(m_directCompress ? added : Paths());
        failed(failure);
    };
    if (!handlePauseOrAbort())
        return undo();

    callback.setProgressRange(m_compressRange);
    if (!archiver.compressItems(m_archiveFile, sources, m_directCompress ? m_baseDir : Path(), options)
        || !handlePauseOrAbort())
        return undo();
    // Later runs open an archive whose names are encrypted with the same password.
    if (archiver.password().isEmpty())
        archiver.setPassword(options.password);

    if (!m_directCompress) {
        callback.setProgressRange(m_renameRange);
        if (!update.putInPlace(stored, targets))
            return undo();
    }

    // The new entries are in place: what is left set aside is only in the way.
    callback.setProgressRange(m_finishRange);
    if (!update.finish())
        CoreTaskUtils::handleTaskFailed(task(), archiver.status());
    // No source goes before the archive that holds it stands.
    if (!change.commit())
        return failed(archiver.status());
    ArchivePlanCheck::committed(task(), change);

    if (m_deleteSource && handlePauseOrAbort()) {
        const Paths toDelete = TransferUtils::getSourcesToDelete(m_infos);
        ProgressIncrementer incrementer(task(), m_deleteRange, int(toDelete.size()));
        CoreTaskUtils::deleteItems(this, toDelete, incrementer);
    }

    task()->broadcaster()->addCreatedPaths(added);
    task()->broadcaster()->addCreatedPath(m_archiveFile);
    task()->setSuccessfullTarget(activeTarget);
}

}
