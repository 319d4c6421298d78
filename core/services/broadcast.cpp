/*
 * Passes news from tasks on as signals and counts the blocks on refreshing, announcing when the
 * last one is lifted.
 */
#include "core/services/broadcast.h"

namespace OB {

Broadcast::Broadcast(QObject* parent)
    : QObject(parent)
{
}

void Broadcast::signalItemsRemoved(const Paths& paths)
{
    emit itemsRemoved(paths);
}

void Broadcast::signalItemsRenamed(const PathMapping& mapping)
{
    emit itemsRenamed(mapping);
}

void Broadcast::signalItemsCreatedIn(const Paths& dirs)
{
    emit itemsCreatedIn(dirs);
}

void Broadcast::blockRefreshing()
{
    ++m_refreshBlockCount;
}

void Broadcast::unblockRefreshing()
{
    // Compares the count before lowering it: with two blocks the first call goes from 2 to 1
    // silently, the second from 1 to 0 and signals.
    if (m_refreshBlockCount-- == 1)
        emit refreshingResumed();
}

}
