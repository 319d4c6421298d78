#pragma once

#include "core/paths/pathinfo.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilter.h"
#include "gui/dirlist/listmodel.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>

namespace OB {

class DirListModel;
class FilterCountThread;

// One candidate of the list filter: an extension (not null; empty for files
// without one), a day of modification (valid), or a predefined filter's name
// (not empty), with the number of listed items it covers.
struct FilterModelItem
{
    QString extension;
    QDate date;
    QString filterName;
    int count = 0;
    bool checked = false;

    bool isExtension() const { return !extension.isNull(); }
    bool isDate() const { return !isExtension() && date.isValid(); }
    bool isPredefinedFilter() const { return !isExtension() && !isDate() && !filterName.isEmpty(); }
    friend bool operator==(const FilterModelItem& a, const FilterModelItem& b) = default;
};

// The page of candidates shown; the values 0..2 are the filter dialog's page
// buttons, -1 is every kind while a search text is typed.
enum class FilterModelMode { All = -1, Extensions = 0, Dates = 1, PredefinedFilters = 2 };

// The candidates of a panel's list filter, counted over a snapshot of the
// panel's listing, with check boxes in column 0. The ticked candidates make an
// OB::Filter. The listing is counted on a worker thread, because predefined
// filters by MIME type may read every file; loaded() tells when the
// candidates are in. GUI thread only.
class FilterModel : public ListModel
{
    Q_OBJECT

public:
    FilterModel(DirListModel* source, QObject* parent);
    // Stops a count still running and waits for its thread.
    ~FilterModel() override;

    // Starts counting the source's listing; a count still running is dropped.
    // The candidates stay until the new ones are in.
    void load();
    bool isLoading() const { return m_thread != nullptr; }
    // Chooses the visible rows.
    void setQuickFilter(FilterModelMode mode, const QString& text);

    Filter currentFilter() const;
    // Ticks exactly the candidates the filter names.
    void setCurrentFilter(const Filter& filter);

    // The first visible row that fits, or -1.
    int findExtension(QStringView extension) const;
    int findDate(const QDate& date) const;
    int findFirstPredefinedFilter(const Path& path) const;

    const FilterModelItem& item(int row) const { return m_items.at(m_rows.at(row)); }
    FilterModelItem& item(int row) { return m_items[m_rows.at(row)]; }
    const QList<FilterModelItem>& candidates() const { return m_items; }

    int itemCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return 3; }
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    int columnWidthPolicy(int column) const override;
    Qt::CheckState checkState(int row) const override;
    void setChecked(int row, bool checked) override;
    QStringList columnWidthPlaceholder(int column) const override;

    QString label(const FilterModelItem& item) const;

    // The candidates of a listing, in their order: extensions in collation
    // order, days newest first, then the filters that match something, in
    // their own order. Returns early, with what it has, once `stop` is set.
    static QList<FilterModelItem> makeCandidates(const PathInfos& items, const QList<PredefinedFilter>& filters,
                                                 const std::atomic_bool& stop);

signals:
    void loaded();

private:
    void onCounted();
    void stopCounting();

    DirListModel* m_source;
    QList<FilterModelItem> m_items;
    // Indexes into m_items, ascending.
    QList<int> m_rows;
    // Made and deleted here alone.
    FilterCountThread* m_thread = nullptr;
};

}

Q_DECLARE_METATYPE(OB::FilterModelItem)
