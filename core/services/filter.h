#pragma once

#include "core/paths/pathinfo.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QStringList>

namespace OB {

// The list filter of a directory panel: names of predefined filters, file
// extensions without the dot and modification dates. Every non-empty list
// must match for an item to pass; a filter with all three empty is null.
// Predefined filters are looked up by name in the core object set's list at
// each match, so the core objects must exist when a filter with names matches.
class Filter
{
public:
    Filter() = default;
    Filter(const QStringList& extensions, const QList<QDate>& dates, const QStringList& predefinedFilters);

    bool isNull() const;

    const QStringList& predefinedFilters() const { return m_predefinedFilters; }
    const QStringList& extensions() const { return m_extensions; }
    const QList<QDate>& dates() const { return m_dates; }

    // The predefined filters, then the extensions, then the dates.
    bool match(const PathInfo& info) const;
    // Some named filter matches; a name that no filter has matches nothing.
    bool matchPredefinedFilter(const PathInfo& info) const;
    // A file whose extension is one of the list, ignoring case; never a folder.
    bool matchExtension(const PathInfo& info) const;
    // The local date of the modification time is one of the list; an item
    // without a time never matches.
    bool matchDate(const PathInfo& info) const;

    friend bool operator==(const Filter& a, const Filter& b)
    {
        return a.m_predefinedFilters == b.m_predefinedFilters && a.m_extensions == b.m_extensions
            && a.m_dates == b.m_dates;
    }
    friend bool operator!=(const Filter& a, const Filter& b) { return !(a == b); }

private:
    QStringList m_predefinedFilters;
    QStringList m_extensions;
    QList<QDate> m_dates;
};

}

Q_DECLARE_METATYPE(OB::Filter)
