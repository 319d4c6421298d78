/*
 * Passes the disk information to the base item and stores the use beside it.
 */
#include "gui/tools/historylistmodelitem.h"

namespace OB {

HistoryListModelItem::HistoryListModelItem(const PathInfo& info, History::Type type, const QDateTime& time)
    : DirListItem(info)
    , type(type)
    , time(time)
{
}

HistoryListModelItem::~HistoryListModelItem() = default;

}
