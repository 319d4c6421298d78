/*
 * Turns repeated calls into one block and one matching unblock on the broadcast, as the calls do
 * not nest.
 */
#include "core/services/refreshblocker.h"

#include "core/services/broadcast.h"

namespace OB {

void RefreshBlocker::block()
{
    if (!m_broadcast || m_blocked)
        return;
    m_blocked = true;
    m_broadcast->blockRefreshing();
}

void RefreshBlocker::unblock()
{
    if (!m_broadcast || !m_blocked)
        return;
    m_blocked = false;
    m_broadcast->unblockRefreshing();
}

}
