/*
 * Answers thumbnail requests from a list and fills the gaps in the background. getThumbnailAsync
 * returns what the list has and may start a ThumbnailLoader, which makes the picture on a pool
 * thread and posts it to onThumbnailLoaded; that stores it and emits thumbnailReady. Only the GUI
 * thread touches the list, so it has no lock; the loaders read just the atomic stop flag. Replaced
 * entries leave empty slots, so positions hold until squeezeItems rebuilds the list. One timer
 * drops old entries, the other announces that refused loads may be asked for again.
 */
#include "gui/foundation/thumbnailprovider.h"

#include "gui/foundation/iconprovider.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/preferences.h"

#include "cpputils/qtut.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimerEvent>

namespace OB {

namespace {

constexpr int minimumCacheLimit = 100;
constexpr int expiryIntervalMs = 60000;
// Long enough for a pool thread that has just answered to be free again,
// short enough that a screen of thumbnails on one thread is not seen waiting.
constexpr int askAgainDelayMs = 20;

// One side is enough, since a picture that keeps its proportions fills a box in one direction
// only: 256x100 reaches 256x256, 100x60 does not.
bool reaches(const QSize& have, const QSize& wanted)
{
    return have.width() >= wanted.width() || have.height() >= wanted.height();
}

}

ThumbnailProvider::ThumbnailProvider(Clock clock)
    : m_clock(std::move(clock))
    , m_pool(std::make_unique<QThreadPool>())
{
    applyCacheLimit(Preferences::thumbnailCacheLimit.value());
    if (Preferences* preferences = Preferences::instance()) {
        QtUt::connect(preferences, &Preferences::changed, this,
                      [this] { applyCacheLimit(Preferences::thumbnailCacheLimit.value()); });
    }
    m_expiryTimer.start(expiryIntervalMs, this);
}

// The pool must be empty before the members go, as a running loader asks this object through a
// plain pointer whether to stop.
ThumbnailProvider::~ThumbnailProvider()
{
    // Answers of loads that ended meanwhile go with this object.
    stop();
    m_expiryTimer.stop();
    m_entries.clear();
}

void ThumbnailProvider::stop()
{
    // Set before the wait, which would otherwise last until the running loads had finished their
    // whole work.
    m_stopping = true;
    m_askAgainTimer.stop();
    // Queued loads go unstarted; running ones see the stop at once.
    m_pool->clear();
    m_pool->waitForDone();
}

QPixmap ThumbnailProvider::getThumbnailAsync(const PathInfo& info, const QSize& size, double dpr,
                                             const QPixmap& current, bool tryOnly)
{
    ThumbnailProvider* provider = instance();
    const QPixmap pixmap = provider->doGetPixmap(info, size, dpr, current, tryOnly);
    provider->squeezeItems();
    return pixmap;
}

QPixmap ThumbnailProvider::getThumbnailSync(const PathInfo& info, const QSize& size, double dpr,
                                            const ImageUtils::StopCheck& stopped)
{
    const QPixmap preview = ImageUtils::loadImagePreview(info, size, dpr, stopped);
    if (!preview.isNull())
        return preview;
    return IconProvider::loadSystemIcon(info, qMin(size.width(), size.height()), dpr);
}

void ThumbnailProvider::setCacheLimit(int limit)
{
    instance()->applyCacheLimit(limit);
}

void ThumbnailProvider::applyCacheLimit(int limit)
{
    // A limit of 1000 gives a squeezed length of 900 and a recent bound of 750, so about 100
    // entries can be appended between two rebuilds; a limit of 50 is raised to 100.
    m_limit = qMax(limit, minimumCacheLimit);
    m_squeezeSize = int(m_limit * 0.9);
    m_recentBound = int(m_limit * 0.75);
    squeezeItems();
}

QPixmap ThumbnailProvider::doGetPixmap(const PathInfo& info, const QSize& size, double dpr, const QPixmap& current,
                                       bool tryOnly)
{
    const qsizetype index = indexOf(info);
    // The caller's own picture is large enough: it is stored as finished and no load starts. The
    // size of an earlier load is carried over, as it still tells what was tried.
    if (!current.isNull() && reaches(current.size(), size)) {
        ThumbnailEntry entry{info, current, true, 0, QSize()};
        if (index >= 0)
            entry.loadedSize = m_entries.at(index).loadedSize;
        putToTop(index, std::move(entry));
        return current;
    }

    if (index >= 0) {
        ThumbnailEntry entry = m_entries.at(index);
        // A finished load is repeated only when more is asked than it was
        // made for: a file that gives a small or no picture would otherwise
        // load again at every repaint that its answer causes.
        const bool loadedEnough = entry.loadedSize.isValid() && entry.loadedSize.width() >= size.width()
                                  && entry.loadedSize.height() >= size.height();
        // After a load for 128x128 that gave a 16x16 picture, a request for 128x128 starts nothing
        // and one for 256x256 loads again. A refused load leaves the entry done, so that the next
        // request can try again; while a load is pending, no second one starts.
        if (entry.done && !reaches(entry.pixmap.size(), size) && !loadedEnough)
            entry.done = !scheduleLoad(info, size, dpr, tryOnly);
        const QPixmap pixmap = entry.pixmap.isNull() ? current : entry.pixmap;
        putToTop(index, std::move(entry));
        return pixmap;
    }

    // Stored only when a load really started, or the entry would wait for an answer that never
    // comes. The answer cannot overtake this line, because it is queued to this same thread.
    if (scheduleLoad(info, size, dpr, tryOnly))
        putToTop(-1, ThumbnailEntry{info, current, false, 0, QSize()});
    return current;
}

bool ThumbnailProvider::scheduleLoad(const PathInfo& info, const QSize& size, double dpr, bool tryOnly)
{
    if (m_stopping)
        return false;
    auto* loader = new ThumbnailLoader(info, size, dpr);
    QThreadPool* pool = m_pool.get();
    if (!tryOnly) {
        pool->start(loader, 0);
        return true;
    }
    if (pool->tryStart(loader))
        return true;
    // The pool deletes the loaders it takes; a refused one still belongs to this function.
    delete loader;
    if (!m_askAgainTimer.isActive())
        m_askAgainTimer.start(askAgainDelayMs, this);
    return false;
}

void ThumbnailProvider::putToTop(qsizetype index, ThumbnailEntry entry)
{
    entry.lastUse = now();
    // Near the end an entry is renewed in place, so repainting the same screen does not lengthen
    // the list. With a limit of 1000, position 800 stays, while 300 becomes a slot and its entry
    // goes to the end.
    if (index > m_recentBound) {
        m_entries[index] = std::move(entry);
        return;
    }
    // Moving an older entry would shift everything behind it; it leaves a
    // slot instead, which the next squeeze removes.
    if (index >= 0)
        m_entries[index] = ThumbnailEntry();
    m_entries.append(std::move(entry));
}

qsizetype ThumbnailProvider::indexOf(const PathInfo& info) const
{
    // From the end, where the files asked for last are found soonest.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).info == info)
            return i;
    }
    return -1;
}

