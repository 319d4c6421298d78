/*
 * Shows PDF pages in one scrolling column, scaled to the viewport. The page sizes come from the
 * source once it has loaded; the layout turns them into tops and sizes in 64-bit positions, which
 * the scroll bar covers in units of one or more pixels. Painting draws the pictures there are and
 * tells the source which pages are in sight, and each picture that arrives causes another paint.
 * Whatever changes sizes, zoom or viewport has to run the layout again before positions are used.
 */
#include "gui/viewers/pdfpagesview.h"

#include "gui/viewers/pdfpagesource.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OB {

namespace {

// The scroll bar counts in int; half of its range leaves room for its steps.
constexpr qint64 scrollRange = std::numeric_limits<int>::max() / 2;

// Half of the int range leaves room for adding a page's width or height to the result.
int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

}

PdfPagesView::PdfPagesView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void PdfPagesView::setSource(PdfPageSource* source)
{
    if (m_source)
        m_source->disconnect(this);
    m_source = source;
    if (source) {
        connect(source, &PdfPageSource::statusChanged, this, &PdfPagesView::takePageSizes);
        connect(source, &PdfPageSource::pageReady, viewport(), qOverload<>(&QWidget::update));
    }
    // The source may have loaded before it was connected, in which case no further signal would
    // bring its sizes.
    takePageSizes();
}

void PdfPagesView::takePageSizes()
{
    m_pageSizes = m_source && m_source->status() == PdfPageSource::Status::Loaded ? m_source->pageSizes()
                                                                                  : QList<QSizeF>();
    m_currentPage = 0;
    layoutPages();
    // This has to follow the layout, which tries to keep the position held in the former pages.
    verticalScrollBar()->setValue(0);
    // Emitted even when the number is still 0, because the pages behind it may be new.
    emit currentPageChanged(m_currentPage);
    viewport()->update();
}

void PdfPagesView::setZoomMode(ZoomMode mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    layoutPages();
    viewport()->update();
}

void PdfPagesView::setNotice(const QString& text)
{
    m_notice = text;
    viewport()->update();
}

void PdfPagesView::layoutPages()
{
    // Where the view is within its page, to keep it there.
    const int shown = m_currentPage;
    double within = 0;
    // Measured from the old tops and sizes, before they are overwritten. With the view 200 pixels
    // into a page 800 high this is 0.25; if the page becomes 1600 high, the view is put 400 pixels
    // into it.
    if (shown < int(m_sizes.size()) && m_sizes[shown].height() > 0)
        within = double(scrollOffset() + margin - m_tops[shown]) / m_sizes[shown].height();

    const QSize room = viewport()->size();
    const double width = std::max(1, room.width() - 2 * margin);
    const double height = std::max(1, room.height() - 2 * margin);
    const qsizetype count = m_pageSizes.size();
    m_tops.resize(size_t(count));
    m_sizes.resize(size_t(count));
    qint64 top = margin;
    for (qsizetype page = 0; page < count; ++page) {
        const QSizeF points = m_pageSizes.at(page);
        // A page of 612 by 792 points in a room of 1224 by 792 gets scale 2 when fitted to the
        // width, and scale 1 when the whole page must fit.
        const double scale = m_zoomMode == ZoomMode::FitToWidth
                                 ? width / points.width()
                                 : std::min(width / points.width(), height / points.height());
        const QSize size(std::max(1, int(std::lround(points.width() * scale))),
                         std::max(1, int(std::lround(points.height() * scale))));
        m_tops[size_t(page)] = top;
        m_sizes[size_t(page)] = size;
        top += size.height() + spacing;
    }
    // The last page is followed by the margin instead of the spacing the loop added.
    m_layoutHeight = count > 0 ? top - spacing + margin : 0;
    updateScrollBar();

    if (shown < count) {
        const qint64 offset = m_tops[size_t(shown)] - margin
                              + qint64(std::lround(std::clamp(within, 0.0, 1.0) * m_sizes[size_t(shown)].height()));
        // Blocked so that scrollContentsBy() does not run in the middle of the layout; the current
        // page is worked out once, below.
        const QSignalBlocker blocker(verticalScrollBar());
        verticalScrollBar()->setValue(int(offset / m_scrollUnit));
    }
    updateCurrentPage();
}

