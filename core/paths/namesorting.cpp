/*
 * Sorts lists of paths either by locale-aware collation or by plain code units. The keyed sorts
 * first turn names into integer ids in a CollationKeys table, then sort small entries holding
 * those ids and a list index, and at the end move the items into the order found, so items are not
 * shuffled during the sort. Names are viewed where they lie in the nodes, so the list must stay
 * unchanged until its entries are sorted. splitName() gives compareNames() and the keyed sorts the
 * same cut between base and extension.
 */
#include "core/paths/namesorting.h"

#include "core/paths/collationkeys.h"
#include "core/paths/comparers.h"
#include "core/paths/nameutils.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace OB {

// --- Name comparison and sorting ---

namespace {

// A slice of a node's name without a copy; the node outlives the sort.
QString rawText(QStringView view)
{
    return QString::fromRawData(view.data(), view.size());
}

// Overloads that let the templates below work on Paths and PathInfos alike.
const Path& pathOfItem(const Path& path) { return path; }
const Path& pathOfItem(const PathInfo& info) { return info.path; }

// Rebuilds `list` so that position k holds the old item order[k]: with order {2, 0, 1}, the items
// a b c become c a b. `order` must name each index once, since an item is moved out when taken and
// a repeated index would fetch a moved-from one.
template <class List>
void applyOrder(List& list, const std::vector<qsizetype>& order)
{
    List sorted;
    sorted.reserve(list.size());
    for (const qsizetype i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

// Locale-aware sort by path with the collation keys of every component computed once.
template <class List>
void sortByPathKeyed(List& list, bool numericMode)
{
    if (list.size() < 2)
        return;
    const LocaleAwarePathComparer comparer(numericMode);
    CollationKeys keys(comparer.collator());
    // Ids are looked up by node address, so a folder node shared by many paths is added once; the
    // list keeps the nodes alive, so no address is reused meanwhile.
    QHash<const Path::PathData*, int> nodeIds;

    struct Entry
    {
        qsizetype index;
        qsizetype offset; // into ids
        int count;        // components
        int lastBase;     // the last component as compareNames splits it
        int lastExt;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(list.size()));
    std::vector<int> ids;
    std::vector<const Path::PathData*> chain;

    keys.reserve(list.size() * 2);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Path& path = pathOfItem(list.at(i));
        chain.clear();
        // The chain runs from the item up to the root, so front() is the item itself and the
        // reverse iterators below go from the root down.
        for (const Path::PathData* n = path.node(); n; n = n->parent.node())
            chain.push_back(n);
        Entry e{i, qsizetype(ids.size()), int(chain.size()), keys.emptyId(), keys.emptyId()};
        QStringView base;
        QStringView ext;
        if (path.isFile())
            NameSorting::splitName(chain.front()->name, true, base, ext);
        // A file's name with an extension is only ever compared split.
        const auto wholeEnd = ext.isEmpty() ? chain.rend() : chain.rend() - 1;
        for (auto it = chain.rbegin(); it != wholeEnd; ++it) {
            auto found = nodeIds.constFind(*it);
            if (found == nodeIds.constEnd())
                found = nodeIds.insert(*it, keys.add((*it)->name));
            ids.push_back(found.value());
        }
        // The -1 keeps one slot per component, so offset + i stays right. `less` never reads it,
        // as lastBase and lastExt stand in for a path's last slot: '/a/x.txt' stores ids for '/'
        // and 'a', then -1, with 'x' and '.txt' apart.
        if (!ext.isEmpty()) {
            ids.push_back(-1);
            e.lastBase = keys.add(rawText(base));
            e.lastExt = keys.addShared(rawText(ext));
        } else if (e.count > 0) {
            // Without an extension the last component is all base, and lastExt keeps the empty id.
            e.lastBase = ids.back();
        }
        entries.push_back(e);
    }

    const auto less = [&](const Entry& a, const Entry& b) {
        const int m = std::min(a.count, b.count);
        // A null path has no components and goes before the others; returning here also keeps
        // `last` from becoming -1.
        if (m == 0)
            return a.count < b.count;
        const int* ia = ids.data() + a.offset;
        const int* ib = ids.data() + b.offset;
        for (int i = 0; i + 1 < m; ++i) {
            // Paths that share ancestor nodes share these ids, so their keys need no comparison.
            if (ia[i] == ib[i])
                continue;
            const int c = keys.compare(ia[i], ib[i]);
            if (c != 0)
                return c < 0;
        }
        const int last = m - 1;
        // At the last common level one of the paths may go on. Its component there is a folder, so
        // the whole name is compared as the base, with an empty extension.
        const bool aLast = last == a.count - 1;
        const bool bLast = last == b.count - 1;
        const int c1 = keys.compare(aLast ? a.lastBase : ia[last], bLast ? b.lastBase : ib[last]);
        if (c1 != 0)
            return c1 < 0;
        const int c2 = keys.compare(aLast ? a.lastExt : keys.emptyId(), bLast ? b.lastExt : keys.emptyId());
        if (c2 != 0)
            return c2 < 0;
        // All common components are equal, so the shorter path goes first: '/a/' has 2 components
        // and '/a/b' has 3, which puts a folder before its contents.
        return a.count < b.count;
    };
    std::sort(entries.begin(), entries.end(), less);

    std::vector<qsizetype> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.index);
    applyOrder(list, order);
}

// Code-unit sort by the paths' texts, made once per path instead of twice per comparison.
template <class List>
void sortByTextQuick(List& list)
{
    if (list.size() < 2)
        return;
    std::vector<std::pair<QString, qsizetype>> texts;
    texts.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        texts.emplace_back(pathOfItem(list.at(i)).asString(), i);
    // Plain UTF-16 code units, so 'Z' (0x5A) goes before 'a' (0x61) whatever the locale.
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    std::vector<qsizetype> order;
    order.reserve(texts.size());
    for (const auto& t : texts)
        order.push_back(t.second);
    applyOrder(list, order);
}

}

