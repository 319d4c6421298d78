/*
 * Runs comparison entries as copies, moves and deletions between two folder trees. start() weighs
 * the run, execute() walks the entries, and doCopy(), doMove() and doDelete() wrap one disk action
 * each in runStep(), which checks links, mounts and recorded stamps first and turns failures into
 * questions. A step that succeeds rewrites its entry and queues it in m_pending, which the next
 * report of reportProgress() or the last one in start() hands out. m_made and m_touched remember
 * the run's own changes, so that later checks do not take them for changes from outside.
 */
#include "gui/tools/synchronizefoldersworker.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/reportthrottle.h"
#include "core/tasks/coretaskutils.h"
#include "core/tasks/issues.h"

#include <QEventLoop>

namespace OB {

namespace {

using Side = SynchronizeFoldersWorker::Side;

Side otherSide(Side side)
{
    return side == Side::Left ? Side::Right : Side::Left;
}

PathInfo& itemOn(SynchronizeFoldersEntry& entry, Side side)
{
    return side == Side::Left ? entry.left : entry.right;
}

const PathInfo& itemOn(const SynchronizeFoldersEntry& entry, Side side)
{
    return side == Side::Left ? entry.left : entry.right;
}

CompareFilterFlag onlyOn(Side side)
{
    return side == Side::Left ? CompareFilterFlag::OnlyLeft : CompareFilterFlag::OnlyRight;
}

FileSystem::Stamp& stampOn(SynchronizeFoldersEntry& entry, Side side)
{
    return side == Side::Left ? entry.leftStamp : entry.rightStamp;
}

const FileSystem::Stamp& stampOn(const SynchronizeFoldersEntry& entry, Side side)
{
    return side == Side::Left ? entry.leftStamp : entry.rightStamp;
}

}

void SynchronizeFoldersWorker::start(PathInfo left, PathInfo right, QList<SynchronizeFoldersEntry> entries)
{
    m_left = left;
    m_right = right;
    m_leftViews = FileSystem::folderViews(left.path.toString());
    m_rightViews = FileSystem::folderViews(right.path.toString());
    m_made.clear();
    m_touched.clear();
    // Decides how files move: by rename on one drive, by copy and deletion across drives. The
    // weights below follow the same choice.
    m_sameDrive = PathUtils::isSameDrive(left.path, right.path);
    m_aborted.store(false, std::memory_order_seq_cst);
    m_done = 0;
    m_total = 0;
    for (const SynchronizeFoldersEntry& entry : std::as_const(entries)) {
        switch (entry.action) {
        case SynchronizeAction::CopyToRight:
            m_total += entry.left.size;
            break;
        case SynchronizeAction::CopyToLeft:
            m_total += entry.right.size;
            break;
        case SynchronizeAction::MoveToRight:
            // A file move across drives counts its bytes for doCopy() and 1000 for doDelete():
            // 5000 bytes give 6000. On one drive doMove() adds just the 1000.
            m_total += (m_sameDrive ? 0 : entry.left.size) + 1000;
            break;
        case SynchronizeAction::MoveToLeft:
            m_total += (m_sameDrive ? 0 : entry.right.size) + 1000;
            break;
        case SynchronizeAction::DeleteRight:
        case SynchronizeAction::DeleteLeft:
            m_total += 1000;
            break;
        case SynchronizeAction::None:
            break;
        }
    }
    m_throttle.restart();

    execute(entries);

    // Sent past the throttle, also after an abort: entries changed since the last report would
    // otherwise not reach the receiver.
    emit progressReported(QString(), m_done, m_total, m_pending);
    m_pending.clear();
    emit finished();
}

void SynchronizeFoldersWorker::abort()
{
    // Just raises the flag. The run notices it before the next entry or at the next progress call
    // of a copy, so a step already under way may still complete.
    m_aborted.store(true, std::memory_order_seq_cst);
}

bool SynchronizeFoldersWorker::isAborted() const
{
    return m_aborted.load(std::memory_order_seq_cst);
}

void SynchronizeFoldersWorker::execute(const QList<SynchronizeFoldersEntry>& entries)
{
    // Lives for one run, so a "skip all" answer holds for later entries but not for the next run.
    // Copies and moves in one direction share a mark.
    SkipMarks skip;
    // Folders go last, innermost first, once the entries of their items have
    // emptied them.
    QList<SynchronizeFoldersEntry> removals;
    for (SynchronizeFoldersEntry entry : std::as_const(entries)) {
        // Leaving here also drops the removals gathered so far, so after an abort the folders of a
        // move stay on the source side, even where their items have already gone.
        if (isAborted())
            return;
        reportProgress(entry);

        const QString text = entry.relativePath;
        // Fixed for this entry: the copy reports the bytes of its own file, which are added to the
        // weight done before. With 6000 done and 2000 copied the report says 8000.
        const qint64 doneBefore = m_done;
        const CopyProgress progress = [this, text, doneBefore](qint64 copied, qint64) {
            emit progressReported(text, doneBefore + copied, m_total, {});
            return !isAborted();
        };

        switch (entry.action) {
        case SynchronizeAction::CopyToRight:
            doCopy(Side::Left, entry, skip, progress);
            break;
        case SynchronizeAction::CopyToLeft:
            doCopy(Side::Right, entry, skip, progress);
            break;
        case SynchronizeAction::MoveToRight:
        case SynchronizeAction::MoveToLeft: {
            const Side from = entry.action == SynchronizeAction::MoveToRight ? Side::Left : Side::Right;
            // A folder is made on the other side and goes once it is empty;
            // a rename would take along what was never compared.
            if (itemOn(entry, from).isRealDir()) {
                // Prepending reverses the order: a, a/b and a/b/c end up as a/b/c, a/b, a. This
                // needs entries that list a folder before its subfolders. The entry goes in after
                // doCopy() has updated it, so the later deletion compares the target with its new
                // stamp.
                if (doCopy(from, entry, skip, progress))
                    removals.prepend(entry);
            } else if (m_sameDrive) {
                doMove(from, entry, skip);
            } else if (doCopy(from, entry, skip, progress)) {
                // The source goes only after its copy succeeded. When both steps succeed the entry
                // sits in m_pending twice, first as Equal, then as present on the target side
                // only.
                doDelete(from, entry, skip);
            }
            break;
        }
        case SynchronizeAction::DeleteRight:
        case SynchronizeAction::DeleteLeft: {
            const Side side = entry.action == SynchronizeAction::DeleteLeft ? Side::Left : Side::Right;
            if (itemOn(entry, side).isRealDir())
                removals.prepend(entry);
            else
                doDelete(side, entry, skip);
            break;
        }
        case SynchronizeAction::None:
            break;
        }
    }

    for (SynchronizeFoldersEntry entry : std::as_const(removals)) {
        if (isAborted())
            return;
        reportProgress(entry);
        const bool left = entry.action == SynchronizeAction::DeleteLeft || entry.action == SynchronizeAction::MoveToRight;
        doDelete(left ? Side::Left : Side::Right, entry, skip);
    }
}

void SynchronizeFoldersWorker::reportProgress(const SynchronizeFoldersEntry& entry)
{
    // Changed entries wait in m_pending while the throttle holds, so a report left out loses only
    // its status text.
    if (m_throttle.holds())
        return;

    QString text;
    switch (entry.action) {
    case SynchronizeAction::CopyToRight:
        text = tr("Copying %1").arg(FileNameCodec::displayText(entry.left.path.toNativePath()));
        break;
    case SynchronizeAction::CopyToLeft:
        text = tr("Copying %1").arg(FileNameCodec::displayText(entry.right.path.toNativePath()));
        break;
    case SynchronizeAction::MoveToRight:
        text = tr("Moving %1").arg(FileNameCodec::displayText(entry.left.path.toNativePath()));
        break;
    case SynchronizeAction::MoveToLeft:
        text = tr("Moving %1").arg(FileNameCodec::displayText(entry.right.path.toNativePath()));
        break;
    case SynchronizeAction::DeleteRight:
        text = tr("Deleting %1").arg(FileNameCodec::displayText(entry.right.path.toNativePath()));
        break;
    case SynchronizeAction::DeleteLeft:
        text = tr("Deleting %1").arg(FileNameCodec::displayText(entry.left.path.toNativePath()));
        break;
    case SynchronizeAction::None:
        break;
    }
    emit progressReported(text, m_done, m_total, m_pending);
    m_pending.clear();
    m_throttle.restart();
}

// Binds CoreTaskUtils::repeatStep() to this worker's questions. `reason` is a reference that
// describe() reads when a failure is put into words, so an attempt may change the string behind it
// between tries, as runStep() does.
bool SynchronizeFoldersWorker::repeatAsking(ActionType type, const Path& source, const Path& target, bool& skipAll,
                                            const QString& reason, const CoreTaskUtils::StepAttempt& attempt)
{
    const auto ask = [this](JobIssue& issue) {
        QEventLoop loop;
        emit issueRaised(&issue, &loop);
        loop.exec();
        if (issue.result != JobIssue::CancelTask)
            return true;
        abort();
        return false;
    };
    const auto describe = [&](JobIssue& issue) {
        switch (type) {
        case Copy:
            issue.message = tr("Copying file failed.");
            break;
        case Move:
            issue.message = tr("Moving file failed.");
            break;
        case Delete:
            issue.message = tr("Deleting file failed.");
            break;
        }
        if (!reason.isEmpty())
            issue.message += QLatin1Char(' ') + reason;
        issue.addDetail(Texts::get(Texts::Id::Source), source);
        if (type != Delete)
            issue.addDetail(Texts::get(Texts::Id::Target), target);
    };
    return CoreTaskUtils::repeatStep(ask, skipAll, attempt, describe) == CoreTaskUtils::StepOutcome::Done;
}

// Asks a question of its own inside an attempt of runStep(). Both sides count, even for a deletion
// on one side: a change to the other item alone stops the step too.
bool SynchronizeFoldersWorker::checkUnchanged(ActionType type, Side from, const SynchronizeFoldersEntry& entry,
                                              bool& skipAll)
{
    const auto look = [&] {
        if (isAsRecorded(entry, Side::Left) && isAsRecorded(entry, Side::Right))
            return CoreTaskUtils::Try::Done;
        return CoreTaskUtils::Try::Failed;
    };
    const Path target = type == Delete ? Path() : placeOn(entry, otherSide(from));
    return repeatAsking(type, placeOn(entry, from), target, skipAll, tr("The item has changed since the comparison."),
                        look);
}

bool SynchronizeFoldersWorker::isAsRecorded(const SynchronizeFoldersEntry& entry, Side side)
{
    const PathInfo& recorded = itemOn(entry, side);
    const Path place = placeOn(entry, side);
    // Nothing was recorded here, so the check asks whether something has turned up since. Only a
    // definite Absent passes at once; other answers of presence() go on to the checks below.
    if (recorded.isNull()) {
        if (place.isNull() || FileSystem::presence(place.toString()) == FileSystem::Presence::Absent)
            return true;
        // What the comparison never looked at cannot have changed since: an
        // item behind a linked folder, or one that never paired with this
        // one (a folder and a file of its name differ in their relative
        // paths). The step leaves it alone.
        if (!isReachedWithoutLinks(side, place, false))
            return true;
        // Example: a.txt was only on the left. If a file a.txt now exists on the right, the kinds
        // agree and m_made lacks the place, so the result is false. A folder a.txt there differs
        // in kind and passes, leaving the step to deal with it.
        const PathInfo now = FileSystem::getPathInfo(place);
        if (now.isNull())
            return false;
        // A folder this run made for what it copied is no change either.
        return now.path.isDir() != place.isDir() || (m_made.contains(place) && now.isRealDir());
    }
    const FileSystem::Stamp now = FileSystem::stamp(recorded.path);
    const FileSystem::Stamp& before = stampOn(entry, side);
    // 0xF000 keeps the file type bits of the mode, so a file replaced by a link or a folder of its
    // name counts as changed before any stamp is compared.
    if (now.isNull() || now.type != quint32(recorded.mode & 0xF000))
        return false;
    // A folder's times follow its content; it is the same folder or not.
    if (recorded.isRealDir())
        return now.identity == before.identity;
    // This run gave or took a name of the item (a hard link): its change time moved with it.
    return m_touched.contains(now.identity) ? now.isSameContent(before) : now == before;
}

// The first reason found wins; an empty string lets the step go on. A copy only reads its source,
// so the source's place is tested for moves and deletions, the target for copies and moves.
QString SynchronizeFoldersWorker::refusal(ActionType type, Side side, const SynchronizeFoldersEntry& entry,
                                          const Path& target)
{
    const PathInfo& item = itemOn(entry, side);
    const auto insideOther = [this](Side on, const Path& path) {
        return FileSystem::isInsideViews(path.toString(), on == Side::Left ? m_rightViews : m_leftViews);
    };
    // What a step removes (the item of a deletion or a move) and what it
    // writes (the target) must lie in their own trees.
    if ((type != Copy && insideOther(side, item.path)) || (type != Delete && insideOther(otherSide(side), target)))
        return tr("The item lies inside the other compared folder, shown here through a mount.");
    const QString mounted = mountRefusal(type, side, item, target);
    if (!mounted.isEmpty())
        return mounted;
    // A FIFO, a device or a socket has no content to copy.
    const quint32 kind = item.mode & 0xF000;
    // The three values are the type bits of a regular file, a folder and a link. A move within one
    // drive may rename other kinds, but across drives it comes through here as a Copy and is
    // refused.
    if (type == Copy && kind != 0x8000 && kind != 0x4000 && kind != 0xA000)
        return tr("The item is no file, folder or link, which the synchronisation does not copy.");
    return {};
}

QString SynchronizeFoldersWorker::mountRefusal(ActionType type, Side side, const PathInfo& item,
                                              const Path& target) const
{
    QString reason;
    // What the step removes: the item of a deletion or a move.
    if (type != Copy) {
        reason = mountOnTheWay(side, item.path);
        if (reason.isEmpty())
            reason = FileSystem::mountedVolumeReason(item.path.toString());
    }
    // What it writes: the target, which is replaced, never entered.
    if (reason.isEmpty() && type != Delete) {
        reason = mountOnTheWay(otherSide(side), target);
        if (reason.isEmpty())
            reason = FileSystem::mountedVolumeReason(target.toString(), false);
    }
    return reason;
}

// The root and the item itself are not among the folders asked: a root that is a mount point is no
// obstacle, and the item is left to mountRefusal().
QString SynchronizeFoldersWorker::mountOnTheWay(Side side, const Path& item) const
{
    // The kernel's own mark on each folder, as the deletion asks it: one
    // look per folder, and a mount made a moment ago counts.
    for (const Path& folder : foldersOnTheWay(side, item)) {
        if (FileSystem::isMountPoint(folder.toString()))
            return tr("Another volume is mounted on \"%1\" on the way, which the synchronisation does not enter.")
                .arg(FileNameCodec::displayText(folder.toNativePath()));
    }
    return {};
}

// Asked after a step has failed, to give the question a better reason; it blocks nothing by
// itself. Folders in m_made are exempt at the target because this run put them there.
bool SynchronizeFoldersWorker::isOtherKindInTheWay(Side side, const Path& target, const PathInfo& item) const
{
    const PathInfo there = FileSystem::getPathInfo(target);
    if (!there.isNull() && !m_made.contains(target) && (there.mode & 0xF000) != (item.mode & 0xF000))
        return true;
    // Or where a folder on the way should be.
    for (Path folder = target.parent(); folder.isChildOf(rootOn(side)); folder = folder.parent()) {
        const PathInfo info = FileSystem::getPathInfo(folder);
        if (!info.isNull() && !info.isRealDir())
            return true;
    }
    return false;
}

void SynchronizeFoldersWorker::noteTouched(const FileSystem::Stamp& stamp)
{
    if (!stamp.isNull())
        m_touched.insert(stamp.identity);
}

// The order matters: ways without links, refusals, comparison with the record, mounts once more,
// then the target's missing parent folders and the action. A null item skips the path checks, as
// there is no path to judge, and the action then fails on it.
bool SynchronizeFoldersWorker::runStep(ActionType type, Side side, SynchronizeFoldersEntry& entry, bool& skipAll,
                                       bool& skipChanged, const std::function<ErrorCode()>& act)
{
    using Try = CoreTaskUtils::Try;
    const Side other = otherSide(side);
    const PathInfo item = itemOn(entry, side);
    const Path target = type == Delete ? Path() : placeOn(entry, other);
    const QString linkOnTheWay = tr("A folder on the way is a link, which the synchronisation does not follow.");
    QString reason;
    const auto stepOnce = [&] {
        reason.clear();
        // The ways first: nothing behind a linked folder was compared, so
        // nothing there can be said to have changed.
        if (!item.isNull()
            && (!isReachedWithoutLinks(side, item.path, false)
                || (type != Delete && !isReachedWithoutLinks(other, target, false)))) {
            reason = linkOnTheWay;
            return Try::Failed;
        }
        if (!item.isNull())
            reason = refusal(type, side, entry, target);
        if (!reason.isEmpty())
            return Try::Failed;
        // checkUnchanged() has already asked the user, so GiveUp instead of Failed spares a second
        // question about the same step.
        if (!checkUnchanged(type, side, entry, skipChanged))
            return Try::GiveUp;
        // Looked at again: a volume may have been mounted while the look
        // above asked.
        if (!item.isNull())
            reason = mountRefusal(type, side, item, target);
        if (!reason.isEmpty())
            return Try::Failed;
        // Refused stands unless `act` runs. With `make` set the call below creates the target's
        // missing parents, as late as this so that a step turned down above leaves no empty
        // folders behind.
        ErrorCode code = ErrorCode::Refused;
        if (!item.isNull() && type != Delete && !isReachedWithoutLinks(other, target, true))
            reason = linkOnTheWay;
        else
            code = act();
        if (code == ErrorCode::Success)
            return Try::Done;
        if (code == ErrorCode::Canceled) {
            abort();
            return Try::GiveUp;
        }
        if (!reason.isEmpty())
            return Try::Failed;
        // From here on only the wording is at stake: the action has failed, and the disk is
        // examined to say why. With no match, the question goes out with its general message.
        if (type == Delete && item.isRealDir() && !FileSystem::isDirEmpty(item.path.toString())) {
            reason = tr("The folder holds items that were not compared.");
        } else if (type != Delete && !item.isNull() && isOtherKindInTheWay(other, target, item)) {
            reason = tr("An item of another kind is in the way.");
        }
        return Try::Failed;
    };
    return repeatAsking(type, item.path, target, skipAll, reason, stepOnce);
}

bool SynchronizeFoldersWorker::doCopy(Side from, SynchronizeFoldersEntry& entry, SkipMarks& skip,
                                      const CopyProgress& progress)
{
    const qint64 size = itemOn(entry, from).size;
    const bool ok = runStep(Copy, from, entry, skip.copyFrom(from), skip.changed,
                            [&] { return copyItem(from, entry, progress); });
    if (ok) {
        // Noted before takeOverItem() overwrites the stamp: a replaced target may have other hard
        // links, whose change time moves when this name goes. Later entries on those names then
        // pass by isSameContent().
        noteTouched(stampOn(entry, otherSide(from)));
        takeOverItem(entry, otherSide(from));
        entry.state = CompareFilterFlag::Equal;
        m_pending.append(entry);
    }
    // Added after a failure or a skip as well, so the progress moves past the entry.
    m_done += size;
    return ok;
}

bool SynchronizeFoldersWorker::doMove(Side from, SynchronizeFoldersEntry& entry, SkipMarks& skip)
{
    const bool ok = runStep(Move, from, entry, skip.copyFrom(from), skip.changed, [&] { return moveItem(from, entry); });
    if (ok) {
        noteTouched(stampOn(entry, from));
        noteTouched(stampOn(entry, otherSide(from)));
        // Must come before the source is cleared: takeOverItem() finds the target through
        // placeOn(), which falls back on the source item when the target side was empty. Both
        // stamps are noted earlier because they are overwritten from here on.
        takeOverItem(entry, otherSide(from));
        itemOn(entry, from) = PathInfo();
        stampOn(entry, from) = FileSystem::Stamp();
        entry.state = onlyOn(otherSide(from));
        m_pending.append(entry);
    }
    m_done += 1000;
    return ok;
}

void SynchronizeFoldersWorker::doDelete(Side side, SynchronizeFoldersEntry& entry, SkipMarks& skip)
{
    if (runStep(Delete, side, entry, skip.deleteOn(side), skip.changed, [&] { return deleteItem(side, entry); })) {
        noteTouched(stampOn(entry, side));
        itemOn(entry, side) = PathInfo();
        stampOn(entry, side) = FileSystem::Stamp();
        entry.state = itemOn(entry, otherSide(side)).isNull() ? CompareFilterFlag::None : onlyOn(otherSide(side));
        m_pending.append(entry);
    }
    m_done += 1000;
}

ErrorCode SynchronizeFoldersWorker::copyItem(Side from, const SynchronizeFoldersEntry& entry,
                                             const CopyProgress& progress)
{
    const PathInfo& source = itemOn(entry, from);
    const Path target = placeOn(entry, otherSide(from));
    // An absent side has nothing to copy; the copy would read a path made of nothing.
    if (source.isNull() || target.isNull())
        return ErrorCode::Failed;
    const PathInfo existing = FileSystem::getPathInfo(target);
    // Nothing was recorded there: what is there now never paired with the
    // source (a file beside a folder of its name) and stays.
    if (itemOn(entry, otherSide(from)).isNull() && !existing.isNull() && !existing.isRealDir())
        return ErrorCode::Refused;
    if (source.isRealDir()) {
        if (existing.isRealDir())
            return ErrorCode::Success;
        if (!existing.isNull() || !FileSystem::makeDir(target.toString()))
            return ErrorCode::Refused;
        // Recorded so that later looks at this place do not take the new folder for a change. It
        // is then read back, so success means that a real folder stands there.
        m_made.insert(target);
        return FileSystem::getPathInfo(target).isRealDir() ? ErrorCode::Success : ErrorCode::Failed;
    }
    // A folder is never replaced by a file: its content would go unseen.
    if (existing.isRealDir())
        return ErrorCode::Refused;
    if (source.isSymLink())
        return FileSystem::copySymLink(source, target, true);
    return FileSystem::copyFile(source.path, target, true, progress);
}

ErrorCode SynchronizeFoldersWorker::moveItem(Side from, const SynchronizeFoldersEntry& entry) const
{
    const PathInfo& source = itemOn(entry, from);
    const Path target = placeOn(entry, otherSide(from));
    if (source.isNull() || target.isNull())
        return ErrorCode::Failed;
    // With nothing recorded there, the plain move is used; forceMoveItem() is kept for targets the
    // comparison saw.
    if (itemOn(entry, otherSide(from)).isNull())
        return FileSystem::moveItem(source.path, target) ? ErrorCode::Success : ErrorCode::Failed;
    if (FileSystem::getPathInfo(target).isRealDir())
        return ErrorCode::Refused;
    // The item there was compared: it is set aside until the move is done.
    return FileSystem::forceMoveItem(source.path, target, true) ? ErrorCode::Success : ErrorCode::Failed;
}

ErrorCode SynchronizeFoldersWorker::deleteItem(Side side, const SynchronizeFoldersEntry& entry) const
{
    const PathInfo& item = itemOn(entry, side);
    if (item.isNull())
        return ErrorCode::Failed;
    // Only an empty folder goes: its compared items went before it.
    const bool removed = item.isRealDir() ? FileSystem::removeDir(item.path) : FileSystem::removeFile(item.path);
    return removed ? ErrorCode::Success : ErrorCode::Failed;
}

// An empty side gets the place its counterpart would have: with roots /l and /r, the left item
// /l/a/b.txt gives /r/a/b.txt. The result is null when both sides are empty, which copyItem() and
// moveItem() turn into a failure.
Path SynchronizeFoldersWorker::placeOn(const SynchronizeFoldersEntry& entry, Side side) const
{
    const PathInfo& item = itemOn(entry, side);
    if (!item.isNull())
        return item.path;
    const Side other = otherSide(side);
    const PathInfo& counterpart = itemOn(entry, other);
    return counterpart.isNull() ? Path() : counterpart.path.rebased(rootOn(other), rootOn(side));
}

const Path& SynchronizeFoldersWorker::rootOn(Side side) const
{
    return side == Side::Left ? m_left.path : m_right.path;
}

Paths SynchronizeFoldersWorker::foldersOnTheWay(Side side, const Path& item) const
{
    const Path& root = rootOn(side);
    if (item.isNull() || !item.isChildOf(root))
        return {};
    const QStringList parts = item.relativePath(root).parts();
    Paths folders;
    Path folder = root;
    // Stops one short of the last part, which is the item itself: /r/a/b/x.txt below /r has the
    // parts a, b, x.txt and yields /r/a and /r/a/b. An item directly below the root yields
    // nothing.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder = folder.childDir(parts.at(i));
        folders.append(folder);
    }
    return folders;
}

