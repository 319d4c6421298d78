#include "core/tasks/compressitemsjob.h"

#include "core/paths/filesystem.h"
#include "core/tasks/abstracttask.h"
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

    // In the order of the work: compress, delete what the new entries
    // replace, rename them into place, delete the sources.
    const qint64 compress = qint64(CoreTaskUtils::compressWeightCoefficient() * double(sourceSize) + double(archiveSize));
    const qint64 deleteConflicts = anyConflict ? archiveSize : 0;
    const qint64 rename = qint64(CoreTaskUtils::compressRatioEstimation() * double(sourceSize - conflictSize)
                                 + double(archiveSize))
        + baseWeight();
    const qint64 deleteSources = m_deleteSource ? baseWeight() * m_infos.size() : 0;
    m_compressRange = WeightRange(0, compress);
    m_deleteConflictsRange = WeightRange(m_compressRange.to, m_compressRange.to + deleteConflicts);
    m_renameRange = WeightRange(m_deleteConflictsRange.to, m_deleteConflictsRange.to + rename);
    m_deleteRange = WeightRange(m_renameRange.to, m_renameRange.to + deleteSources);
    setWeight(m_deleteRange.to);
}

void CompressItemsJob::execute()
{
    if (m_infos.isEmpty())
        return;
    task()->setCurrentMessage(
        QCoreApplication::translate("QObject", "Compressing to archive \"%1\"").arg(m_archiveFile.name()));

    const TransferInfos items = TransferUtils::getFilesAndEmptyDirs(m_infos);
    if (items.isEmpty())
        return;

    TaskArchiverCallback callback(task());
    SevenZipArchiver archiver(&callback);
    auto failed = [&] {
        CoreTaskUtils::handleTaskFailed(task(), archiver.status());
    };

    const Paths conflicts = TransferUtils::getConflicts(items);
    const Paths sources = TransferUtils::getSources(items);
    const Paths targets = TransferUtils::getTargets(items);
    Path activeTarget;
    for (const TransferInfo& info : items) {
        if (!info.skip)
            activeTarget = info.target;
    }

    // Entries that replace existing ones are first stored under their full
    // paths, which no existing entry is expected to hold.
    if (!conflicts.isEmpty())
        m_directCompress = false;
    for (const TransferInfo& info : items) {
        if (!m_directCompress)
            break;
        if (!info.skip && info.source.path.relativePath(m_baseDir) != info.target.relativeArchivePart())
            m_directCompress = false;
    }

    const Path root = Path::archiveRoot(m_archiveFile);
    Paths stored;
    if (m_directCompress) {
        stored = targets;
    } else {
        stored.reserve(sources.size());
        for (const Path& source : sources)
            stored.append(root.child(RelativePath(source.asString())));
    }

    const bool archiveExisted = FileSystem::exists(m_archiveFile.toString());
    callback.setProgressRange(m_compressRange);
    if (!archiver.compressItems(m_archiveFile, sources, m_directCompress ? m_baseDir : Path(), m_options)) {
        // The archiver keeps what it could add when some item failed; take
        // that out again, so that the archive holds what it held before.
        const Result failure = archiver.status();
        if (!failure.isCanceledByUser()) {
            if (!archiveExisted)
                FileSystem::forceDeleteFile(m_archiveFile.toString());
            else
                archiver.deleteItems(m_archiveFile, stored);
        }
        CoreTaskUtils::handleTaskFailed(task(), failure);
        return;
    }
    if (!handlePauseOrAbort())
        return;

    if (!conflicts.isEmpty()) {
        callback.setProgressRange(m_deleteConflictsRange);
        if (!archiver.deleteItems(m_archiveFile, conflicts))
            return failed();
        if (!handlePauseOrAbort())
            return;
    }

    if (!m_directCompress) {
        callback.setProgressRange(m_renameRange);
        if (!archiver.moveItems(m_archiveFile, stored, targets))
            return failed();
    }

    if (m_deleteSource && handlePauseOrAbort()) {
        const Paths toDelete = TransferUtils::getSourcesToDelete(m_infos);
        ProgressIncrementer incrementer(task(), m_deleteRange, int(toDelete.size()));
        CoreTaskUtils::deleteItems(this, toDelete, incrementer);
    }

    task()->setSuccessfullTarget(activeTarget);
}

}
