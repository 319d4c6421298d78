#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QSizeF>

#include <vector>

namespace OB {

class PdfPageSource;

// The pages of a PDF file one below the other, each fitted into the view or
// to its width, their pictures from a PdfPageSource. Laying out a million
// pages takes a pass over their sizes; a paint looks only at the pages in
// sight.
class PdfPagesView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode
    {
        FitInView,
        FitToWidth,
    };

    // Around the pages and between two of them, in pixels.
    static constexpr int margin = 6;
    static constexpr int spacing = 3;

    explicit PdfPagesView(QWidget* parent = nullptr);

    // Where the pages' sizes and pictures come from; their sizes are laid out
    // once the source has them.
    void setSource(PdfPageSource* source);
    int pageCount() const { return int(m_pageSizes.size()); }

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);

    // The page at the top of the view (the last one at the end of the
    // scrolling), from 0.
    int currentPage() const { return m_currentPage; }
    // Scrolls the page's top to the top of the view.
    void jumpToPage(int page);
    // Where the page lies in the viewport's coordinates.
    QRect pageRect(int page) const;

    // Shown in place of the pages while there are none (a file loading).
    void setNotice(const QString& text);

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takePageSizes();
    void layoutPages();
    void updateScrollBar();
    qint64 scrollOffset() const;
    // The first page whose bottom lies below y, in layout coordinates.
    int pageAt(qint64 y) const;
    void updateCurrentPage();
    void setCurrentPage(int page);

    QPointer<PdfPageSource> m_source;
    QList<QSizeF> m_pageSizes;
    ZoomMode m_zoomMode = ZoomMode::FitInView;
    // Each page's top in the layout and its size in pixels.
    std::vector<qint64> m_tops;
    std::vector<QSize> m_sizes;
    qint64 m_layoutHeight = 0;
    // Layout pixels per step of the scroll bar: more than one when the
    // layout is higher than the bar counts.
    qint64 m_scrollUnit = 1;
    int m_currentPage = 0;
    QString m_notice;
};

}
