/*
 * Counts comparison entries by state, words a state for the user, and expands one action on one
 * entry into the entries it touches. The functions share no state; entriesForAction() returns
 * changed copies, so the comparison it reads stays as it was. For a folder its result starts with
 * the folder itself, followed by the entries below it in comparison order.
 */
#include "gui/tools/synchronizefolderscommon.h"

namespace OB {

int SynchronizeFoldersCommon::countEntries(const QList<SynchronizeFoldersEntry>& entries, CompareFilterFlags flags)
{
    int count = 0;
    for (const SynchronizeFoldersEntry& entry : entries) {
        // None is tested apart because (flags & 0) == 0 holds for every mask, which would count
        // the base entry each time.
        if (entry.state == CompareFilterFlag::None) {
            if (!flags)
                ++count;
        } else if ((flags & entry.state) == entry.state) {
            ++count;
        }
    }
    return count;
}

QString SynchronizeFoldersCommon::getLabel(CompareFilterFlag flag, int count)
{
    switch (flag) {
    case CompareFilterFlag::Equal:
        return tr("%n row(s) with equal files", nullptr, count);
    case CompareFilterFlag::Different:
        return tr("%n row(s) with files having equal timestamp but different content", nullptr, count);
    case CompareFilterFlag::NewerLeft:
        return tr("%n row(s) with newer file in the left folder", nullptr, count);
    case CompareFilterFlag::NewerRight:
        return tr("%n row(s) with newer file in the right folder", nullptr, count);
    case CompareFilterFlag::OnlyRight:
        return tr("%n row(s) with file in the right folder", nullptr, count);
    case CompareFilterFlag::OnlyLeft:
        return tr("%n row(s) with file only in the left folder", nullptr, count);
    case CompareFilterFlag::DifferentKind:
        return tr("%n row(s) with items of different kinds", nullptr, count);
    case CompareFilterFlag::NotRead:
        return tr("%n row(s) in folders that could not be read", nullptr, count);
    case CompareFilterFlag::None:
        break;
    }
    return {};
}

QList<SynchronizeFoldersEntry> SynchronizeFoldersCommon::entriesForAction(
    SynchronizeFoldersEntry entry, SynchronizeAction action, const QList<SynchronizeFoldersEntry>& comparison)
{
    entry.action = action;
    // The side acted on first: a copy or move takes its source there and a deletion removes the
    // item there, so DeleteLeft belongs with CopyToRight.
    const bool fromLeft = action == SynchronizeAction::CopyToRight || action == SynchronizeAction::MoveToRight
        || action == SynchronizeAction::DeleteLeft;
    const bool deleting = action == SynchronizeAction::DeleteLeft || action == SynchronizeAction::DeleteRight;
    const PathInfo& item = fromLeft ? entry.left : entry.right;
    QList<SynchronizeFoldersEntry> entries{entry};
    if (action == SynchronizeAction::None || !item.isRealDir())
        return entries;
    // Nothing is done where a side could not be read: a folder whose
    // content is not wholly known is not emptied, and nothing goes into it.
    if (entry.state == CompareFilterFlag::NotRead) {
        entry.action = SynchronizeAction::None;
        return {entry};
    }
    for (SynchronizeFoldersEntry inner : comparison) {
        // The trailing slash of a folder's path makes the prefix test exact: docs/ takes
        // docs/a.txt but not docs2/a.txt.
        if (inner.index == entry.index || !inner.relativePath.startsWith(entry.relativePath)
            || inner.state == CompareFilterFlag::NotRead)
            continue;
        const PathInfo& own = fromLeft ? inner.left : inner.right;
        const PathInfo& other = fromLeft ? inner.right : inner.left;
        // With docs/a.txt on both sides, CopyToRight on docs/ leaves it out, while DeleteLeft
        // takes it.
        if (own.isNull() || (!deleting && !other.isNull()))
            continue;
        inner.action = action;
        entries.append(inner);
    }
    return entries;
}

}
