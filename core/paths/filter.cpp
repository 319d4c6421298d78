/*
 * Keeps three lists of criteria and is null while all are empty.
 */
#include "core/paths/filter.h"

namespace OB {

Filter::Filter(const QStringList& extensions, const QList<QDate>& dates, const QStringList& predefinedFilters)
    : m_predefinedFilters(predefinedFilters)
    , m_extensions(extensions)
    , m_dates(dates)
{
}

bool Filter::isNull() const
{
    // A list holding one empty string already makes it non-null.
    return m_predefinedFilters.isEmpty() && m_extensions.isEmpty() && m_dates.isEmpty();
}

}
