#pragma once

#include "core/paths/path.h"
#include "core/paths/pathmapping.h"

#include <QObject>

namespace OB {

// Process-wide news about items that tasks removed, renamed or made, and whether
// refreshing of folder listings is currently held back by running tasks.
// Lives on the GUI thread; tasks emit from their own threads, so receivers on
// the GUI thread get queued copies.
class Broadcast : public QObject
{
    Q_OBJECT

public:
    explicit Broadcast(QObject* parent = nullptr);

    void signalItemsRemoved(const OB::Paths& paths);
    void signalItemsRenamed(const OB::PathMapping& mapping);
    void signalItemsCreatedIn(const OB::Paths& dirs);

    // A counter, so that several tasks can block at once; changed on the GUI
    // thread only.
    void blockRefreshing();
    void unblockRefreshing();
    bool isRefreshingBlocked() const { return m_refreshBlockCount > 0; }

signals:
    void itemsRemoved(const OB::Paths& paths);
    void itemsRenamed(const OB::PathMapping& mapping);
    // Tasks made new items in these folders; each folder once.
    void itemsCreatedIn(const OB::Paths& dirs);
    void refreshingResumed();

private:
    qint32 m_refreshBlockCount = 0;
};

}
