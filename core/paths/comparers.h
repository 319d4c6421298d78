#pragma once

#include "core/paths/path.h"

#include <QCollator>

namespace OB {

// Less-than predicates for sorting paths. The locale-aware ones order as a
// person reads (optionally with digit runs compared by value); the quick ones
// compare UTF-16 code units and serve whole-tree walks where speed matters more.

// Whole paths, component by component; no folders-first rule.
class LocaleAwarePathComparer
{
public:
    explicit LocaleAwarePathComparer(bool numericMode);

    bool operator()(const Path& a, const Path& b) const;
    const QCollator& collator() const { return m_collator; }

private:
    QCollator m_collator;
};

// Shallower paths first, then folders before files, then names (base before extension).
class LocaleAwareNameComparer
{
public:
    explicit LocaleAwareNameComparer(bool numericMode);

    bool operator()(const Path& a, const Path& b) const;
    const QCollator& collator() const { return m_collator; }

private:
    QCollator m_collator;
};

class QuickPathComparer
{
public:
    static int compare(const Path& a, const Path& b);
    bool operator()(const Path& a, const Path& b) const { return compare(a, b) < 0; }
};

// Names only; a folder's name counts as followed by '/'.
class QuickNameComparer
{
public:
    static int compare(const Path& a, const Path& b);
    bool operator()(const Path& a, const Path& b) const { return compare(a, b) < 0; }
};

}
