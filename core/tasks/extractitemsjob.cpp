/*
 * Extracts items of one archive into a temporary folder beside their targets, moves them from
 * there into place and, for a move, deletes from the archive what arrived. execute() runs these
 * stages in that order, each with its share of the job's weight. Two sets carry the outcome
 * between them: m_moved takes what reached its place, m_staying what must remain in the archive,
 * and movedSources() forms the deletion list from both. setLeftOut() has to come before execute(),
 * which reads the names it stores. Moving relies on a list in which each folder is followed
 * directly by its content.
 */
#include "core/tasks/extractitemsjob.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/scopeditemdeleter.h"
#include "core/paths/texts.h"
#include "core/services/taskbroadcast.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/progressincrementer.h"
#include "core/tasks/taskarchivercallback.h"
#include "core/tasks/transferutils.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

// Rejects a path with a part that is empty, "." or "..", or that holds a slash or a null
// character: "docs/a.txt" passes, a path with ".." among its parts does not.
bool hasOnlyPlainParts(const RelativePath& relative)
{
    if (relative.isNull())
        return false;
    for (const QString& part : relative.parts()) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(QLatin1Char('/')) || part.contains(QChar(0)))
            return false;
    }
    return true;
}

}

ExtractItemsJob::ExtractItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource)
    : AbstractJob(task)
    , m_infos(infos)
    , m_movable(TransferUtils::getMovableTransferInfos(infos))
    , m_deleteSource(deleteSource)
{
    // The first item speaks for all: the items must share its archive, and isContained() later
    // refuses a target that is not below the parent of the first one.
    if (!m_infos.isEmpty()) {
        m_archiveFile = m_infos.first().source.path.archiveFile();
        m_targetDir = m_infos.first().target.parent();
    }
    qint64 sourceSize = 0;
    for (const TransferInfo& info : std::as_const(m_infos))
        sourceSize += info.source.size;
    const qint64 archiveSize = m_archiveFile.isNull() ? 0 : FileSystem::fileSize(m_archiveFile.toString());

    const qint64 extract = qint64(double(m_infos.size() * baseWeight())
                                  + CoreTaskUtils::extractWeightCoefficient() * double(sourceSize));
    const qint64 move = baseWeight() * m_movable.size();
    // Deleting is weighed by the part of the archive that is estimated to remain. With an archive
    // of 1000 bytes, 600 bytes of items and a ratio of 0.5, that is 1000 - 300 = 700 plus the base
    // weight; the lower bound of 0 covers items estimated larger than the archive.
    const qint64 deletion = m_deleteSource
        ? baseWeight() + qMax<qint64>(0, archiveSize - std::llround(CoreTaskUtils::compressRatioEstimation() * double(sourceSize)))
        : 0;
    // The ranges join end to end: weights of 100, 20 and 50 give 0 to 100, 100 to 120 and 120 to
    // 170, and a job weight of 170.
    m_extractRange = WeightRange(0, extract);
    m_moveRange = WeightRange(m_extractRange.to, m_extractRange.to + move);
    m_deleteRange = WeightRange(m_moveRange.to, m_moveRange.to + deletion);
    setWeight(m_deleteRange.to);
}

// The names are relative to the archive root. Both kinds are also noted in m_staying, so a move
// does not delete them; a name held more than once stays even though its last copy is extracted.
void ExtractItemsJob::setLeftOut(const QStringList& unsafe, const QStringList& replaced)
{
    m_unsafe = unsafe;
    m_replaced = replaced;
    const Path root = Path::archiveRoot(m_archiveFile);
    for (const QString& name : unsafe + replaced)
        m_staying.insert(root.child(RelativePath(name)));
}

