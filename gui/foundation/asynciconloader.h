#pragma once

#include "core/paths/pathinfo.h"

#include <QObject>
#include <QPixmap>
#include <QThread>

namespace OB {

// Makes the exact icons of items on the loader's thread.
class AsyncIconLoaderWorker : public QObject
{
    Q_OBJECT

public:
    void loadIconAsync(const PathInfo& info, int size, double dpr);

signals:
    void iconLoaded(const OB::PathInfo& info, const QPixmap& pixmap);
};

// One thread of icon lookups for one list model, which asks while the loader
// is idle and shows the cached icon of the item's kind meanwhile. Requests are
// answered in order, each with a pixmap (null when the desktop has none).
// Destroying the loader waits for the request in progress and drops its answer.
class AsyncIconLoader : public QObject
{
    Q_OBJECT

public:
    explicit AsyncIconLoader(QObject* parent);
    ~AsyncIconLoader() override;

    // The size is in device pixels; the pixmap carries the ratio.
    void requestIcon(const PathInfo& info, int size, double dpr);
    bool isIdle() const { return m_idle; }
    // The thread the icons are made on.
    QThread* workerThread() { return &m_thread; }

    void onIconLoaded(const PathInfo& info, const QPixmap& pixmap);

signals:
    void iconLoaded(const OB::PathInfo& info, const QPixmap& pixmap);
    void iconRequested(const OB::PathInfo& info, int size, double dpr);

private:
    bool m_idle = true;
    AsyncIconLoaderWorker m_worker;
    QThread m_thread;
};

}