// True means that no link was found, not that the way exists: a missing folder ends the search
// when `make` is unset, as nothing can lie below it. A null item, one outside the tree or a root
// that is a link gives false.
bool SynchronizeFoldersWorker::isReachedWithoutLinks(Side side, const Path& item, bool make)
{
    const Path& root = rootOn(side);
    if (item.isNull() || !item.isChildOf(root) || FileSystem::getPathInfo(root).isSymLink())
        return false;
    for (const Path& folder : foldersOnTheWay(side, item)) {
        const PathInfo info = FileSystem::getPathInfo(folder);
        if (info.isSymLink())
            return false;
        if (info.isRealDir())
            continue;
        // Anything else in the way makes the step itself fail.
        if (!make || !info.isNull() || !FileSystem::makeDir(folder.toString()))
            return true;
        // Kept for isAsRecorded(): the entry of this folder may come later and would find its
        // empty place filled.
        m_made.insert(folder);
    }
    return true;
}

void SynchronizeFoldersWorker::takeOverItem(SynchronizeFoldersEntry& entry, Side side) const
{
    const Path place = placeOn(entry, side);
    const PathInfo now = FileSystem::getPathInfo(place);
    itemOn(entry, side) = now.isNull() ? PathInfo(place, 0, 0, 0) : now;
    stampOn(entry, side) = FileSystem::stamp(place);
}

}