void ExtractItemsJob::execute()
{
    if (m_infos.isEmpty())
        return;
    task()->setCurrentMessage(
        QObject::tr("Extracting from archive \"%1\"").arg(FileNameCodec::displayText(m_archiveFile.name())));

    const TransferInfos actual = TransferUtils::getActualMoveTransferInfos(m_infos);
    const Paths sources = TransferUtils::getSources(actual);
    if (sources.isEmpty())
        return;

    TaskArchiverCallback callback(task());
    SevenZipArchiver archiver(&callback);
    callback.setProgressRange(m_extractRange);
    // The password before the temporary folder: a program ended while the
    // question is open leaves nothing behind in the target.
    if (!archiver.prepareExtraction(m_archiveFile, sources)) {
        CoreTaskUtils::handleItemsFailed(task(), archiver.status(), sources.size());
        return;
    }

    // The members may come out of an encrypted archive: while the archiver
    // runs they lie in a folder that no other user may enter. It is recorded
    // before it is made, so that after an abrupt end the next start removes
    // it, with whatever an unfinished replacement left in it; the record goes
    // once it is gone.
    LeftoverJournal::Entry tempRecord;
    m_tempDir = LeftoverJournal::makeDir(m_infos.first().target.parent(), QStringLiteral(".ombrix-temp-{}"), 0700,
                                         tempRecord);
    if (m_tempDir.isNull()) {
        task()->addFailedItems(sources.size());
        TaskFailedIssue issue;
        issue.message = QObject::tr("Cannot create a temporary folder.");
        task()->resolveIssue(&issue);
        return;
    }
    // Declared after tempRecord and so destroyed before it: on every return from here on, the
    // folder is dealt with while its record still exists.
    const ScopedItemDeleter tempDeleter(m_tempDir);

    if (!archiver.extractItems(m_archiveFile, sources, m_tempDir)) {
        CoreTaskUtils::handleItemsFailed(task(), archiver.status(), sources.size());
        return;
    }
    // Has to run before the move, because it sets the skip marks in m_movable that moveItems()
    // obeys.
    if (!tellLeftOut(archiver.refusedLinks(), archiver.unwrittenItems()))
        return;
    if (!handlePauseOrAbort())
        return;

    ProgressIncrementer incrementer(task(), m_moveRange, int(m_movable.size()));
    if (!moveItems(m_movable, incrementer, m_tempDir))
        return;

    if (!m_deleteSource || !handlePauseOrAbort())
        return;
    // Items that were skipped or failed are not in this list, so the archive keeps them.
    const Paths toDelete = movedSources(actual);
    if (toDelete.isEmpty())
        return;
    callback.setProgressRange(m_deleteRange);
    if (!archiver.deleteItems(m_archiveFile, toDelete)) {
        CoreTaskUtils::handleItemsFailed(task(), archiver.status(), toDelete.size());
        return;
    }
    task()->broadcaster()->addRemovedPaths(toDelete);
}

