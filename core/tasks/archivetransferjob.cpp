#include "core/tasks/archivetransferjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archiveplancheck.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archiveupdate.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"
#include "core/tasks/weightrange.h"

#include <QObject>

namespace OB {

ArchiveTransferJob::ArchiveTransferJob(AbstractTask* task, const TransferInfos& infos, bool isMove)
    : AbstractJob(task)
    , m_infos(infos)
    , m_isMove(isMove)
{
    if (!m_infos.isEmpty()) {
        m_sourceArchive = m_infos.first().source.path.archiveFile();
        m_targetArchive = m_infos.first().target.archiveFile();
    }
    const qint64 sourceArchiveSize = m_sourceArchive.isNull() ? 0 : FileSystem::fileSize(m_sourceArchive.toString());
    const qint64 targetArchiveSize = m_targetArchive.isNull() ? 0 : FileSystem::fileSize(m_targetArchive.toString());
    qint64 sourceSize = 0;
    for (const TransferInfo& info : std::as_const(m_infos))
        sourceSize += info.source.size;
    qint64 weight = 2 * (sourceArchiveSize + targetArchiveSize + 2 * sourceSize);
    if (m_isMove)
        weight += sourceArchiveSize;
    setWeight(weight);
}

void ArchiveTransferJob::execute()
{
    if (m_infos.isEmpty())
        return;
    const QString message = m_isMove ? QObject::tr("Moving to archive %1") : QObject::tr("Copying to archive %1");
    task()->setCurrentMessage(message.arg(FileNameCodec::displayText(m_targetArchive.name())));

    const qint64 b = weight() / (m_isMove ? 5 : 4);
    const WeightRange extractRange(0, b);
    const WeightRange compressRange(b, 2 * b);
    const WeightRange deleteConflictsRange = m_isMove ? WeightRange(2 * b, 3 * b) : WeightRange(2 * b, 2 * b);
    const WeightRange renameRange = m_isMove ? WeightRange(3 * b, 4 * b) : WeightRange(2 * b, 3 * b);
    const WeightRange deleteSourcesRange(4 * b, 5 * b);

    if (TransferUtils::getSources(TransferUtils::getActualMoveTransferInfos(m_infos)).isEmpty())
        return;

    // One driver per archive: a driver answers every password prompt with the
    // one password it learned first.
    TaskArchiverCallback callback(task());
    SevenZipArchiver sourceArchiver(&callback);
    SevenZipArchiver targetArchiver(&callback);
    ArchiveChange change(targetArchiver, m_targetArchive,
                         FileSystem::exists(m_targetArchive.toString()) ? ArchiveChange::Kind::Update
                                                                        : ArchiveChange::Kind::Create);
    ArchiveUpdate update(targetArchiver, m_targetArchive);

    // The target's password is settled before anything is extracted; a user
    // who declines it changes nothing.
    CompressOptions options;
    if (!change.begin() || !update.begin() || !update.encryptLikeArchive(options))
        return CoreTaskUtils::handleItemsFailed(task(), targetArchiver.status(),
                                                TransferUtils::getActualMoveTransferInfos(m_infos).size());
    // Another change may have come first while this one waited for its turn.
    ArchivePlanCheck check(task(), change);
    if (!check.settleTransfers(m_infos, update.entries(), m_sourceArchive == m_targetArchive))
        return CoreTaskUtils::handleItemsFailed(task(), check.status(),
                                                TransferUtils::getActualMoveTransferInfos(m_infos).size());

    const TransferInfos actual = TransferUtils::getActualMoveTransferInfos(m_infos);
    const Paths sources = TransferUtils::getSources(actual);
    if (sources.isEmpty())
        return;
    auto failed = [this, &actual](const Result& failure) {
        CoreTaskUtils::handleItemsFailed(task(), failure, actual.size());
    };

    // So is the source's, before the temporary folder: a program ended at the
    // question leaves none behind.
    callback.setProgressRange(extractRange);
    if (!sourceArchiver.prepareExtraction(m_sourceArchive, sources))
        return failed(sourceArchiver.status());

    // The members may come out of an encrypted archive: they stay inside the
    // change's private work folder, which goes with the change, and after a
    // crash at the next start. The archiver must never run in a working
    // folder that does not exist.
    const Path tempDir = change.makeStagingDir();
    if (tempDir.isNull()) {
        task()->addFailedItems(actual.size());
        TaskFailedIssue issue;
        issue.message = QObject::tr("Cannot create a temporary folder.");
        task()->resolveIssue(&issue);
        return;
    }

    if (!sourceArchiver.extractItems(m_sourceArchive, sources, tempDir))
        return failed(sourceArchiver.status());
    // A link left out would silently be missing from the target archive.
    if (sourceArchiver.leftOutAny())
        return failed(sourceArchiver.refusedLinksStatus());
    if (!handlePauseOrAbort())
        return;

    // Stored relative to the folder of the temporary one, the new entries
    // first stand below its name, which is kept clear in the archive meanwhile.
    const TransferInfos items = TransferUtils::getFilesAndEmptyDirs(m_infos);
    const Path base = tempDir.parent();
    const Path targetRoot = Path::archiveRoot(m_targetArchive);
    Paths extracted;
    Paths stored;
    for (const TransferInfo& info : items) {
        if (info.skip)
            continue;
        const Path item = tempDir.child(info.source.path.relativeArchivePart());
        extracted.append(item);
        stored.append(targetRoot.child(item.relativePath(base)));
    }

    callback.setProgressRange(deleteConflictsRange);
    if (!update.setAside(TransferUtils::getConflicts(m_infos), {tempDir.name()}))
        return failed(targetArchiver.status());
    auto undo = [&] {
        const Result failure =
            task()->isAbortRequested() ? Result(Result::CanceledByUser) : targetArchiver.status();
        update.rollBack();
        failed(failure);
    };
    if (!handlePauseOrAbort())
        return undo();

    callback.setProgressRange(compressRange);
    if (!targetArchiver.compressItems(m_targetArchive, extracted, base, options) || !handlePauseOrAbort())
        return undo();
    if (targetArchiver.password().isEmpty())
        targetArchiver.setPassword(options.password);

    callback.setProgressRange(renameRange);
    const Paths targets = TransferUtils::getTargets(items);
    if (!update.putInPlace(stored, targets))
        return undo();
    if (!update.finish())
        CoreTaskUtils::handleTaskFailed(task(), targetArchiver.status());
    // The sources go only once the target archive that holds them stands,
    // and the target's turn ends before the source archive's begins.
    if (!change.commit())
        return failed(targetArchiver.status());
    ArchivePlanCheck::committed(task(), change);
    task()->broadcaster()->addCreatedPaths(targets);

    if (handlePauseOrAbort() && m_isMove) {
        callback.setProgressRange(deleteSourcesRange);
        if (!sourceArchiver.deleteItems(m_sourceArchive, sources))
            return CoreTaskUtils::handleTaskFailed(task(), sourceArchiver.status());
    }
}

}
