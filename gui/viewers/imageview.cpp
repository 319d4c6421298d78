/*
 * Shows one picture in a label, fitted to the widget or at a fixed zoom, and lets mouse, wheel,
 * keys and pinches zoom and pan it. Input changes the shared m_zoomFactor, m_autoResize and
 * m_offset, then updatePixmap cuts or scales the picture and hands it to showPixmap or to the
 * fade. m_offset tells how far, in device pixels at the current zoom, the view's centre lies right
 * of and below the picture's centre, so zero means centred. Widget sizes are logical and must be
 * multiplied by the device pixel ratio before they are compared with picture sizes.
 */
#include "gui/viewers/imageview.h"

#include "gui/foundation/guiutils.h"
#include "gui/foundation/swipedetector.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/viewers/animatedrasterimage.h"
#include "gui/viewers/rasterimage.h"
#include "gui/viewers/svgimage.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>

#include <cmath>

namespace OB {

namespace {

int zoomStepPercent()
{
    // Without a preferences instance the step falls back to 10 percent.
    const ImageViewerPreferences* preferences = ImageViewerPreferences::instance();
    return preferences ? preferences->zoomStepPercent.value() : 10;
}

QPoint roundedPoint(const QPointF& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

}

ImageView::ImageView(QWidget* parent)
    : QLabel(parent)
    , m_renderTimer(this)
    , m_fadeTimer(this)
    , m_swipeDetector(new SwipeDetector(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Move events now also come with no button down, so mouseMoveEvent has to check m_dragging.
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
    grabGesture(Qt::PinchGesture);
    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, [this] { updatePixmap(false); });
    m_fadeTimer.setSingleShot(true);
    connect(&m_fadeTimer, &QTimer::timeout, this, &ImageView::nextFade);
    connect(m_swipeDetector, &SwipeDetector::swipedLeft, this, &ImageView::swipedLeft);
    connect(m_swipeDetector, &SwipeDetector::swipedRight, this, &ImageView::swipedRight);
}

ImageView::~ImageView()
{
    delete m_image;
}

bool ImageView::openImage(const Path& path, bool fade)
{
    m_renderTimer.stop();
    delete m_image;
    m_image = nullptr;

    const QString extension = path.fileExtension().toLower();
    if (extension == QLatin1String("svg")) {
        m_image = new SvgImage(path, this);
    } else if (extension == QLatin1String("gif")) {
        auto* animated = new AnimatedRasterImage(path, this);
        // Every frame is drawn at once, never faded.
        connect(animated, &AnimatedRasterImage::refreshRequested, this, [this] { updatePixmap(false); });
        m_image = animated;
    } else {
        m_image = new RasterImage(path, this);
    }

    // A locked zoom carries both the zoom factor and the fit mode over to the next picture.
    if (!m_zoomLocked) {
        const QSize size = m_image->defaultSize();
        const double r = devicePixelRatioF();
        if (size.width() > width() * r || size.height() > height() * r) {
            m_autoResize = true;
            // Zero is a placeholder: updatePixmap works out the real factor from the fitted
            // picture.
            m_zoomFactor = 0;
        } else {
            m_autoResize = false;
            // A small picture is enlarged until its larger side is 128 pixels.
            m_zoomFactor = size.isEmpty() ? 1.0
                                          : qMax(1.0, qMin(128.0 / size.width(), 128.0 / size.height()));
        }
    }
    updatePixmap(fade);
    return !pixmap().isNull();
}

// Every change of zoom, offset or size ends here. With m_autoResize set, the picture decides the
// zoom factor; otherwise the zoom factor and the offset decide which part is cut out. If nothing
// can be drawn, the picture stays null and the label is emptied.
void ImageView::updatePixmap(bool fade)
{
    if (!m_image)
        return;
    m_renderTimer.stop();
    const double r = devicePixelRatioF();
    const double boxWidth = width() * r;
    const double boxHeight = height() * r;
    const QSize size = m_image->defaultSize();
    const double w = size.width();
    const double h = size.height();

    QPixmap picture;
    if (m_autoResize) {
        picture = m_image->getPixmap(QSize(int(std::lround(boxWidth)), int(std::lround(boxHeight))));
        m_zoomFactor = w > 0 ? picture.width() / w : 0;
        emit zoomChanged(m_zoomFactor);
    } else if (m_zoomFactor > 0 && w > 0 && h > 0) {
        const double z = m_zoomFactor;
        // From here to the clamping, lengths are in picture pixels. For a 1000 wide picture in a
        // 400 wide box at zoom 1, dx is 600 and a zero offset starts the cut at 300. An offset of
        // 500 asks for 800, is held at 600, and is written back as 300.
        double visibleWidth = boxWidth / z;
        double visibleHeight = boxHeight / z;
        double dx = w - visibleWidth;
        double dy = h - visibleHeight;
        const double wantedX = m_offset.x() / z + dx / 2;
        const double wantedY = m_offset.y() / z + dy / 2;
        // A side that fits is shown whole from 0, and the write-back below sets an offset that
        // asked for anything else to zero.
        if (w <= visibleWidth) {
            dx = 0;
            visibleWidth = w;
        }
        if (h <= visibleHeight) {
            dy = 0;
            visibleHeight = h;
        }
        const double x = qMax(qMin(wantedX, dx), 0.0);
        const double y = qMax(qMin(wantedY, dy), 0.0);
        // The offset never points past an edge, so panning back moves at once.
        if (x != wantedX || y != wantedY)
            m_offset = QPointF((x - dx / 2) * z, (y - dy / 2) * z);

        if (m_image->isScalable()) {
            // Only the visible part is drawn, whatever the zoom.
            picture = m_image->getPixmapPart(QSize(int(std::lround(w * z)), int(std::lround(h * z))),
                QRect(int(std::floor(x * z)), int(std::floor(y * z)), int(std::ceil(visibleWidth * z)),
                    int(std::ceil(visibleHeight * z))));
        } else if (visibleWidth >= 1 && visibleHeight >= 1) {
            const QPixmap whole = m_image->getPixmap(size);
            // Only the visible part is scaled.
            const QPixmap cut = whole.copy(int(std::floor(x)), int(std::floor(y)), int(std::ceil(visibleWidth)),
                int(std::ceil(visibleHeight)));
            // Cutting before scaling keeps the scaled pixmap near the widget's size at high zoom.
            // Enlarging uses the fast mode, which leaves pixels as sharp squares; shrinking uses
            // the smooth one, which blends them.
            if (z != 1 && !cut.isNull()) {
                const QSize scaled(int(std::lround(cut.width() * z)), int(std::lround(cut.height() * z)));
                picture = cut.scaled(scaled, Qt::KeepAspectRatio,
                    z > 1 ? Qt::FastTransformation : Qt::SmoothTransformation);
            } else {
                picture = cut;
            }
        }
    }

    picture.setDevicePixelRatio(r);
    if (fade && m_fadeMilliseconds > 0)
        fadePixmap(picture);
    else
        showPixmap(picture);
    // Comes last because canScroll depends on the zoom factor, which the fitted branch has only
    // just set.
    m_swipeDetector->setWheelOverride(!canScroll());
}

void ImageView::fitImage()
{
    m_autoResize = true;
    m_offset = QPointF();
    updatePixmap(false);
}

void ImageView::zoomOneToOne()
{
    zoomImage(1.0);
}

// Zooming in multiplies by the same number that zoomOut divides by, so one step each way returns
// to the start: 1 to 1.1 to 1 at 10 percent.
void ImageView::zoomIn()
{
    zoomImage(m_zoomFactor * (1 + zoomStepPercent() / 100.0));
}

void ImageView::zoomOut()
{
    zoomImage(m_zoomFactor / (1 + zoomStepPercent() / 100.0));
}

void ImageView::zoomImage(double factor)
{
    // A large backward wheel turn at a big step would reach zero or below,
    // from where no zoom step comes back: such factors keep the zoom.
    if (!(factor > 0))
        return;
    factor = boundedZoom(factor);
    m_autoResize = false;
    // Scaling the offset with the zoom keeps the same picture point at the widget's centre: 100 at
    // zoom 1 becomes 200 at zoom 2. A zoom of 0, left by a fit that gave no picture, has no ratio
    // to scale by.
    if (m_zoomFactor > 0)
        m_offset *= factor / m_zoomFactor;
    m_zoomFactor = factor;
    updatePixmap(false);
    emit zoomChanged(factor);
}

// Zooms while keeping the picture point under the given widget position in place. The offset is
// corrected first, because the other overload then multiplies it by the zoom ratio. From zoom 1 to
// 2, at 100 device pixels right of the centre, it gains 50 and is doubled to 100; the point, now
// 200 from the picture's centre, still appears at 100.
void ImageView::zoomImage(double factor, const QPointF& point)
{
    if (!(factor > 0))
        return;
    // Bounded before the correction, so that the offset follows the zoom really applied; the
    // second bounding in the other overload then changes nothing.
    factor = boundedZoom(factor);
    const double r = devicePixelRatioF();
    const QPointF centre(width() * 0.5, height() * 0.5);
    m_offset += (1 - m_zoomFactor / factor) * (point - centre) * r;
    zoomImage(factor);
}

double ImageView::boundedZoom(double factor) const
{
    // A fitted zoom beyond the bounds stays where it is.
    return qBound(qMin(minimumZoom, m_zoomFactor), factor, qMax(maximumZoom, m_zoomFactor));
}

bool ImageView::canScrollHorizontally() const
{
    // Rounding down keeps a fraction of a pixel, left over from the fitted zoom factor, from
    // making a fitted picture count as scrollable.
    return m_image && std::floor(m_image->defaultSize().width() * m_zoomFactor) > width() * devicePixelRatioF();
}

bool ImageView::canScrollVertically() const
{
    return m_image && std::floor(m_image->defaultSize().height() * m_zoomFactor) > height() * devicePixelRatioF();
}

QSize ImageView::defaultSize() const
{
    return m_image ? m_image->defaultSize() : QSize();
}

bool ImageView::isTooLarge() const
{
    return m_image && m_image->isTooLarge();
}

QSize ImageView::minimumSizeHint() const
{
    // An invalid size sets no minimum, so a layout can shrink the view below the pixmap it shows,
    // which QLabel's own hint would prevent.
    return QSize();
}

bool ImageView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestureEvent = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestureEvent->gesture(Qt::PinchGesture))) {
            // The pinch centre is in global coordinates, while zoomImage expects widget ones.
            zoomImage(m_zoomFactor * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            return true;
        }
    }
    return QLabel::event(event);
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (canScroll()) {
        m_dragging = true;
        m_dragAnchor = roundedPoint(event->position());
    }
    QLabel::mousePressEvent(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (canScroll()) {
        setCursor(Qt::ArrowCursor);
        m_dragging = false;
        m_dragAnchor = QPoint();
    }
    QLabel::mouseReleaseEvent(event);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->modifiers() == Qt::NoModifier) {
        if (!m_autoResize) {
            fitImage();
        } else {
            const QPoint p = roundedPoint(event->position());
            const double r = devicePixelRatioF();
            const double keep = 1 - m_zoomFactor;
            // The same correction as in zoomImage with a point, for a target zoom of 1 and a
            // picture centred by the fit. It replaces the old offset instead of adding to it. At a
            // fitted zoom of 0.5, a click 100 right of the centre gives 50, which zoomImage
            // doubles to 100.
            m_offset = QPointF((p.x() - width() / 2) * keep * r, (p.y() - height() / 2) * keep * r);
            zoomImage(1.0);
        }
    }
    // The base handler passes the event to mousePressEvent, so this has to follow the zoom change:
    // holding the second click can then drag the enlarged picture.
    QLabel::mouseDoubleClickEvent(event);
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        setCursor(Qt::ClosedHandCursor);
        const QPoint position = roundedPoint(event->position());
        panBy(QPointF(m_dragAnchor - position));
        m_dragAnchor = position;
    }
    QLabel::mouseMoveEvent(event);
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier) {
        // One wheel notch is 120 units, so at 10 percent a notch forward multiplies the zoom by
        // 1.1 and a notch back by 0.9.
        const double step = zoomStepPercent() / 100.0 * event->angleDelta().y() / 120.0;
        zoomImage(m_zoomFactor * (step + 1), event->position());
        event->accept();
    } else if (modifiers == Qt::NoModifier) {
        panBy(-QPointF(GuiUtils::wheelDelta(event)));
        event->accept();
    } else {
        QLabel::wheelEvent(event);
    }
}

