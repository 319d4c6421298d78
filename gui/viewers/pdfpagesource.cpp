/*
 * Turns one open PDF file into page sizes and pictures by running helper processes and checking
 * what they write back. One helper reports the layout first; once that is accepted, the list given
 * to want() decides which pages are drawn, and each finished page starts the next. Every helper
 * works from the same open descriptor. Finished pictures go into a bounded store, and a helper no
 * longer listed among the running ones has its result ignored. After stop() no page helper starts
 * again.
 */
#include "gui/viewers/pdfpagesource.h"

#include "core/paths/filenamecodec.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/pdfhelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OB {

namespace {

// A letter page, for a page the library gives no size of.
const QSizeF fallbackPageSize(612, 792);
// PDF's own bounds of a page side, in points.
constexpr double smallestPageSide = 3;
constexpr double largestPageSide = 14400;

struct TimeLimits
{
    int loadMs = PdfPageSource::loadTimeLimitMs;
    int pageMs = PdfPageSource::pageTimeLimitMs;
};

// The limits are read when a helper is created, so a change leaves those already running as they
// are.
TimeLimits& timeLimits()
{
    static TimeLimits limits;
    return limits;
}

QSizeF usablePageSize(float width, float height)
{
    // Infinite, NaN, zero and negative sides must go before the clamp, since a page's scale is
    // later found by dividing by them. A page of 20000 by 1 points becomes 14400 by 3.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return fallbackPageSize;
    return QSizeF(std::clamp(double(width), smallestPageSide, largestPageSide),
                  std::clamp(double(height), smallestPageSide, largestPageSide));
}

qint64 bytesOf(const QImage& picture)
{
    return picture.sizeInBytes();
}

}

void PdfPageSource::setTimeLimits(int loadMs, int pageMs)
{
    timeLimits() = {loadMs > 0 ? loadMs : loadTimeLimitMs, pageMs > 0 ? pageMs : pageTimeLimitMs};
}

PdfPageSource::PdfPageSource(QObject* parent)
    : QObject(parent)
{
}

PdfPageSource::~PdfPageSource()
{
    stop();
}

void PdfPageSource::open(const Path& file)
{
    m_file = FileHandle::openRegularFile(FileNameCodec::encode(file.toString()));
    if (!m_file.isValid()) {
        // This emits before open() returns, so a listener has to be connected beforehand or read
        // status() afterwards.
        setStatus(Status::Unreadable);
        return;
    }
    m_layout = new PdfHelper(ImageUtils::pdfPreviewProgram(), m_file.fd(), PdfHelper::layoutArguments(),
                             timeLimits().loadMs, PdfHelper::layoutOutputSize(PdfHelper::largestPageCount), this);
    connect(m_layout, &PdfHelper::finished, this, &PdfPageSource::layoutFinished);
}

void PdfPageSource::setStatus(Status status)
{
    m_status = status;
    emit statusChanged();
}

void PdfPageSource::layoutFinished()
{
    // The member is cleared before any status is emitted, so a slot that calls stop() finds no
    // layout left to end. The helper is still emitting its signal here, hence the deferred
    // deletion.
    PdfHelper* layout = std::exchange(m_layout, nullptr);
    layout->deleteLater();
    if (layout->outcome() == PdfHelper::Outcome::TooLong) {
        setStatus(Status::TooLong);
        return;
    }
    const QByteArray& output = layout->output();
    qint32 header[2] = {PdfHelper::layoutDamaged, 0};
    if (layout->outcome() != PdfHelper::Outcome::Done || output.size() < qsizetype(sizeof(header))) {
        setStatus(Status::Damaged);
        return;
    }
    std::memcpy(header, output.constData(), sizeof(header));
    const qint32 count = header[1];
    switch (header[0]) {
    case PdfHelper::layoutLoaded:
        break;
    case PdfHelper::layoutLocked:
        setStatus(Status::Locked);
        return;
    case PdfHelper::layoutUnsupported:
        setStatus(Status::Unsupported);
        return;
    case PdfHelper::layoutTooManyPages:
        setStatus(Status::TooManyPages);
        return;
    default:
        setStatus(Status::Damaged);
        return;
    }
    // The count is checked before memory is reserved for it, and the output must have exactly the
    // length that count implies. The loop below relies on this to stay within the buffer.
    if (count < 0 || count > PdfHelper::largestPageCount
        || output.size() != PdfHelper::layoutOutputSize(count)) {
        setStatus(Status::Damaged);
        return;
    }
    const char* sizes = output.constData() + sizeof(header);
    m_pageSizes.reserve(count);
    for (qint32 page = 0; page < count; ++page) {
        float side[2] = {0, 0};
        std::memcpy(side, sizes + qsizetype(page) * sizeof(side), sizeof(side));
        m_pageSizes.append(usablePageSize(side[0], side[1]));
    }
    // A slot may call want() during this signal and so start helpers already; startHelpers() then
    // passes over the pages being drawn.
    setStatus(Status::Loaded);
    startHelpers();
}

QSize PdfPageSource::drawnSize(const QSize& wanted)
{
    QSize size = wanted.expandedTo(QSize(1, 1));
    const int side = PdfHelper::largestPageSide;
    if (size.width() > side || size.height() > side)
        size = size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The product is taken in double so it cannot overflow an int. Both sides shrink by the square
    // root of the excess: if the limit were 100 pixels, 20 by 20 would give a factor of 0.5 and
    // become 10 by 10.
    const double pixels = double(size.width()) * size.height();
    if (pixels > double(PdfHelper::largestPagePixels)) {
        const double factor = std::sqrt(double(PdfHelper::largestPagePixels) / pixels);
        size = QSize(int(size.width() * factor), int(size.height() * factor)).expandedTo(QSize(1, 1));
    }
    return size;
}