// Gathers everything that was left out into a single issue. Unwritten items count as failed;
// refused links, unsafe names and replaced copies count as skipped. With nothing to tell it
// returns true without asking; otherwise the answer decides whether anything is moved into place.
bool ExtractItemsJob::tellLeftOut(const SevenZipArchiver::RefusedLinks& links,
                                  const SevenZipArchiver::UnwrittenItems& unwritten)
{
    QStringList sections;
    qint64 skipped = 0;
    if (!unwritten.isEmpty()) {
        // Not moved into place, and kept in the archive by a move; what is
        // below one of them was not made either.
        QStringList names;
        QStringList reasons;
        for (const SevenZipArchiver::RefusedLink& item : unwritten) {
            names.append(item.path);
            reasons.append(item.reason);
        }
        // The separator is added before the prefix test: "docs/a" covers "docs/a/x" but not
        // "docs/ab".
        const auto isUnwritten = [&names](const Path& path) {
            const QString text = path.relativeArchivePart().toString();
            return std::any_of(names.cbegin(), names.cend(), [&text](const QString& name) {
                return text == name || text.startsWith(name + Path::separator());
            });
        };
        for (TransferInfo& info : m_movable) {
            if (isUnwritten(info.source.path))
                info.skip = true;
        }
        // The skip mark alone is not enough. When the folder above is moved as a whole, the
        // deletion would name that folder and take the unwritten entry along; m_staying makes
        // addWithoutStaying() split it.
        for (const TransferInfo& info : std::as_const(m_infos)) {
            if (isUnwritten(info.source.path))
                m_staying.insert(info.source.path);
        }
        sections.append(QObject::tr("Items could not be extracted:") + QStringLiteral("\n\n")
                        + reasons.join(QLatin1Char('\n')));
        task()->addFailedItems(unwritten.size());
    }
    if (!links.isEmpty()) {
        const Path root = Path::archiveRoot(m_archiveFile);
        QSet<Path> refused;
        QStringList reasons;
        for (const SevenZipArchiver::RefusedLink& link : links) {
            refused.insert(root.child(RelativePath(link.path)));
            reasons.append(link.reason);
        }
        for (TransferInfo& info : m_movable) {
            if (refused.contains(info.source.path))
                info.skip = true;
        }
        m_staying.unite(refused);
        sections.append(QObject::tr("Links were left out that the archiver refused to extract:") + QStringLiteral("\n\n")
                        + reasons.join(QLatin1Char('\n')));
        skipped += links.size();
    }
    if (!m_unsafe.isEmpty()) {
        sections.append(QObject::tr("Items were left out whose names lead out of the target folder or through a link:")
                        + QStringLiteral("\n\n") + m_unsafe.join(QLatin1Char('\n')));
        skipped += m_unsafe.size();
    }
    if (!m_replaced.isEmpty()) {
        // Each name is shown once, but every entry counts: "a.txt" listed twice gives one line and
        // two skipped items.
        QStringList names = m_replaced;
        names.removeDuplicates();
        sections.append(
            QObject::tr("Items are held more than once by the archive; only the last copy of each was extracted:")
            + QStringLiteral("\n\n") + names.join(QLatin1Char('\n')));
        skipped += m_replaced.size();
    }
    if (sections.isEmpty())
        return true;
    task()->addSkippedItems(skipped);
    TaskFailedIssue issue;
    issue.message = sections.join(QStringLiteral("\n\n"));
    return task()->resolveIssue(&issue);
}

// doMoveItems() advances the index itself, past the item and whatever lies below it. Its result is
// ignored here, since one item that fails must not hold up the next; only an abort ends the loop.
bool ExtractItemsJob::moveItems(const TransferInfos& infos, ProgressIncrementer& incrementer, const Path& tempDir)
{
    int index = 0;
    while (index < infos.size()) {
        doMoveItems(infos, index, incrementer, tempDir);
        if (!handlePauseOrAbort())
            return false;
    }
    return true;
}

