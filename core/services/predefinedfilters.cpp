#include "core/services/predefinedfilters.h"

#include "core/services/coreservices.h"
#include "core/services/preferencekeys.h"

#include <QVariantList>

#include <utility>

namespace OB {

namespace {

const QString settingsKey = QStringLiteral("Preferences/Filters");

}

PredefinedFilters::PredefinedFilters(QObject* parent)
    : QObject(parent)
{
    PreferenceKeys::declare(settingsKey,
                            [](const QVariant& value) { return value.typeId() == QMetaType::QVariantList; });
}

const PredefinedFilter& PredefinedFilters::filter(const QString& name) const
{
    for (const PredefinedFilter& f : m_filters) {
        if (f.name() == name)
            return f;
    }
    return m_emptyFilter;
}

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
    m_filters[index] = filter;
    emit changed();
}

void PredefinedFilters::swapFilters(int first, int second)
{
    m_filters.swapItemsAt(first, second);
    emit changed();
}

void PredefinedFilters::reset()
{
    // Names are not translated: list filters refer to them by name.
    m_filters = {
        PredefinedFilter(QStringLiteral("Folders"), PredefinedFilter::Folder, {}),
        PredefinedFilter(QStringLiteral("Files"), PredefinedFilter::File, {}),
        PredefinedFilter(QStringLiteral("Text files"), PredefinedFilter::ByMime, {QStringLiteral("text")}),
        PredefinedFilter(QStringLiteral("Binary files"), PredefinedFilter::ByMime, {QStringLiteral("-text")}),
        PredefinedFilter(QStringLiteral("Archives"), PredefinedFilter::Archive, {}),
        PredefinedFilter(QStringLiteral("Images"), PredefinedFilter::ByMime, {QStringLiteral("image")}),
        PredefinedFilter(QStringLiteral("Audios"), PredefinedFilter::ByMime, {QStringLiteral("audio")}),
        PredefinedFilter(QStringLiteral("Videos"), PredefinedFilter::ByMime, {QStringLiteral("video")}),
    };
    emit changed();
}

void PredefinedFilters::load()
{
    QSettings* settings = CoreServices::settings();
    if (!settings->contains(settingsKey)) {
        reset();
        return;
    }
    const QVariantList list = settings->value(settingsKey).toList();
    for (const QVariant& element : list)
        m_filters.append(PredefinedFilter::fromVariant(element));
    emit changed();
}

void PredefinedFilters::save()
{
    QVariantList list;
    list.reserve(m_filters.size());
    for (const PredefinedFilter& f : std::as_const(m_filters))
        list.append(f.toVariant());
    CoreServices::settings()->setValue(settingsKey, list);
}

}
