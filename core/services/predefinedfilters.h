#pragma once

#include "core/services/predefinedfilter.h"

#include <QList>
#include <QObject>

namespace OB {

// The user's predefined filters in the user's order, stored whole under
// "Preferences/Filters". Created empty by the core object set and loaded by
// the application; every change emits changed(), and saving is the caller's.
// Indexes are the caller's to keep valid. Changed on the GUI thread only.
class PredefinedFilters : public QObject
{
    Q_OBJECT

public:
    explicit PredefinedFilters(QObject* parent = nullptr);

    int count() const { return int(m_filters.size()); }
    const QList<PredefinedFilter>& filters() const { return m_filters; }
    const PredefinedFilter& filter(int index) const { return m_filters.at(index); }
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
    QList<PredefinedFilter> m_filters;
    const PredefinedFilter m_emptyFilter;
};

}