// Handles the item at index and everything below it, and returns true only if all of that reached
// its place. A folder is either moved in one step or, where a real folder exists already, merged
// by a recursive call for each entry.
bool ExtractItemsJob::doMoveItems(const TransferInfos& infos, int& index, ProgressIncrementer& incrementer,
                                  const Path& tempDir)
{
    // A copy: an answer about the target changes this item's settings and leaves the list as it
    // is.
    TransferInfo info = infos.at(index++);
    const Path source = info.source.path;
    const Path extracted = source.rebased(source.archiveRoot(), tempDir);

    // Only a real folder is merged into; anything else in the way is a
    // conflict, unless the plan already chose to overwrite it.
    const PathInfo existing = FileSystem::getPathInfo(info.target);
    // Without an existing target this is false for a folder as well, so it is moved whole and its
    // entries need no move of their own.
    const bool merge = extracted.isDir() && existing.isRealDir() && !info.overwrite;
    if (!merge) {
        if (!existing.isNull() && !info.overwrite && !info.skip
            && !CoreTaskUtils::settleTargetAtAct(task(), info))
            return false;
        // Whatever lies below the item moves with it.
        while (index < infos.size() && infos.at(index).source.path.isChildOf(source)) {
            // Each entry passed over still makes its progress step, as the range was divided by
            // the number of all movable items.
            ++index;
            incrementer.incrementProgress();
        }
        // Tested after the loop above, so that a skipped folder takes its content with it. The
        // false result keeps a merged parent from being recorded as moved.
        if (info.skip) {
            incrementer.incrementProgress();
            return false;
        }
        if (!doMoveItem(extracted, info, incrementer))
            return false;
        // Entries that moved along with a folder are not recorded themselves; movedSources() finds
        // them by looking at their parents.
        m_moved.insert(source);
        return true;
    }

    bool allMoved = true;
    while (index < infos.size() && infos.at(index).source.path.isChildOf(source)) {
        if (!doMoveItems(infos, index, incrementer, tempDir))
            allMoved = false;
        if (!handlePauseOrAbort())
            return false;
    }
    // A merged folder counts as moved only when all its entries did. If "docs/a" moved and
    // "docs/b" was skipped, m_moved holds "docs/a" but not "docs", and the archive keeps "docs"
    // and "docs/b".
    if (!allMoved || !FileSystem::removeDir(extracted))
        return false;
    incrementer.incrementProgress();
    m_moved.insert(source);
    return true;
}

// Both ends are checked: the source must lie below the temporary folder and the target below the
// target folder. The parts are tested as well, because a path that starts with the right folder
// can still climb out through "..".
bool ExtractItemsJob::isContained(const Path& from, const Path& to) const
{
    return from.isChildOf(m_tempDir) && hasOnlyPlainParts(from.relativePath(m_tempDir))
        && to.isChildOf(m_targetDir) && hasOnlyPlainParts(to.relativePath(m_targetDir))
        && !to.isArchived();
}

bool ExtractItemsJob::doMoveItem(const Path& from, TransferInfo& info, ProgressIncrementer& incrementer)
{
    using Try = CoreTaskUtils::Try;
    const Path& to = info.target;
    // Turns false only when settling the target fails. With info.skip it tells an item left out on
    // an answer from one that failed, so that only the latter is added to the failed items below.
    bool answered = true;
    // Set only for the Unlisted outcome and cleared on each try, so a retry that fails in another
    // way does not show the earlier reason.
    QString reason;
    const auto moveOnce = [&] {
        reason.clear();
        // An answer to replace holds only for the item the user was shown,
        // also on a retry.
        if (info.overwrite || info.keepNewer)
            answered = CoreTaskUtils::settleTargetAtAct(task(), info);
        if (!answered || info.skip)
            return Try::GiveUp;
        if (isContained(from, to)) {
            if (!info.overwrite && FileSystem::forceMoveItem(from, to, false))
                return Try::Done;
            if (info.overwrite) {
                const FileSystem::Replacement replaced = FileSystem::moveReplacing(from, to, info.covered());
                switch (replaced.outcome) {
                case FileSystem::Replacement::Outcome::Done:
                    return Try::Done;
                // Counts as done like a plain replacement, so a move also deletes the item from
                // the archive.
                case FileSystem::Replacement::Outcome::Kept:
                    CoreTaskUtils::tellReplacementKept(task(), to, replaced);
                    return Try::Done;
                case FileSystem::Replacement::Outcome::Changed:
                    // Found changed once it was set aside: asked about again.
                    return Try::Again;
                case FileSystem::Replacement::Outcome::Unlisted:
                    reason = CoreTaskUtils::replacementReason(replaced);
                    return Try::Failed;
                case FileSystem::Replacement::Outcome::Failed:
                    // Leaves only the switch: a failed replacement goes on to the check of the
                    // target location below, as a failed plain move does.
                    break;
                }
            }
        } else {
            // A name that climbs out of the target folder is never written.
            TaskFailedIssue issue;
            issue.message = QObject::tr("Cannot extract item.");
            issue.detailLabel = Texts::get(Texts::Id::Target);
            issue.detailPath = to;
            task()->resolveIssue(&issue);
            return Try::GiveUp;
        }
        if (!CoreTaskUtils::checkTargetLocationNotWritable(task(), to))
            return Try::GiveUp;
        return Try::Failed;
    };
    const auto describe = [&](JobIssue& issue) {
        issue.message = QObject::tr("Cannot extract item.");
        if (!reason.isEmpty())
            issue.message += QLatin1Char(' ') + reason;
        issue.addDetail(Texts::get(Texts::Id::Target), to);
    };
    // Every outcome but an abort makes exactly one progress step. Only Done returns true, which is
    // what lets the caller record the item in m_moved.
    switch (CoreTaskUtils::repeatStep(this, Solution::SkipCopyErrors, moveOnce, describe)) {
    case CoreTaskUtils::StepOutcome::Done:
        incrementer.incrementProgress();
        task()->broadcaster()->addCreatedPath(to);
        task()->setSuccessfullTarget(to);
        return true;
    case CoreTaskUtils::StepOutcome::Skipped:
        incrementer.incrementProgress();
        return false;
    case CoreTaskUtils::StepOutcome::GaveUp:
        incrementer.incrementProgress();
        // Left out on an answer (counted there), or failed.
        if (answered && !info.skip)
            task()->addFailedItems(1);
        return false;
    case CoreTaskUtils::StepOutcome::Aborted:
        break;
    }
    return false;
}

