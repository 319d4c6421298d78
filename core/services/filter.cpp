/*
 * Tests an item against three lists joined by "and"; within a list one matching entry is enough.
 * An empty list lets everything through, so a null filter passes every item.
 */
#include "core/services/filter.h"

#include "core/paths/timeutils.h"
#include "core/services/coreservices.h"
#include "core/services/predefinedfilters.h"

namespace OB {

Filter::Filter(const QStringList& extensions, const QList<QDate>& dates, const QStringList& predefinedFilters)
    : m_predefinedFilters(predefinedFilters)
    , m_extensions(extensions)
    , m_dates(dates)
{
}

bool Filter::isNull() const
{
    return m_predefinedFilters.isEmpty() && m_extensions.isEmpty() && m_dates.isEmpty();
}

bool Filter::match(const PathInfo& info) const
{
    return matchPredefinedFilter(info) && matchExtension(info) && matchDate(info);
}

bool Filter::matchPredefinedFilter(const PathInfo& info) const
{
    if (m_predefinedFilters.isEmpty())
        return true;
    const PredefinedFilters* filters = CoreServices::predefinedFilters();
    for (const QString& name : m_predefinedFilters) {
        if (filters->filter(name).hasMatch(info.path))
            return true;
    }
    return false;
}

bool Filter::matchExtension(const PathInfo& info) const
{
    if (m_extensions.isEmpty())
        return true;
    // Checked first because a folder's name can hold a dot too: a folder "photos.txt" must not
    // pass for "txt".
    if (!info.path.isFile())
        return false;
    return m_extensions.contains(info.path.fileExtension(), Qt::CaseInsensitive);
}

bool Filter::matchDate(const PathInfo& info) const
{
    if (m_dates.isEmpty())
        return true;
    const QDateTime time = TimeUtils::timestampToDateTime(info.timestamp);
    // The time of day is dropped, so 00:05 and 23:50 of one day both match it.
    return time.isValid() && m_dates.contains(time.date());
}

}
