#pragma once

#include <QList>

#include <functional>

namespace OB {

// Puts one instance's changes of a list into the list as stored now, which
// another instance on the same account may have changed meanwhile: the
// bookmarks, the user commands, the predefined filters, the folder tabs.
//
// Three lists meet: the base (the list as this instance last read or stored
// it), mine (what this instance made of the base; each element knows the
// index in the base it came from, -1 for one added here) and theirs (the list
// stored now). An element of the base is found in theirs as the first equal
// one not found before. For each element of the base:
// - kept here unchanged: theirs stays as it is, changed or removed there too;
// - changed here: mine takes the place of theirs; when the other changed or
//   removed it too, mine is kept beside whatever the other made of it;
// - removed here: it goes from theirs, unless the other changed it.
// Elements added on either side are all kept. The order is theirs while this
// instance moved nothing, else mine; an element of one side only stands just
// before the element that followed it on its side, or at the end.
//
// So nothing either instance did is lost, and what this instance did not
// change it does not write back over the other's.
class ListMerge
{
public:
    ListMerge() = delete;

    // One element of the result: from mine or from theirs, by index.
    struct Pick
    {
        bool mine = false;
        int index = -1;
        friend bool operator==(const Pick& a, const Pick& b) { return a.mine == b.mine && a.index == b.index; }
    };

    // The origins of mine by equality with the base, for lists whose elements
    // are never edited in place (only added, removed and moved): each element
    // of mine is the first equal element of the base not taken before.
    template <typename T, typename Equal = std::equal_to<T>>
    static QList<int> originsByEquality(const QList<T>& base, const QList<T>& mine, Equal equal = {});

    template <typename T, typename Equal = std::equal_to<T>>
    static QList<T> merge(const QList<T>& base, const QList<T>& mine, const QList<int>& origins,
                          const QList<T>& theirs, Equal equal = {});

    // The merge by indexes: `origins` and `changed` hold one entry for each
    // element of mine, `baseInTheirs` the index in theirs of each element of
    // the base (-1 when theirs has it no more).
    static QList<Pick> picks(const QList<int>& origins, const QList<bool>& changed, const QList<int>& baseInTheirs,
                             int theirCount);

private:
    // For each element of `from`, the index of the first equal element of
    // `in` that no earlier one took; -1 when there is none.
    static QList<int> firstMatches(int fromCount, int inCount, const std::function<bool(int from, int in)>& equal);
};

template <typename T, typename Equal>
QList<int> ListMerge::originsByEquality(const QList<T>& base, const QList<T>& mine, Equal equal)
{
    return firstMatches(int(mine.size()), int(base.size()),
                        [&](int from, int in) { return equal(mine.at(from), base.at(in)); });
}

template <typename T, typename Equal>
QList<T> ListMerge::merge(const QList<T>& base, const QList<T>& mine, const QList<int>& origins,
                          const QList<T>& theirs, Equal equal)
{
    QList<bool> changed;
    changed.reserve(mine.size());
    for (qsizetype j = 0; j < mine.size(); ++j) {
        const int origin = origins.value(j, -1);
        changed.append(origin >= 0 && origin < base.size() && !equal(mine.at(j), base.at(origin)));
    }
    const QList<int> baseInTheirs = firstMatches(int(base.size()), int(theirs.size()),
                                                 [&](int from, int in) { return equal(base.at(from), theirs.at(in)); });
    QList<T> result;
    for (const Pick& pick : picks(origins, changed, baseInTheirs, int(theirs.size())))
        result.append(pick.mine ? mine.at(pick.index) : theirs.at(pick.index));
    return result;
}

}