void NameSorting::splitName(QStringView name, bool isFile, QStringView& base, QStringView& ext)
{
    // Dots in a folder's name are part of it: a folder 'v1.2' is all base, a file 'v1.2' splits
    // into 'v1' and '.2'. Both views point into the text of `name` and must not outlive it.
    const qsizetype dot = isFile ? NameUtils::extensionDot(name) : -1;
    if (dot < 0) {
        base = name;
        ext = QStringView();
    } else {
        base = name.left(dot);
        ext = name.mid(dot);
    }
}

int NameSorting::compareNames(QStringView name1, bool isFile1, QStringView name2, bool isFile2,
                            const QCollator& collator)
{
    QStringView base1;
    QStringView ext1;
    QStringView base2;
    QStringView ext2;
    splitName(name1, isFile1, base1, ext1);
    splitName(name2, isFile2, base2, ext2);
    // With the bases first, 'a.txt' and 'a-b.txt' are decided by 'a' against 'a-b', and the '.'
    // never meets the '-'.
    const int c = collator.compare(base1, base2);
    if (c != 0)
        return c;
    return collator.compare(ext1, ext2);
}

int NameSorting::compareNames(const Path& a, const Path& b, const QCollator& collator)
{
    const Path::PathData* na = a.node();
    const Path::PathData* nb = b.node();
    // A null path is compared as an empty name.
    return compareNames(na ? QStringView(na->name) : QStringView(), a.isFile(),
                        nb ? QStringView(nb->name) : QStringView(), b.isFile(), collator);
}

void NameSorting::sortByPath(Paths& paths, bool numericMode)
{
    sortByPathKeyed(paths, numericMode);
}

void NameSorting::sortByPath(PathInfos& infos, bool numericMode)
{
    sortByPathKeyed(infos, numericMode);
}

void NameSorting::sortByName(PathInfos& infos, bool numericMode)
{
    if (infos.size() < 2)
        return;
    const LocaleAwareNameComparer comparer(numericMode);
    CollationKeys keys(comparer.collator());

    struct Entry
    {
        qsizetype index;
        int depth;
        bool isDir;
        int base;
        int ext;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(infos.size()));
    keys.reserve(infos.size());
    for (qsizetype i = 0; i < infos.size(); ++i) {
        const Path& path = infos.at(i).path;
        const Path::PathData* n = path.node();
        QStringView base;
        QStringView ext;
        NameSorting::splitName(n ? QStringView(n->name) : QStringView(), path.isFile(), base, ext);
        const bool whole = n && base.size() == n->name.size();
        entries.push_back(Entry{i, path.depth(), path.isDir(), whole ? keys.add(n->name) : keys.add(rawText(base)),
                                ext.isEmpty() ? keys.emptyId() : keys.addShared(rawText(ext))});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        // Shallower items first, then folders before files, then base and extension. Items equal
        // in all four, such as files of one name in different folders at the same depth, end up in
        // no fixed order.
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.isDir != b.isDir)
            return a.isDir;
        const int c = keys.compare(a.base, b.base);
        if (c != 0)
            return c < 0;
        return keys.compare(a.ext, b.ext) < 0;
    });

    std::vector<qsizetype> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.index);
    applyOrder(infos, order);
}

void NameSorting::sortByPathQuick(Paths& paths)
{
    sortByTextQuick(paths);
}

void NameSorting::sortByPathQuick(PathInfos& infos)
{
    sortByTextQuick(infos);
}

void NameSorting::sortByNameQuick(PathInfos& infos)
{
    const QuickNameComparer comparer;
    // Sorts the items themselves, without keys or an index list.
    std::sort(infos.begin(), infos.end(),
              [&](const PathInfo& a, const PathInfo& b) { return comparer(a.path, b.path); });
}

}
