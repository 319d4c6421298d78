#include "core/services/listmerge.h"

namespace OB {

namespace {

// One element of the result, with where it stands on each side (-1: not on
// that side), by which the elements of one side only find their place.
struct MergeEntry
{
    int mine = -1;
    int theirs = -1;
    ListMerge::Pick pick;
};

// Puts the entry just before the entry of the nearest following element of
// its side (the least index above its own), or at the end when none follows.
void insertBeforeSuccessor(QList<MergeEntry>& entries, const MergeEntry& entry, int MergeEntry::* side)
{
    const int own = entry.*side;
    qsizetype successor = -1;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        const int index = entries.at(e).*side;
        if (index > own && (successor < 0 || index < entries.at(successor).*side))
            successor = e;
    }
    entries.insert(successor < 0 ? entries.size() : successor, entry);
}

}

QList<int> ListMerge::firstMatches(int fromCount, int inCount, const std::function<bool(int from, int in)>& equal)
{
    QList<int> matches(fromCount, -1);
    QList<bool> taken(inCount, false);
    for (int from = 0; from < fromCount; ++from) {
        for (int in = 0; in < inCount; ++in) {
            if (!taken.at(in) && equal(from, in)) {
                taken[in] = true;
                matches[from] = in;
                break;
            }
        }
    }
    return matches;
}

QList<ListMerge::Pick> ListMerge::picks(const QList<int>& origins, const QList<bool>& changed,
                                        const QList<int>& baseInTheirs, int theirCount)
{
    const int mineCount = int(origins.size());
    const int baseCount = int(baseInTheirs.size());

    // What became of each element of the base here (-1: removed); an origin
    // out of range, or taken by an earlier element, makes an addition.
    QList<int> mineOfBase(baseCount, -1);
    QList<int> originOfMine(mineCount, -1);
    for (int j = 0; j < mineCount; ++j) {
        const int origin = origins.at(j);
        if (origin >= 0 && origin < baseCount && mineOfBase.at(origin) < 0) {
            mineOfBase[origin] = j;
            originOfMine[j] = origin;
        }
    }
    QList<int> baseOfTheirs(theirCount, -1);
    for (int i = 0; i < baseCount; ++i) {
        if (baseInTheirs.at(i) >= 0 && baseInTheirs.at(i) < theirCount)
            baseOfTheirs[baseInTheirs.at(i)] = i;
    }
    const auto theirsOf = [&](int j) { return originOfMine.at(j) < 0 ? -1 : baseInTheirs.at(originOfMine.at(j)); };
    const auto isChanged = [&](int j) { return changed.value(j, false); };
    // Kept from mine alone: added here, or changed here while the other
    // changed or removed it; an unchanged element the other removed goes.
    const auto mineOnly = [&](int j) { return originOfMine.at(j) < 0 || (theirsOf(j) < 0 && isChanged(j)); };

    bool moved = false;
    int lastOrigin = -1;
    for (int j = 0; j < mineCount; ++j) {
        if (originOfMine.at(j) < 0)
            continue;
        moved = moved || originOfMine.at(j) < lastOrigin;
        lastOrigin = originOfMine.at(j);
    }

    QList<MergeEntry> entries;
    if (!moved) {
        for (int t = 0; t < theirCount; ++t) {
            const int i = baseOfTheirs.at(t);
            if (i < 0) {
                entries.append({-1, t, {false, t}});
                continue;
            }
            const int j = mineOfBase.at(i);
            if (j >= 0)
                entries.append({j, t, isChanged(j) ? Pick{true, j} : Pick{false, t}});
        }
        for (int j = 0; j < mineCount; ++j) {
            if (mineOnly(j))
                insertBeforeSuccessor(entries, {j, -1, {true, j}}, &MergeEntry::mine);
        }
    } else {
        for (int j = 0; j < mineCount; ++j) {
            const int t = theirsOf(j);
            if (t >= 0)
                entries.append({j, t, isChanged(j) ? Pick{true, j} : Pick{false, t}});
            else if (mineOnly(j))
                entries.append({j, -1, {true, j}});
        }
        for (int t = 0; t < theirCount; ++t) {
            if (baseOfTheirs.at(t) < 0)
                insertBeforeSuccessor(entries, {-1, t, {false, t}}, &MergeEntry::theirs);
        }
    }

    QList<Pick> result;
    result.reserve(entries.size());
    for (const MergeEntry& entry : std::as_const(entries))
        result.append(entry.pick);
    return result;
}

}
