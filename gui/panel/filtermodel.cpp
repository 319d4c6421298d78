/*
 * Builds the candidates of a list filter by counting a copy of the listing on a worker thread,
 * then serves them to a list view as rows that can be ticked. load() starts the thread and
 * onCounted() takes over its result on the model's thread. Two lists share the state: m_items
 * holds each candidate with its tick, while m_rows holds the indexes of those setQuickFilter() let
 * through. Row numbers in the public methods refer to m_rows, so they are valid only until the
 * next setQuickFilter(), whereas ticks stay with the candidates when the page changes.
 */
#include "gui/panel/filtermodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/services/workerthread.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/foundation/preferences.h"

#include <QCollator>
#include <QMap>

#include <algorithm>
#include <utility>

namespace OB {

// Counts one snapshot of a listing; the model reads the result once the
// thread has finished.
class FilterCountThread : public WorkerThread
{
public:
    // Both lists are taken over by value, so the running thread reads nothing that the GUI thread
    // may change meanwhile.
    FilterCountThread(PathInfos items, QList<PredefinedFilter> filters)
        : WorkerThread(nullptr)
        , m_items(std::move(items))
        , m_filters(std::move(filters))
    {
    }

    void stop() { m_stop = true; }
    bool isStopped() const { return m_stop; }
    // Moves the result out, so it can be taken once, and only after wait() has returned, because
    // run() writes it without a lock.
    QList<FilterModelItem> takeCandidates() { return std::move(m_candidates); }

protected:
    void run() override { m_candidates = FilterModel::makeCandidates(m_items, m_filters, m_stop); }

private:
    const PathInfos m_items;
    const QList<PredefinedFilter> m_filters;
    std::atomic_bool m_stop = false;
    QList<FilterModelItem> m_candidates;
};

FilterModel::FilterModel(DirListModel* source, QObject* parent)
    : ListModel(parent)
    , m_source(source)
{
    m_checkColumn = 0;
}

FilterModel::~FilterModel()
{
    stopCounting();
}

// The order matters: the thread is disconnected first so that its end is not reported as a result,
// then told to stop, and waited for because a QThread must not be deleted while it runs. The flag
// is read once per listed item, so the wait can last as long as one item takes to match against
// the filters.
void FilterModel::stopCounting()
{
    if (!m_thread)
        return;
    FilterCountThread* thread = std::exchange(m_thread, nullptr);
    thread->disconnect(this);
    thread->stop();
    thread->wait();
    delete thread;
}

void FilterModel::load()
{
    stopCounting();
    // Without a source the list stays empty, but the thread still runs, so loaded() arrives in
    // this case too.
    PathInfos items;
    if (m_source) {
        const QList<DirListItem> listed = m_source->allItems();
        items.reserve(listed.size());
        for (const DirListItem& it : listed)
            items.append(it.pathInfo);
    }
    auto* thread = new FilterCountThread(std::move(items), CoreObjects::predefinedFilters()->filters());
    m_thread = thread;
    connect(thread, &QThread::finished, this, &FilterModel::onCounted);
    thread->start();
}

void FilterModel::onCounted()
{
    FilterCountThread* thread = m_thread;
    // finished() is emitted in the worker and queued to this thread, so one from a dropped count
    // may still be delivered after a new count has begun. Comparing the sender with the current
    // thread ignores it.
    if (!thread || sender() != thread)
        return;
    // Cleared before the signals below, so that isLoading() is already false for whoever handles
    // them.
    m_thread = nullptr;
    // finished() is emitted shortly before the thread has really ended, and deleting it in between
    // would be fatal.
    thread->wait();
    m_items = thread->takeCandidates();
    delete thread;
    emit rowsChanged();
    emit loaded();
}

QList<FilterModelItem> FilterModel::makeCandidates(const PathInfos& items, const QList<PredefinedFilter>& filters,
                                                   const std::atomic_bool& stop)
{
    QMap<QString, int> extensions;
    QMap<qint64, int> days;
    QMap<QString, int> names;
    for (const PathInfo& info : items) {
        if (stop)
            return {};
        if (info.path.isFile()) {
            // Lower case merges spellings: a.TXT and b.txt become one candidate, txt, with count
            // 2.
            ++extensions[info.path.fileExtension().toLower()];
            // An item without a time counts under the invalid day, which no candidate shows.
            ++days[TimeUtils::timestampToDateTime(info.timestamp).date().toJulianDay()];
        }
        // Folders are matched here too, unlike in the two counts above. An item that fits two
        // filters adds one to each, so the counts of the candidates can add up to more than the
        // listing.
        for (const PredefinedFilter& filter : filters) {
            if (filter.hasMatch(info.path))
                ++names[filter.name()];
        }
    }

    QList<FilterModelItem> candidates;
    QStringList keys = extensions.keys();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const QString& key : keys) {
        FilterModelItem candidate;
        // Files without an extension are the empty, not null, extension.
        candidate.extension = key.isNull() ? QStringLiteral("") : key;
        candidate.count = extensions.value(key);
        candidates.append(candidate);
    }
    // QMap sorts its keys in ascending order, so walking back from the end puts the newest day
    // first. The invalid day has the lowest key and comes last; its item answers false to each of
    // the three kind tests, which is why setQuickFilter leaves it hidden.
    for (auto it = days.constEnd(); it != days.constBegin();) {
        --it;
        FilterModelItem candidate;
        candidate.date = QDate::fromJulianDay(it.key());
        candidate.count = it.value();
        candidates.append(candidate);
    }
    // Going through the filters rather than the map keeps their own order instead of sorting them
    // by name.
    for (const PredefinedFilter& filter : filters) {
        const int count = names.value(filter.name());
        if (count > 0) {
            FilterModelItem candidate;
            candidate.filterName = filter.name();
            candidate.count = count;
            candidates.append(candidate);
        }
    }
    return candidates;
}

