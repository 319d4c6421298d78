/*
 * Compares what a task planned for an archive with the records the archive has when the change is
 * to be made. The constructor asks the task's planned archives whether the plan holds for the
 * version the change found; if so, both settle methods accept their list as it is. Otherwise
 * settleTransfers() keeps, decides anew or refuses the transfers one by one, and settleDeletions()
 * drops what is gone and asks about what differs. Both edit the caller's list in place, and a
 * false return leaves its reason in m_status.
 */
#include "core/tasks/archiveplancheck.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/result.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"
#include "core/tasks/plannedarchives.h"
#include "core/tasks/transferutils.h"

#include <QObject>

#include <algorithm>

namespace OB {

namespace {

// The path inside the archive, as its records name it (no '/' at the ends).
QString insidePath(const Path& path)
{
    return path.relativeArchivePart().parts().join(Path::separator());
}

// Whether the records of an item make it a folder: a record lies below it.
bool isFolder(const ArchiveItems& records, const QString& path)
{
    // The separator keeps similar names apart: for `docs`, the records `docs/` and `docs/a` count,
    // but `docs2/a` does not.
    const QString folder = path + Path::separator();
    return std::any_of(records.cbegin(), records.cend(),
                       [&folder](const ArchiveItem& record) { return record.path.startsWith(folder); });
}

// The item's own records, as a file and as a folder.
ArchiveItems ownRecords(const ArchiveItems& records, const QString& path)
{
    const QString folder = path + Path::separator();
    ArchiveItems own;
    for (const ArchiveItem& record : records) {
        if (record.path == path || record.path == folder)
            own.append(record);
    }
    return own;
}

// What a listing tells of an item without its records: kind, size, time and mode.
bool sameInfo(const PathInfo& a, const PathInfo& b)
{
    // Two folders match by kind alone; size, time and mode count only for files.
    return a.path.isDir() == b.path.isDir() && a.isSymLink() == b.isSymLink()
        && (a.path.isDir() || (a.size == b.size && a.timestamp == b.timestamp && a.mode == b.mode));
}

// For messages only: records are looked up by insidePath(), whose text has not gone through
// displayText().
QString shown(const Path& path)
{
    return FileNameCodec::displayText(path.relativeArchivePart().parts().join(Path::separator()));
}

Result notAsPlanned(const Path& item)
{
    return Result(Result::ArchiverFailed,
                  QObject::tr("Another change of the archive came first: \"%1\" is not in it as it was when this "
                              "one was planned. Nothing was changed.")
                      .arg(shown(item)));
}

}

ArchivePlanCheck::ArchivePlanCheck(AbstractTask* task, const ArchiveChange& change)
    : m_task(task)
    , m_archiveFile(change.archiveFile())
{
    PlannedArchives& planned = task->plannedArchives();
    m_holds = planned.holds(m_archiveFile, change.foundVersion());
    // m_planned stays empty in this case; the settle methods return before they would need it.
    if (m_holds)
        return;
    const CachedArchive listing = planned.listing(m_archiveFile);
    // Without a listing to compare with, settleTransfers() falls back on sameInfo() and
    // settleDeletions() cannot tell that an item changed.
    m_hasPlanned = !listing.isNull();
    if (m_hasPlanned)
        m_planned = ArchiveUtils::sortedByPath(listing.archiveItems());
}

bool ArchivePlanCheck::holds() const
{
    return m_holds;
}

// Hands the version this change made to the task's planned archives, which the constructor asks
// when the next change is checked.
void ArchivePlanCheck::committed(AbstractTask* task, const ArchiveChange& change)
{
    task->plannedArchives().changed(change.archiveFile(), change.madeVersion());
}

// Expects the items of a folder right after the folder itself, because a decision about a folder
// is carried on to the entries below it before the loop gets to them. `now` holds the archive's
// current records, and `sourcesInside` says that the sources lie in this archive too and must be
// checked as well. On false, entries handled earlier may already be changed.
bool ArchivePlanCheck::settleTransfers(TransferInfos& infos, const ArchiveItems& now, bool sourcesInside)
{
    if (m_holds)
        return true;
    const ArchiveItems sorted = ArchiveUtils::sortedByPath(now);
    const CachedArchive listing(m_archiveFile, now, Result(Result::Success));
    // Gives the index after the last entry whose source lies below this one. For the sources a,
    // a/b, a/c and d, below(0) is 3 and below(3) is 4.
    const auto below = [&infos](qsizetype index) {
        qsizetype end = index + 1;
        while (end < infos.size() && infos.at(end).source.path.isChildOf(infos.at(index).source.path))
            ++end;
        return end;
    };

    for (qsizetype i = 0; i < infos.size(); ++i) {
        TransferInfo& info = infos[i];
        if (info.skip)
            continue;
        if (sourcesInside) {
            const QString source = insidePath(info.source.path);
            const ArchiveItems records = ArchiveUtils::recordsAt(sorted, source);
            // A source that went, or turned from file to folder or back, cannot be settled by a
            // question about the target, so the whole change is refused.
            if (records.isEmpty() || isFolder(records, source) != info.source.path.isDir()) {
                m_status = notAsPlanned(info.source.path);
                return false;
            }
        }
        // The records say nothing about targets on disk or in another archive.
        if (!info.target.isArchived() || !(info.target.archiveFile() == m_archiveFile))
            continue;

        const QString target = insidePath(info.target);
        const ArchiveItems records = ArchiveUtils::recordsAt(sorted, target);
        const bool folderNow = isFolder(records, target);
        // A null info stands for a free place. Otherwise the path is built again as folder or file
        // by what the records show now, since the kind may differ from the planned one.
        const PathInfo current = records.isEmpty()
            ? PathInfo()
            : listing.getPathInfo(folderNow ? info.target.parent().childDir(info.target.name())
                                            : info.target.parent().childFile(info.target.name()));
        bool asPlanned = false;
        if (info.existingTarget.isNull() || records.isEmpty()) {
            // With at least one side empty, the plan is right only if both are: a place planned as
            // free that is now taken fails, and so does the reverse.
            asPlanned = info.existingTarget.isNull() == records.isEmpty();
        } else if (!m_hasPlanned) {
            asPlanned = sameInfo(current, info.existingTarget);
        } else {
            // The more a step would remove, the stricter the comparison: a merge needs only that a
            // folder is there, replacing a folder needs the same records all the way down, and the
            // other cases compare the kind and the item's own records.
            const ArchiveItems planned = ArchiveUtils::recordsAt(m_planned, target);
            if (TransferUtils::isMergedDir(info))
                asPlanned = folderNow;  // what is in it is settled item by item
            else if (info.overwrite && info.existingTarget.isRealDir())
                asPlanned = planned == records;  // a folder replaced goes only as it stood
            else
                asPlanned = isFolder(planned, target) == folderNow
                    && ownRecords(planned, target) == ownRecords(records, target);
        }
        if (asPlanned)
            continue;

        // Items planned to move one by one into a folder that went would
        // meet their folder moved whole.
        if (sourcesInside && TransferUtils::isMergedDir(info) && records.isEmpty()) {
            m_status = notAsPlanned(info.target);
            return false;
        }
        // A conflict of its own: whatever the plan decided was about another item.
        const Solution::Flags flags = m_task->solutionFlags();
        // Must be read before the plan's decisions are cleared below; afterwards only the task's
        // remembered flags would be left to see.
        const bool replaceAnswered = info.overwrite || info.keepNewer || flags.testFlag(Solution::Overwrite)
            || flags.testFlag(Solution::KeepNewer);
        info.overwrite = false;
        info.keepNewer = false;
        info.rename = false;
        // From here on the entry describes what is there now; the stamp and the tree belonged to
        // the item seen while planning.
        info.existingTarget = current;
        info.existingStamp = FileSystem::Stamp();
        info.existingTree.clear();
        if (current.isNull())
            continue;  // gone: the place is free
        // below(i) is at least i + 1, and more means that the folder's items are entries of their
        // own. Such a folder meeting a folder needs no question unless replacing was already
        // answered: with `overwrite` off, its items are judged in the coming rounds.
        const bool plannedItems = below(i) > i + 1;
        if (flags.testFlag(Solution::Skip)) {
            info.skip = true;
            m_task->addSkippedItems(1);
        } else if (flags.testFlag(Solution::Rename)) {
            info.rename = true;
        } else if (!(current.isRealDir() && info.source.isRealDir() && plannedItems && !replaceAnswered)
                   && !CoreTaskUtils::openSingleItemConflictDialog(m_task, info, false, replaceAnswered)) {
            m_status = Result(Result::CanceledByUser);
            return false;
        }

        const qsizetype end = below(i);
        if (info.skip) {
            // The check at the top of the loop then passes over these entries, so no question
            // comes up for items of a skipped folder.
            for (qsizetype j = i + 1; j < end; ++j)
                infos[j].skip = true;
        } else if (info.rename) {
            // Free in the archive as it is now, with everything planned below it.
            const Path old = info.target;
            QString why;
            const Path cloned = ClonedPaths::getClonedPath(old, [&sorted](const Path& candidate) {
                // A record at the name or below it makes it taken, so a folder known only through
                // its contents counts too.
                return !ArchiveUtils::recordsAt(sorted, insidePath(candidate)).isEmpty();
            }, &why);
            if (cloned.isNull()) {
                CoreTaskUtils::tellNoFreeName(m_task, old, why);
                // Starts at i, not i + 1: without a free name the item itself is left out along
                // with what lies below it.
                for (qsizetype j = i; j < end; ++j)
                    infos[j].skip = true;
                continue;
            }
            info.target = cloned;
            info.existingTarget = PathInfo();
            // The items follow their folder: when `a` becomes `b`, the target `a/x` becomes `b/x`,
            // and that is the place the coming rounds look up.
            for (qsizetype j = i + 1; j < end; ++j)
                infos[j].target = infos.at(j).target.rebased(old, info.target);
        }
    }
    return true;
}

// Cuts `paths` down to the items still in the archive, and does so before any question is asked.
// The list can end up empty with a true return, so the caller must be ready to have nothing to
// delete.
bool ArchivePlanCheck::settleDeletions(Paths& paths, const ArchiveItems& now)
{
    if (m_holds)
        return true;
    const ArchiveItems sorted = ArchiveUtils::sortedByPath(now);
    Paths kept;
    QStringList changed;
    for (const Path& path : std::as_const(paths)) {
        const QString inside = insidePath(path);
        const ArchiveItems records = ArchiveUtils::recordsAt(sorted, inside);
        if (records.isEmpty())
            continue;  // gone already
        kept.append(path);
        // Without the plan's listing there is nothing to tell a change by.
        if (m_hasPlanned && !(ArchiveUtils::recordsAt(m_planned, inside) == records))
            changed.append(shown(path));
    }
    paths = kept;
    if (changed.isEmpty())
        return true;
    // A long selection is named in part: the question must fit the screen.
    constexpr qsizetype namesShown = 10;
    // With 13 changed items, ten are named and the last line speaks of 3 more.
    QStringList lines = changed.mid(0, namesShown);
    if (changed.size() > namesShown)
        lines.append(QObject::tr("and %n more", nullptr, int(changed.size() - namesShown)));
    YesNoQuestionIssue issue;
    issue.question = QObject::tr("Another change of the archive came first. These items are not as they were when "
                                 "you chose to delete them:")
        + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
        + QObject::tr("Do you want to delete them as they are now?");
    issue.yesIsDefault = false;
    if (m_task->resolveIssue(&issue))
        return true;
    m_status = Result(Result::CanceledByUser);
    return false;
}

}