QImage PdfPageSource::picture(int page) const
{
    return m_kept.value(page).picture;
}

void PdfPageSource::want(const QList<std::pair<int, QSize>>& pages)
{
    if (m_stopped)
        return;
    m_wanted.clear();
    for (const auto& [page, size] : pages) {
        if (page >= 0 && page < m_pageSizes.size())
            m_wanted.append({page, drawnSize(size)});
        const auto kept = m_kept.find(page);
        if (kept != m_kept.end())
            kept->lastUse = ++m_uses;
    }
    // A page out of sight is not drawn on: the next ones are wanted sooner.
    const QList<PdfHelper*> helpers = m_drawing.keys();
    // The loop runs over a copy of the keys because it removes entries. Each entry goes before its
    // helper is stopped, so a finished signal that still comes finds nothing in pageFinished() and
    // does not mark the page as failed.
    for (PdfHelper* helper : helpers) {
        if (!isWanted(m_drawing.value(helper).first)) {
            m_drawing.remove(helper);
            helper->stop();
            helper->deleteLater();
        }
    }
    startHelpers();
}

bool PdfPageSource::isWanted(int page) const
{
    return std::any_of(m_wanted.cbegin(), m_wanted.cend(), [page](const auto& wanted) { return wanted.first == page; });
}

void PdfPageSource::startHelpers()
{
    if (m_stopped || m_status != Status::Loaded)
        return;
    for (const auto& [page, size] : std::as_const(m_wanted)) {
        if (m_drawing.size() >= helperCount)
            return;
        // A kept picture of another size does not count as done, but it stays available until its
        // replacement arrives. Wanted sizes are at least 1 by 1, so a missing picture never
        // matches.
        if (m_failed.contains(page) || m_kept.value(page).picture.size() == size)
            continue;
        // A page is drawn by one helper at a time, even when its wanted size has changed
        // meanwhile. When that helper ends, startHelpers() sees the different size and draws the
        // page again.
        const bool drawn = std::any_of(m_drawing.cbegin(), m_drawing.cend(),
                                       [page](const auto& drawing) { return drawing.first == page; });
        if (drawn)
            continue;
        auto* helper = new PdfHelper(ImageUtils::pdfPreviewProgram(), m_file.fd(), PdfHelper::pageArguments(page, size),
                                     timeLimits().pageMs, PdfHelper::pictureOutputSize(size), this);
        m_drawing.insert(helper, {page, size});
        connect(helper, &PdfHelper::finished, this, [this, helper] { pageFinished(helper); });
    }
}

void PdfPageSource::pageFinished(PdfHelper* helper)
{
    helper->deleteLater();
    if (!m_drawing.contains(helper))
        return;
    const auto [page, size] = m_drawing.take(helper);
    QImage picture;
    if (helper->outcome() == PdfHelper::Outcome::Done)
        picture = PdfHelper::picture(helper->output(), size);
    // A null picture measures 0 by 0 and so lands in the failure branch together with one of the
    // wrong size. A failure also drops any earlier picture of the page.
    if (picture.size() == size) {
        m_kept.insert(page, Kept{picture, ++m_uses});
        makeRoom(page);
    } else {
        m_failed.insert(page);
        m_kept.remove(page);
    }
    emit pageReady(page);
    startHelpers();
}

void PdfPageSource::makeRoom(int keptPage)
{
    // The least used first, pages out of sight before those shown; the page
    // just drawn stays.
    while (m_kept.size() > 1 && (keptBytes() > keptByteLimit || m_kept.size() > keptCountLimit)) {
        // More than one picture is kept here, so a candidate besides the new page is always found.
        // An unwanted page last used at 9 goes before a wanted one last used at 5; among equals in
        // that respect, the lower use goes.
        int oldest = -1;
        bool oldestWanted = true;
        quint64 oldestUse = 0;
        for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
            if (it.key() == keptPage)
                continue;
            const bool wanted = isWanted(it.key());
            if (oldest < 0 || (oldestWanted && !wanted)
                || (wanted == oldestWanted && it->lastUse < oldestUse)) {
                oldest = it.key();
                oldestWanted = wanted;
                oldestUse = it->lastUse;
            }
        }
        m_kept.remove(oldest);
    }
}

void PdfPageSource::stop()
{
    // Set first and never reset. Pictures already kept stay readable, and the change to Stopped is
    // made without a signal.
    m_stopped = true;
    if (m_layout) {
        PdfHelper* layout = std::exchange(m_layout, nullptr);
        layout->stop();
        layout->deleteLater();
        if (m_status == Status::Loading)
            m_status = Status::Stopped;
    }
    const QList<PdfHelper*> helpers = m_drawing.keys();
    m_drawing.clear();
    for (PdfHelper* helper : helpers) {
        helper->stop();
        helper->deleteLater();
    }
    m_wanted.clear();
}

QList<qint64> PdfPageSource::helperProcessIds() const
{
    QList<qint64> ids;
    if (m_layout && m_layout->processId() != 0)
        ids.append(m_layout->processId());
    for (PdfHelper* helper : m_drawing.keys()) {
        if (helper->processId() != 0)
            ids.append(helper->processId());
    }
    return ids;
}

qint64 PdfPageSource::keptBytes() const
{
    qint64 bytes = 0;
    for (const Kept& kept : m_kept)
        bytes += bytesOf(kept.picture);
    return bytes;
}

}