QString FilterModel::label(const FilterModelItem& item) const
{
    if (item.isExtension())
        return QStringLiteral("*.%1").arg(FileNameCodec::displayText(item.extension));
    if (item.isDate())
        return CorePreferences::formatDate(item.date, CorePreferences::useSpecialTimeDateLabels.value());
    return item.filterName;
}

// Rebuilds m_rows from scratch. With three extensions followed by two days in m_items, the Dates
// page without a text gives m_rows = {3, 4}, so row 0 is m_items[3]. Extensions must start with
// the text, so "tx" finds txt and "xt" does not, while dates and filter names may contain it
// anywhere. Dates are compared by their displayed label.
void FilterModel::setQuickFilter(FilterModelMode mode, const QString& text)
{
    const bool all = mode == FilterModelMode::All;
    m_rows.clear();
    for (int index = 0; index < m_items.size(); ++index) {
        const FilterModelItem& it = m_items.at(index);
        bool visible = false;
        if (it.isExtension())
            visible = (all || mode == FilterModelMode::Extensions)
                && (text.isEmpty() || FileNameCodec::validText(it.extension).startsWith(text, Qt::CaseInsensitive));
        else if (it.isDate())
            visible = (all || mode == FilterModelMode::Dates)
                && (text.isEmpty() || label(it).contains(text, Qt::CaseInsensitive));
        else if (it.isPredefinedFilter())
            visible = (all || mode == FilterModelMode::PredefinedFilters)
                && (text.isEmpty() || it.filterName.contains(text, Qt::CaseInsensitive));
        if (visible)
            m_rows.append(index);
    }
    emit rowsChanged();
}

Filter FilterModel::currentFilter() const
{
    QStringList extensions;
    QList<QDate> dates;
    QStringList names;
    // Goes through m_items, not m_rows, so ticks on other pages or hidden by a search stay part of
    // the filter.
    for (const FilterModelItem& it : m_items) {
        if (!it.checked)
            continue;
        if (it.isExtension())
            extensions.append(it.extension);
        else if (it.isDate())
            dates.append(it.date);
        else if (it.isPredefinedFilter())
            names.append(it.filterName);
    }
    return Filter(extensions, dates, names);
}

// Overwrites each tick, clearing those the filter does not name, and emits nothing. Extensions are
// compared case-sensitively with candidates that makeCandidates put in lower case.
void FilterModel::setCurrentFilter(const Filter& filter)
{
    for (FilterModelItem& it : m_items) {
        if (it.isExtension())
            it.checked = filter.extensions().contains(it.extension, Qt::CaseSensitive);
        else if (it.isDate())
            it.checked = filter.dates().contains(it.date);
        else if (it.isPredefinedFilter())
            it.checked = filter.predefinedFilters().contains(it.filterName, Qt::CaseSensitive);
        else
            it.checked = false;
    }
}

// Like the other two searches, this looks at visible rows only, so setQuickFilter must have run
// for the wanted page. An empty extension gives -1 even if files without one have a row.
int FilterModel::findExtension(QStringView extension) const
{
    if (extension.isEmpty())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        const FilterModelItem& it = item(row);
        if (it.isExtension() && extension.compare(it.extension, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int FilterModel::findDate(const QDate& date) const
{
    if (!date.isValid())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (item(row).isDate() && item(row).date == date)
            return row;
    }
    return -1;
}

int FilterModel::findFirstPredefinedFilter(const Path& path) const
{
    const PredefinedFilters* filters = CoreObjects::predefinedFilters();
    for (int row = 0; row < m_rows.size(); ++row) {
        const FilterModelItem& it = item(row);
        if (it.isPredefinedFilter() && filters->filter(it.filterName).hasMatch(path))
            return row;
    }
    return -1;
}

QString FilterModel::columnName(int column) const
{
    switch (column) {
    case 0:
        // columnWidthPlaceholder returns this title as well, so the blanks also stand in for the
        // check box when the column's width is worked out.
        return QStringLiteral("    ");
    case 1:
        return Texts::get(Texts::Id::Filter);
    case 2:
        return Texts::get(Texts::Id::Count);
    }
    return QString();
}

RowData FilterModel::rowData(int row) const
{
    const FilterModelItem& it = item(row);
    RowData data;
    // Column 0 has no text because the check box takes its place.
    data.texts = {QString(), label(it), QString::number(it.count)};
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    return data;
}

int FilterModel::columnWidthPolicy(int column) const
{
    return column == 1 ? 1 : 0;
}

Qt::CheckState FilterModel::checkState(int row) const
{
    return item(row).checked ? Qt::Checked : Qt::Unchecked;
}

// The row is translated to its candidate by item(), so the tick outlives a change of page. The
// signal is what makes FilterDialog apply the new filter.
void FilterModel::setChecked(int row, bool checked)
{
    item(row).checked = checked;
    emit rowDataChanged(row, row);
}

QStringList FilterModel::columnWidthPlaceholder(int column) const
{
    return {columnName(column)};
}

}
