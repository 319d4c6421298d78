#pragma once

#include "core/paths/path.h"

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QTimer>

namespace OB {

class BaseImage;
class SwipeDetector;

// Shows one image fitted into the view or at a zoom, panned by dragging, the
// wheel or the arrow keys, and cross-fades from one image to the next. Only
// the visible part of a zoomed raster image is scaled.
class ImageView : public QLabel
{
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent);
    ~ImageView() override;

    // Whether a picture is shown afterwards.
    bool openImage(const Path& path, bool fade);
    void updatePixmap(bool fade);

    void fitImage();
    void zoomOneToOne();
    void zoomIn();
    void zoomOut();
    void zoomImage(double factor);
    // Keeps the image point under the point (view coordinates) in place.
    void zoomImage(double factor, const QPointF& point);

    // Zoom factors are kept within these, beyond which nothing more is seen.
    static constexpr double minimumZoom = 0.001;
    static constexpr double maximumZoom = 1000;

    // Device pixels per image pixel.
    double zoomFactor() const { return m_zoomFactor; }
    bool isZoomLocked() const { return m_zoomLocked; }
    void setZoomLocked(bool locked) { m_zoomLocked = locked; }
    // Fit mode, without rendering.
    void setAutoResize(bool on) { m_autoResize = on; }
    bool isAutoResize() const { return m_autoResize; }

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    int fadeMilliseconds() const { return m_fadeMilliseconds; }
    void setFadeMilliseconds(int milliseconds) { m_fadeMilliseconds = milliseconds; }

    QSize defaultSize() const;
    // The shown file declares a picture too large to be read at any size.
    bool isTooLarge() const;
    // The view may be smaller than its picture.
    QSize minimumSizeHint() const override;

    // In device pixels at the current zoom, from the centred position.
    QPointF panOffset() const { return m_offset; }
    // The picture shown last in full (the start of a cross-fade).
    const QPixmap& currentPixmap() const { return m_currentPixmap; }

signals:
    void zoomChanged(double factor);
    void swipedLeft();
    void swipedRight();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fadePixmap(const QPixmap& pixmap);
    void nextFade();
    void showPixmap(const QPixmap& pixmap);
    void panBy(QPointF delta);
    double boundedZoom(double factor) const;
    bool canScroll() const { return canScrollHorizontally() || canScrollVertically(); }

    BaseImage* m_image = nullptr;
    bool m_dragging = false;
    QPoint m_dragAnchor;
    QTimer m_renderTimer;
    bool m_zoomLocked = false;
    bool m_autoResize = true;
    double m_zoomFactor = 0;
    QPixmap m_currentPixmap;
    QPointF m_offset;
    QPixmap m_fadeTarget;
    QPixmap m_fadeFrom;
    QPixmap m_fadeTo;
    bool m_fadeStepPending = false;
    QTimer m_fadeTimer;
    int m_fadeStep = 0;
    static constexpr int fadeStepCount = 16;
    int m_fadeMilliseconds = 500;
    SwipeDetector* m_swipeDetector;
};

}