Paths ExtractItemsJob::movedSources(const TransferInfos& sources) const
{
    // Looks at the path and each folder above it, but not at stop itself: for "docs/sub/f" with
    // stop "docs" it tests "docs/sub/f" and "docs/sub".
    auto movedWith = [this](const Path& path, const Path& stop) {
        for (Path p = path; !p.isNull() && p != stop; p = p.parent()) {
            if (m_moved.contains(p))
                return true;
        }
        return false;
    };

    // An item goes when it, or a folder that took it along, reached its
    // place; of a merged folder that did not, the items below it that did.
    // An entry that was not extracted stays in the archive, and so does every
    // folder above it.
    Paths result;
    const auto add = [this, &result](const Path& path) {
        if (m_staying.isEmpty())
            result.append(path);
        else
            addWithoutStaying(path, result);
    };
    for (const TransferInfo& info : sources) {
        if (info.skip)
            continue;
        const Path source = info.source.path;
        if (movedWith(source, source.archiveRoot())) {
            add(source);
            continue;
        }
        // The parent test avoids naming an entry twice. If "docs/sub" and "docs/sub/f" are both in
        // m_moved but "docs" is not, only "docs/sub" is added, since deleting it covers "f".
        for (const TransferInfo& entry : m_movable) {
            const Path path = entry.source.path;
            if (path.isChildOf(source) && m_moved.contains(path) && !movedWith(path.parent(), source))
                add(path);
        }
    }
    return result;
}

// Adds the path whole if nothing below it has to stay. Otherwise the path itself is left out and
// its direct children are tried in turn: with "docs/link" staying, "docs" becomes "docs/a" and
// "docs/sub", while "docs" and the link remain.
void ExtractItemsJob::addWithoutStaying(const Path& path, Paths& result) const
{
    if (m_staying.contains(path))
        return;
    // By name: a link is no folder path, yet the archiver deletes what is
    // stored below its name with it.
    const QString below = path.relativeArchivePart().toString() + Path::separator();
    const bool holdsStaying = std::any_of(m_staying.cbegin(), m_staying.cend(), [&below](const Path& staying) {
        return staying.relativeArchivePart().toString().startsWith(below);
    });
    if (!holdsStaying) {
        result.append(path);
        return;
    }
    // Children are found only through m_infos, so an entry that is not listed there is not named
    // for deletion.
    for (const TransferInfo& info : std::as_const(m_infos)) {
        if (info.source.path.parent() == path)
            addWithoutStaying(info.source.path, result);
    }
}

}
