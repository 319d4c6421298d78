#pragma once

#include "core/services/history.h"
#include "gui/dirlist/dirlistitem.h"

#include <QDateTime>

namespace OB {

// One use of a file in the recent-files list: the file as it is on the disk
// now, the kind of use and when it happened. A file used in several ways
// gives one item per way.
class HistoryListModelItem : public DirListItem
{
public:
    HistoryListModelItem(const PathInfo& info, History::Type type, const QDateTime& time);
    ~HistoryListModelItem() override;
    HistoryListModelItem(const HistoryListModelItem&) = default;
    HistoryListModelItem(HistoryListModelItem&&) noexcept = default;
    HistoryListModelItem& operator=(const HistoryListModelItem&) = default;
    HistoryListModelItem& operator=(HistoryListModelItem&&) noexcept = default;

    History::Type type;
    QDateTime time;
};

}
