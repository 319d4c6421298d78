#pragma once

#include "core/services/predefinedfilter.h"
#include "core/services/sharedlist.h"

#include <QList>
#include <QObject>

namespace OB {

// The user's predefined filters in the user's order, stored whole under
// "Preferences/Filters". Created empty by the core object set and loaded by
// the application; every change emits changed(), and saving is the caller's.
// Indexes are the caller's to keep valid. Changed on the GUI thread only.
//
// Another instance on the same account keeps the same stored list: saving
// puts this instance's additions, removals, edits and moves into the list
// stored now (SharedList), where a filter is the same while its name, type,
// values and shortcut are. The other's filters show here from the next start.
class PredefinedFilters : public QObject
{
    Q_OBJECT

public:
    explicit PredefinedFilters(QObject* parent = nullptr);

    int count() const { return int(m_filters.items().size()); }
    const QList<PredefinedFilter>& filters() const { return m_filters.items(); }
    const PredefinedFilter& filter(int index) const { return m_filters.items().at(index); }
    // The first filter of exactly this name (letter case counts), otherwise an
    // invalid filter without name, which matches nothing.
    const PredefinedFilter& filter(const QString& name) const;

    void addFilter(const PredefinedFilter& filter);
    void removeAt(int index);
    void setFilter(int index, const PredefinedFilter& filter);
    void swapFilters(int first, int second);
    // The eight default filters in place of the list.
    void reset();

    // Appends the stored filters (it runs once, on the empty list); without a
    // stored list, the defaults, which are not saved.
    void load();
    void save();

signals:
    void changed();

private:
    SharedList<PredefinedFilter> m_filters;
    const PredefinedFilter m_emptyFilter;
};

}