void PdfPagesView::updateScrollBar()
{
    const qint64 room = viewport()->height();
    const qint64 beyond = std::max<qint64>(0, m_layoutHeight - room);
    // Up to the bar's range one unit is one pixel. With 2500000000 pixels beyond the viewport it
    // is 3, and the range, rounded up, is 833333334. Its last step would overshoot by 2 pixels,
    // which scrollOffset() cuts off.
    m_scrollUnit = beyond / scrollRange + 1;
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker blocker(bar);
    bar->setRange(0, int((beyond + m_scrollUnit - 1) / m_scrollUnit));
    bar->setPageStep(std::max(1, int(room / m_scrollUnit)));
    bar->setSingleStep(std::max(1, int(20 / m_scrollUnit)));
}

qint64 PdfPagesView::scrollOffset() const
{
    const qint64 beyond = std::max<qint64>(0, m_layoutHeight - viewport()->height());
    return std::min(beyond, qint64(verticalScrollBar()->value()) * m_scrollUnit);
}

int PdfPagesView::pageAt(qint64 y) const
{
    if (m_tops.empty())
        return 0;
    // The page before the first top greater than y. A top equal to y counts as reached, the gap
    // below a page belongs to that page, and anything above the first page gives 0.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return int(std::max<std::ptrdiff_t>(0, after - m_tops.cbegin() - 1));
}

void PdfPagesView::updateCurrentPage()
{
    const QScrollBar* bar = verticalScrollBar();
    // At the very end the last page counts as current, even if it is too short to reach the top of
    // the view. A document that fits without scrolling is left out of this rule.
    const int page = !m_tops.empty() && bar->value() == bar->maximum() && bar->maximum() > 0
                         ? int(m_tops.size()) - 1
                         : pageAt(scrollOffset() + margin);
    setCurrentPage(page);
}

void PdfPagesView::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged(page);
}

void PdfPagesView::jumpToPage(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    {
        // Near the end the bar may stop before the page reaches the top, and updateCurrentPage()
        // would then report the last page. With signals blocked, the page asked for becomes the
        // current one.
        const QSignalBlocker blocker(verticalScrollBar());
        verticalScrollBar()->setValue(int((m_tops[size_t(page)] - margin) / m_scrollUnit));
    }
    viewport()->update();
    setCurrentPage(page);
}

QRect PdfPagesView::pageRect(int page) const
{
    if (page < 0 || page >= pageCount())
        return QRect();
    const QSize size = m_sizes[size_t(page)];
    return QRect((viewport()->width() - size.width()) / 2, toInt(m_tops[size_t(page)] - scrollOffset()), size.width(),
                 size.height());
}

void PdfPagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (m_tops.empty()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                         Qt::AlignCenter | Qt::TextWordWrap, m_notice);
        return;
    }
    const double ratio = viewport()->devicePixelRatioF();
    const qint64 offset = scrollOffset();
    const int height = viewport()->height();
    QList<std::pair<int, QSize>> wanted;
    for (int page = pageAt(offset); page < pageCount() && m_tops[size_t(page)] - offset < height; ++page) {
        const QRect rect = pageRect(page);
        painter.fillRect(rect, Qt::white);
        const QImage picture = m_source ? m_source->picture(page) : QImage();
        if (!picture.isNull()) {
            // Smoothing is for a picture stretched to another size, such as one drawn for the
            // former zoom and shown until the new one comes.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != rect.size() * ratio);
            painter.drawImage(QRectF(rect), picture);
        } else if (m_source && m_source->hasFailed(page)) {
            painter.setPen(Qt::darkGray);
            painter.drawText(rect.adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap,
                             tr("This page cannot be shown."));
        }
        // Rounded up so that the picture covers the page: 101 pixels at a ratio of 1.5 ask for
        // 152.
        wanted.append({page, QSize(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)))});
    }
    // The page after those in sight is ready when the view scrolls on.
    const int next = wanted.isEmpty() ? -1 : wanted.last().first + 1;
    if (next > 0 && next < pageCount()) {
        const QSize size = m_sizes[size_t(next)];
        wanted.append({next, QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)))});
    }
    // Repeating this at every paint does not loop, because the source starts no helper for a page
    // it holds at the wanted size or has failed to draw.
    if (m_source)
        m_source->want(wanted);
}

void PdfPagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
}

void PdfPagesView::scrollContentsBy(int, int)
{
    // The distances are not needed: painting takes its positions from the scroll bar's value.
    updateCurrentPage();
    viewport()->update();
}

void PdfPagesView::keyPressEvent(QKeyEvent* event)
{
    // With a modifier held, these keys go to the base class like the others.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PdfPagesView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        viewport()->update();
}

}
