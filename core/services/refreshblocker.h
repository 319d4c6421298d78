#pragma once

namespace OB {

class Broadcast;

// One block of refreshing held on behalf of a running task. Without a
// broadcast it does nothing, so holders that never block need no checks.
// The holder unblocks before it goes away.
class RefreshBlocker
{
public:
    void setBroadcast(Broadcast* broadcast) { m_broadcast = broadcast; }

    void block();
    void unblock();
    bool isBlocking() const { return m_blocked; }

private:
    Broadcast* m_broadcast = nullptr;
    bool m_blocked = false;
};

}