void ImageView::keyPressEvent(QKeyEvent* event)
{
    const double r = devicePixelRatioF();
    switch (event->key()) {
    case Qt::Key_Left:
        // panBy multiplies by the ratio again, so a key press moves 25 device pixels on any
        // screen.
        panBy(QPointF(-25 / r, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(25 / r, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, -25 / r));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, 25 / r));
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!m_image)
        return;
    if (!m_autoResize) {
        updatePixmap(false);
        return;
    }
    if (!m_currentPixmap.isNull()) {
        // A quick approximation now; the exact picture once resizing rests.
        const double r = devicePixelRatioF();
        const QSize box(int(std::lround(width() * r)), int(std::lround(height() * r)));
        const QSize own = m_image->defaultSize();
        // The preview is never enlarged past the picture's own size.
        const QSize target = box.width() >= own.width() && box.height() >= own.height() ? own : box;
        QPixmap quick = m_currentPixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        quick.setDevicePixelRatio(r);
        // Set directly rather than through showPixmap: m_currentPixmap stays the last full
        // picture, so repeated resizing does not scale an already scaled copy.
        setPixmap(quick);
    }
    // Each resize restarts the single-shot timer, so the exact drawing waits until 100 ms pass
    // without one.
    m_renderTimer.start(100);
}