void ThumbnailProvider::onThumbnailLoaded(OB::PathInfo info, QPixmap pixmap, QSize size)
{
    const qsizetype index = indexOf(info);
    if (index >= 0)
        m_entries[index] = ThumbnailEntry();
    // Also reached when the waiting entry was dropped meanwhile. A last use of 0 counts as older
    // than the lifetime, so a picture nobody asks for goes at the next expiry run.
    m_entries.append(ThumbnailEntry{info, pixmap, true, 0, size});
    squeezeItems();
    // Emitted last, since a receiver may ask for thumbnails at once and so change the list.
    emit thumbnailReady(info, pixmap, size);
}

void ThumbnailProvider::squeezeItems()
{
    if (m_entries.size() < m_limit)
        return;
    QList<ThumbnailEntry> squeezed(m_squeezeSize);
    qsizetype next = squeezed.size() - 1;
    // Filled from the back, so the newest entries survive. With a limit of 100 and 80 entries in
    // use, these land at 10 to 89 and the places before them are slots; with more than 90, the
    // oldest are dropped.
    for (qsizetype i = m_entries.size() - 1; i >= 0 && next >= 0; --i) {
        if (!m_entries.at(i).isSlot())
            squeezed[next--] = std::move(m_entries[i]);
    }
    m_entries = std::move(squeezed);
}

void ThumbnailProvider::cleanOldItems()
{
    const int lifetimeMinutes = Preferences::thumbnailLifetimeMinutes.value();
    // A negative lifetime turns the expiry off.
    if (lifetimeMinutes < 0)
        return;
    const qint64 oldest = now() - qint64(lifetimeMinutes) * 60;
    for (ThumbnailEntry& entry : m_entries) {
        if (!entry.isSlot() && entry.lastUse < oldest)
            entry = ThumbnailEntry();
    }
    squeezeItems();
}

void ThumbnailProvider::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_expiryTimer.timerId()) {
        cleanOldItems();
    } else if (event->timerId() == m_askAgainTimer.timerId()) {
        // The timer would repeat, so it is stopped, and before the signal, because a request made
        // in answer to it may start it anew.
        m_askAgainTimer.stop();
        emit askAgain();
    } else {
        QObject::timerEvent(event);
    }
}

qint64 ThumbnailProvider::now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

ThumbnailLoader::ThumbnailLoader(const PathInfo& info, const QSize& size, double dpr)
    : m_info(info)
    , m_size(size)
    , m_dpr(dpr)
{
}

void ThumbnailLoader::run()
{
    ThumbnailProvider* provider = ThumbnailProvider::instance();
    if (!provider || provider->m_stopping)
        return;
    const QPixmap pixmap =
        ThumbnailProvider::getThumbnailSync(m_info, m_size, m_dpr, [provider] { return provider->isStopping(); });
    // Queued, so that the list is changed on the provider's thread. The method is found by its
    // name and the argument types as spelled, so these must match its declaration.
    QMetaObject::invokeMethod(provider, "onThumbnailLoaded", Qt::QueuedConnection, Q_ARG(OB::PathInfo, m_info),
                              Q_ARG(QPixmap, pixmap), Q_ARG(QSize, m_size));
}

}
