#pragma once

#include <Qt>

namespace OB {

class SearchModelItem;

// The order of a search result list: column 0 by discovery, the others by
// size, time or match count with the discovery order breaking every tie in
// both directions, folders and files alike. A strict weak order.
class SearchModelItemComparer
{
public:
    SearchModelItemComparer(int column, Qt::SortOrder order);

    bool operator()(const SearchModelItem& a, const SearchModelItem& b) const;

private:
    enum class Key { Discovery, Size, Time, Count, None };

    Key m_key;
    bool m_ascending;
};

}