void ImageView::panBy(QPointF delta)
{
    // delta is in logical pixels; the offset in device pixels, whole ones.
    const double r = devicePixelRatioF();
    m_offset += QPointF(std::lround(delta.x() * r), std::lround(delta.y() * r));
    updatePixmap(false);
}

void ImageView::showPixmap(const QPixmap& pixmap)
{
    setPixmap(pixmap);
    m_currentPixmap = pixmap;
}

void ImageView::fadePixmap(const QPixmap& pixmap)
{
    // Clearing the canvases makes nextFade rebuild them, even if the new pictures need the same
    // canvas size.
    m_fadeFrom = QPixmap();
    m_fadeTo = QPixmap();
    if (m_fadeStepPending) {
        // Retargeted: carry on from where the running fade was heading.
        m_currentPixmap = m_fadeTarget;
        m_fadeTarget = pixmap;
        m_fadeStep = 0;
        return;
    }
    m_fadeTarget = pixmap;
    m_fadeStep = 0;
    nextFade();
}

// Shows one mixed frame and starts the timer for the next; the last step shows the target itself
// and frees the canvases. m_fadeStepPending is true exactly while a timer call is awaited, which
// is how fadePixmap recognises a running fade.
void ImageView::nextFade()
{
    m_fadeStepPending = false;
    ++m_fadeStep;
    if (m_fadeStep >= fadeStepCount) {
        showPixmap(m_fadeTarget);
        m_fadeTarget = QPixmap();
        m_fadeFrom = QPixmap();
        m_fadeTo = QPixmap();
        return;
    }

    const double r = devicePixelRatioF();
    // The canvas takes the larger width and the larger height: 800 × 200 and 300 × 600 give 800 ×
    // 600. Both pictures are centred on the background colour, so parts of the old one outside the
    // new one fade out too.
    const QSize canvasSize(qMax(m_currentPixmap.width(), m_fadeTarget.width()),
        qMax(m_currentPixmap.height(), m_fadeTarget.height()));
    const QColor background = palette().brush(backgroundRole()).color();
    const auto makeCanvas = [&](QPixmap& canvas, const QPixmap& picture) {
        if (canvas.size() == canvasSize)
            return;
        canvas = QPixmap(canvasSize);
        canvas.setDevicePixelRatio(r);
        canvas.fill(background);
        if (canvas.isNull())
            return;
        QPainter painter(&canvas);
        // The painter works in logical units on a canvas with a ratio, hence the division by r.
        painter.drawPixmap(int((canvasSize.width() - picture.width()) / r * 0.5),
            int((canvasSize.height() - picture.height()) / r * 0.5), picture);
    };
    makeCanvas(m_fadeFrom, m_currentPixmap);
    makeCanvas(m_fadeTo, m_fadeTarget);

    QPixmap frame = m_fadeFrom.copy();
    frame.setDevicePixelRatio(r);
    if (!frame.isNull()) {
        QPainter painter(&frame);
        painter.setOpacity(double(m_fadeStep) / fadeStepCount);
        painter.drawPixmap(0, 0, m_fadeTo);
    }
    setPixmap(frame);

    m_fadeTimer.start(m_fadeMilliseconds / fadeStepCount);
    m_fadeStepPending = true;
}

}
