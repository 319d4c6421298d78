/*
 * Turns a sort column into a key once, at construction, so that each comparison only switches on
 * that key. Which column holds the match count depends on whether permissions are shown at that
 * moment.
 */
#include "gui/tools/searchmodelitemcomparer.h"

#include "gui/foundation/preferences.h"
#include "gui/tools/searchmodel.h"

namespace OB {

SearchModelItemComparer::SearchModelItemComparer(int column, Qt::SortOrder order)
    : m_ascending(order == Qt::AscendingOrder)
{
    const int countColumn = Preferences::displayPermissions.value() ? 4 : 3;
    if (column == 0)
        m_key = Key::Discovery;
    else if (column == 1)
        m_key = Key::Size;
    else if (column == 2)
        m_key = Key::Time;
    else if (column == countColumn)
        m_key = Key::Count;
    else
        // The Permissions column has no key: discovery order alone.
        m_key = Key::None;
}

bool SearchModelItemComparer::operator()(const SearchModelItem& a, const SearchModelItem& b) const
{
    // Compared, not subtracted, so that no pair of sizes or times overflows.
    const auto order = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    int difference = 0;
    switch (m_key) {
    case Key::Discovery:
        return m_ascending ? a.discoveryIndex < b.discoveryIndex : a.discoveryIndex > b.discoveryIndex;
    case Key::Size:
        difference = order(a.pathInfo.size, b.pathInfo.size);
        break;
    case Key::Time:
        difference = order(a.pathInfo.timestamp, b.pathInfo.timestamp);
        break;
    case Key::Count:
        difference = order(a.matchCount, b.matchCount);
        break;
    case Key::None:
        break;
    }
    // The tie-break ignores the direction: of two files of 10 bytes found as numbers 2 and 5,
    // number 2 comes first whether sizes go up or down. With no key the difference stays 0, so
    // this line alone decides.
    if (difference == 0)
        return a.discoveryIndex < b.discoveryIndex;
    return m_ascending ? difference < 0 : difference > 0;
}

}
