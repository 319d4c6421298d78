#pragma once

#include "core/paths/path.h"

#include <QPair>

namespace OB {

// Renames and moves as (from, to) pairs, able to map any path through them.
class PathMapping
{
public:
    using Pair = QPair<Path, Path>;

    void append(const Path& from, const Path& to) { m_pairs.append({from, to}); }
    // The first pair that applies decides; the null path when none does.
    Path applyTo(const Path& path) const;
    void clear() { m_pairs.clear(); }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    const QList<Pair>& pairs() const { return m_pairs; }

private:
    QList<Pair> m_pairs;
};

}

Q_DECLARE_METATYPE(OB::PathMapping)
