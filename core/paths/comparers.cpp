/*
 * Decides which of two paths sorts first. The locale-aware comparers build their collator once,
 * when constructed, so a later change of the default locale does not reach them. The path one
 * turns both paths into root-first node chains and compares them level by level, while the name
 * one settles depth and folder state before names. The quick ones hold no state and compare plain
 * code units.
 */
#include "core/paths/comparers.h"

#include "core/paths/namesorting.h"

#include <QVarLengthArray>

namespace OB {

namespace {

QCollator makeCollator(bool numericMode)
{
    QCollator collator; // the default locale at this moment
    collator.setNumericMode(numericMode);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

using NodeChain = QVarLengthArray<const Path::PathData*, 32>;

// The nodes of a path, root first.
void collectNodes(const Path& path, NodeChain& nodes)
{
    nodes.clear();
    // Parent links lead from the item up to the root, hence the reversal below; a null path leaves
    // the chain empty.
    for (const Path::PathData* n = path.node(); n; n = n->parent.node())
        nodes.append(n);
    std::reverse(nodes.begin(), nodes.end());
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Code units of a, followed by '/' when aSlash, against the same for b.
int compareWithSlash(QStringView a, bool aSlash, QStringView b, bool bSlash)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return a[i].unicode() < b[i].unicode() ? -1 : 1;
    }
    if (a.size() == b.size())
        return int(aSlash) - int(bSlash);
    // One text is a prefix of the other: the shorter one goes on with its '/', if any.
    const bool aShorter = a.size() < b.size();
    const QStringView longer = aShorter ? b : a;
    const bool shorterSlash = aShorter ? aSlash : bSlash;
    const bool longerSlash = aShorter ? bSlash : aSlash;
    int result; // of the shorter against the longer
    if (!shorterSlash) {
        result = -1;
    } else if (longer[common] != QLatin1Char('/')) {
        // Folder "ab" against the longer "ab-c": '-' is below '/', so the folder sorts after it;
        // against "abc" it sorts before.
        result = u'/' < longer[common].unicode() ? -1 : 1;
    } else {
        const bool longerEndsHere = longer.size() == common + 1 && !longerSlash;
        result = longerEndsHere ? 0 : -1;
    }
    return aShorter ? result : -result;
}

}

LocaleAwarePathComparer::LocaleAwarePathComparer(bool numericMode)
    : m_collator(makeCollator(numericMode))
{
}

bool LocaleAwarePathComparer::operator()(const Path& a, const Path& b) const
{
    NodeChain na;
    NodeChain nb;
    collectNodes(a, na);
    collectNodes(b, nb);
    const qsizetype m = std::min(na.size(), nb.size());
    // At least one path is null: it sorts before a path that is not, and two null ones are equal.
    if (m == 0)
        return na.size() < nb.size();
    for (qsizetype i = 0; i + 1 < m; ++i) {
        if (na[i] == nb[i])
            continue; // shared ancestor
        const int c = m_collator.compare(na[i]->name, nb[i]->name);
        if (c != 0)
            return c < 0;
    }
    const qsizetype last = m - 1;
    if (na[last] != nb[last]) {
        // A component counts as a file name only where its path ends; otherwise it is a folder on
        // the way, whose name is not split into base and extension.
        const bool aFile = last == na.size() - 1 && a.isFile();
        const bool bFile = last == nb.size() - 1 && b.isFile();
        const int c = NameSorting::compareNames(na[last]->name, aFile, nb[last]->name, bFile, m_collator);
        if (c != 0)
            return c < 0;
    }
    // The shared levels tie, so a folder comes before its content; equal lengths give false, as a
    // sort predicate must for equivalent items.
    return na.size() < nb.size();
}

LocaleAwareNameComparer::LocaleAwareNameComparer(bool numericMode)
    : m_collator(makeCollator(numericMode))
{
}

bool LocaleAwareNameComparer::operator()(const Path& a, const Path& b) const
{
    const int da = a.depth();
    const int db = b.depth();
    if (da != db)
        return da < db;
    const bool aDir = a.isDir();
    if (aDir != b.isDir())
        return aDir;
    return NameSorting::compareNames(a, b, m_collator) < 0;
}

int QuickPathComparer::compare(const Path& a, const Path& b)
{
    return sign(a.asString().compare(b.asString(), Qt::CaseSensitive));
}

int QuickNameComparer::compare(const Path& a, const Path& b)
{
    const Path::PathData* na = a.node();
    const Path::PathData* nb = b.node();
    return compareWithSlash(na ? QStringView(na->name) : QStringView(), a.isDir(),
                            nb ? QStringView(nb->name) : QStringView(), b.isDir());
}

}
