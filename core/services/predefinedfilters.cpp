/*
 * Keeps the ordered list of filters in a shared list and announces each change after it is made,
 * so receivers of changed() already read the new state. load() fills the list from the settings or
 * with the defaults; edits then stay in memory until save() merges them into the stored list. The
 * conversions to and from the stored form are used by both, so they must stay each other's
 * inverse.
 */
#include "core/services/predefinedfilters.h"

#include "core/services/coreservices.h"
#include "core/services/preferencekeys.h"

#include <QSettings>
#include <QVariantList>

#include <functional>
#include <utility>

namespace OB {

namespace {

const QString settingsKey = QStringLiteral("Preferences/Filters");

// "Binary files" has one exclusion and nothing else, so each file whose MIME name does not begin
// with "text" passes, image/png among them. "Images" goes by MIME name too, not by the preferred
// image extensions.
QList<PredefinedFilter> defaultFilters()
{
    // Names are not translated: list filters refer to them by name.
    return {
        PredefinedFilter(QStringLiteral("Folders"), PredefinedFilter::Folder, {}),
        PredefinedFilter(QStringLiteral("Files"), PredefinedFilter::File, {}),
        PredefinedFilter(QStringLiteral("Text files"), PredefinedFilter::ByMime, {QStringLiteral("text")}),
        PredefinedFilter(QStringLiteral("Binary files"), PredefinedFilter::ByMime, {QStringLiteral("-text")}),
        PredefinedFilter(QStringLiteral("Archives"), PredefinedFilter::Archive, {}),
        PredefinedFilter(QStringLiteral("Images"), PredefinedFilter::ByMime, {QStringLiteral("image")}),
        PredefinedFilter(QStringLiteral("Audios"), PredefinedFilter::ByMime, {QStringLiteral("audio")}),
        PredefinedFilter(QStringLiteral("Videos"), PredefinedFilter::ByMime, {QStringLiteral("video")}),
    };
}

// Gives an empty list for a missing value. An element that cannot be read is kept as an invalid
// filter, so the others keep their positions.
QList<PredefinedFilter> filtersFromStored(const QVariant& value)
{
    QList<PredefinedFilter> filters;
    const QVariantList list = value.toList();
    for (const QVariant& element : list)
        filters.append(PredefinedFilter::fromVariant(element));
    return filters;
}

// A filter must come back equal from filtersFromStored(), shortcut included, or the merge would
// take an unchanged filter for another one.
QVariant filtersToStored(const QList<PredefinedFilter>& filters)
{
    QVariantList list;
    list.reserve(filters.size());
    for (const PredefinedFilter& f : filters)
        list.append(f.toVariant());
    return list;
}

}

PredefinedFilters::PredefinedFilters(QObject* parent)
    : QObject(parent)
{
    // PreferenceKeys refuses values of undeclared keys. The check looks at the outer type alone;
    // what the elements hold is left to fromVariant().
    PreferenceKeys::declare(settingsKey,
                            [](const QVariant& value) { return value.typeId() == QMetaType::QVariantList; });
}

// The reference points into the list or to m_emptyFilter, so it must not be kept across a change
// of the list.
const PredefinedFilter& PredefinedFilters::filter(const QString& name) const
{
    for (const PredefinedFilter& f : m_filters.items()) {
        if (f.name() == name)
            return f;
    }
    return m_emptyFilter;
}

// Names are not checked for duplicates; a second filter of the same name is reached by index only.
void PredefinedFilters::addFilter(const PredefinedFilter& filter)
{
    m_filters.append(filter);
    emit changed();
}

void PredefinedFilters::removeAt(int index)
{
    m_filters.removeAt(index);
    emit changed();
}

void PredefinedFilters::setFilter(int index, const PredefinedFilter& filter)
{
    m_filters.replace(index, filter);
    emit changed();
}

void PredefinedFilters::swapFilters(int first, int second)
{
    m_filters.swapItemsAt(first, second);
    emit changed();
}

void PredefinedFilters::reset()
{
    m_filters.assign(defaultFilters());
    emit changed();
}

void PredefinedFilters::load()
{
    // Asking contains() instead of looking for an empty value tells a stored empty list from none:
    // a user who removed all filters does not get the defaults back.
    QSettings* settings = CoreServices::settings();
    // Without a stored list the defaults stand in for it; a stored one is
    // appended to what the list holds, which is nothing: it is loaded once.
    if (settings->contains(settingsKey))
        m_filters.setStored(m_filters.items() + filtersFromStored(settings->value(settingsKey)));
    else
        m_filters.setStored(defaultFilters());
    emit changed();
}

void PredefinedFilters::save()
{
    // Equality covers the shortcut too, so a filter with only a new shortcut counts as edited.
    m_filters.store(settingsKey, {&filtersToStored, &filtersFromStored, std::equal_to<PredefinedFilter>(),
                                  &defaultFilters});
}

}
