#include "core/tasks/archivetransferjob.h"

#include "core/paths/filesystem.h"
#include "core/paths/scopeditemdeleter.h"
#include "core/services/coreobjects.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"
#include "core/tasks/weightrange.h"

#include <QCoreApplication>

namespace OB {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

}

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
    const QString message = m_isMove ? tr("Moving to archive %1") : tr("Copying to archive %1");
    task()->setCurrentMessage(message.arg(m_targetArchive.name()));

    const qint64 b = weight() / (m_isMove ? 5 : 4);
    const WeightRange extractRange(0, b);
    const WeightRange compressRange(b, 2 * b);
    const WeightRange deleteConflictsRange = m_isMove ? WeightRange(2 * b, 3 * b) : WeightRange(2 * b, 2 * b);
    const WeightRange renameRange = m_isMove ? WeightRange(3 * b, 4 * b) : WeightRange(2 * b, 3 * b);
    const WeightRange deleteSourcesRange(4 * b, 5 * b);

    const TransferInfos actual = TransferUtils::getActualMoveTransferInfos(m_infos);
    const Paths sources = TransferUtils::getSources(actual);
    if (sources.isEmpty())
        return;

    // The archiver must never run in a working folder that does not exist.
    const Path tempDir = FileSystem::makeUniqueDir(m_targetArchive.parent(), QStringLiteral(".ombrix-temp-{}"));
    if (tempDir.isNull()) {
        TaskFailedIssue issue;
        issue.message = tr("Cannot create a temporary folder.");
        task()->resolveIssue(&issue);
        return;
    }
    const ScopedItemDeleter tempDeleter(tempDir);

    // One driver per archive: a driver answers every password prompt with the
    // one password it learned first.
    TaskArchiverCallback callback(task());
    SevenZipArchiver sourceArchiver(&callback);
    SevenZipArchiver targetArchiver(&callback);
    auto failed = [this](const SevenZipArchiver& archiver) {
        CoreTaskUtils::handleTaskFailed(task(), archiver.status());
    };

    callback.setProgressRange(extractRange);
    if (!sourceArchiver.extractItems(m_sourceArchive, sources, tempDir))
        return failed(sourceArchiver);
    if (!handlePauseOrAbort())
        return;

    const TransferInfos items = TransferUtils::getFilesAndEmptyDirs(m_infos);
    Paths extracted;
    Paths stored;
    const Path targetRoot = Path::archiveRoot(m_targetArchive);
    for (const TransferInfo& info : items) {
        if (info.skip)
            continue;
        const Path item = tempDir.child(info.source.path.relativeArchivePart());
        extracted.append(item);
        stored.append(targetRoot.child(RelativePath(item.asString())));
    }

    // New entries of an encrypted archive are encrypted with its password:
    // listing an archive whose names are encrypted asks for it, and a
    // password that opened the archive is remembered.
    CompressOptions options;
    if (FileSystem::exists(m_targetArchive.toString())) {
        QByteArray password = CoreObjects::archiveManager()->getPassword(m_targetArchive);
        if (password.isEmpty()) {
            targetArchiver.loadArchiveItems(m_targetArchive);
            // A user who declined to give the password is not asked again.
            if (targetArchiver.status().isCanceledByUser())
                return;
            password = CoreObjects::archiveManager()->getPassword(m_targetArchive);
        }
        options.password = password;
        options.encryptHeaders = true;
    }

    callback.setProgressRange(compressRange);
    if (!targetArchiver.compressItems(m_targetArchive, extracted, Path(), options))
        return failed(targetArchiver);
    // The archive changed, so its remembered password no longer matches it;
    // it is still the archive's password for the steps that follow.
    if (!options.password.isEmpty())
        CoreObjects::archiveManager()->setPassword(m_targetArchive, options.password);
    if (!handlePauseOrAbort())
        return;

    const Paths conflicts = TransferUtils::getConflicts(items);
    if (!conflicts.isEmpty()) {
        callback.setProgressRange(deleteConflictsRange);
        if (!targetArchiver.deleteItems(m_targetArchive, conflicts))
            return failed(targetArchiver);
        if (!handlePauseOrAbort())
            return;
    }

    callback.setProgressRange(renameRange);
    if (!targetArchiver.moveItems(m_targetArchive, stored, TransferUtils::getTargets(items)))
        return failed(targetArchiver);

    if (handlePauseOrAbort() && m_isMove) {
        callback.setProgressRange(deleteSourcesRange);
        if (!sourceArchiver.deleteItems(m_sourceArchive, sources))
            return failed(sourceArchiver);
    }
}

}
