#pragma once

#include "core/paths/pathinfo.h"
#include "gui/foundation/imageutils.h"
#include "cpputils/singleton.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRunnable>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

namespace OB {

// Makes and remembers the thumbnails of files for the list views and the item
// information. A request answers at once with what is at hand and loads the
// thumbnail on a thread pool of its own; thumbnailReady tells when it is there.
// Never on the toolkit's global pool: a load may wait seconds for the disk,
// the archiver or a PDF helper, and the toolkit's own drawing on the GUI
// thread (large icons, image conversions) waits for threads of that pool.
// The cache is a list of entries, oldest use first, bounded in length by the
// cache limit preference and in age by the lifetime preference.
//
// Sizes are in device pixels; the pixmaps carry the device pixel ratio. The
// provider lives on the GUI thread; the loads touch none of its state.
class ThumbnailProvider : public QObject, public Singleton<ThumbnailProvider>
{
    Q_OBJECT

public:
    // Seconds since the epoch; tests drive their own.
    using Clock = std::function<qint64()>;

    struct ThumbnailEntry
    {
        // The key; a null path marks an empty slot.
        PathInfo info;
        QPixmap pixmap;
        // No load is pending.
        bool done = false;
        // Seconds since the epoch of the last request; 0 for a slot and for a
        // finished load nobody asked for since.
        qint64 lastUse = 0;
        // The size the last finished load was asked for; invalid before one.
        QSize loadedSize;

        bool isSlot() const { return info.isNull(); }
    };

    // A wall clock when `clock` is empty.
    explicit ThumbnailProvider(Clock clock = {});
    ~ThumbnailProvider() override;

    // The cached thumbnail, or `current` when there is none yet, and a load
    // when the picture at hand does not reach the size. With `tryOnly` a load
    // starts only on a free pool thread, else it is queued.
    static QPixmap getThumbnailAsync(const PathInfo& info, const QSize& size, double dpr, const QPixmap& current,
                                     bool tryOnly);
    // Made at once on the calling thread, outside the cache: the preview, or
    // the item's system icon when the file gives none. For worker threads:
    // it reads, extracts and decodes; `stopped` may end that early.
    static QPixmap getThumbnailSync(const PathInfo& info, const QSize& size, double dpr,
                                    const ImageUtils::StopCheck& stopped = {});
    // At least 100.
    static void setCacheLimit(int limit);

    // Ends the loads before what they use goes: queued ones give up, a running
    // extraction or rendering is stopped, and the call returns once the pool
    // has no work left. The cache stays; no load starts any more.
    void stop();
    bool isStopping() const { return m_stopping.load(); }
    // The pool the loads run on.
    QThreadPool* pool() const { return m_pool.get(); }

    int cacheLimit() const { return m_limit; }
    const QList<ThumbnailEntry>& entries() const { return m_entries; }

    Q_INVOKABLE void onThumbnailLoaded(OB::PathInfo info, QPixmap pixmap, QSize size);

signals:
    void thumbnailReady(const OB::PathInfo& info, const QPixmap& pixmap, const QSize& size);
    // A little after a `tryOnly` load was refused for want of a free pool
    // thread: whoever asked paints again to ask again. Without it a load
    // refused while the last answer's thread was still ending would never be
    // asked for again, and its thumbnail would wait for the next repaint.
    void askAgain();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class ThumbnailLoader;

    QPixmap doGetPixmap(const PathInfo& info, const QSize& size, double dpr, const QPixmap& current, bool tryOnly);
    bool scheduleLoad(const PathInfo& info, const QSize& size, double dpr, bool tryOnly);
    void putToTop(qsizetype index, ThumbnailEntry entry);
    qsizetype indexOf(const PathInfo& info) const;
    void squeezeItems();
    void cleanOldItems();
    void applyCacheLimit(int limit);
    qint64 now() const;

    QList<ThumbnailEntry> m_entries;
    int m_limit = 0;
    int m_squeezeSize = 0;
    int m_recentBound = 0;
    QBasicTimer m_expiryTimer;
    QBasicTimer m_askAgainTimer;
    Clock m_clock;
    std::unique_ptr<QThreadPool> m_pool;
    // Set once the provider stops: loads still queued skip their work, running
    // ones end theirs as soon as they can.
    std::atomic<bool> m_stopping = false;
};

// One thumbnail made on a pool thread and handed to the provider.
class ThumbnailLoader : public QRunnable
{
public:
    ThumbnailLoader(const PathInfo& info, const QSize& size, double dpr);

    void run() override;

private:
    PathInfo m_info;
    QSize m_size;
    double m_dpr;
};

}
