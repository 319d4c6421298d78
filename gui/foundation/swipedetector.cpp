/*
 * Feeds two kinds of input into one pair of signals. The event filter on the widget sends swipe
 * gestures to gestureSwipe and wheel events to wheelSwipe, and emitSwipe turns either answer into
 * a signal. What has to last between wheel events is the WheelState, which wheelSwipe changes and
 * the filter keeps beside the clock that times it.
 */
#include "gui/foundation/swipedetector.h"

#include "gui/foundation/guiutils.h"
#include "gui/foundation/preferences.h"

#include <QGestureEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace OB {

SwipeDetector::Swipe SwipeDetector::gestureSwipe(Qt::GestureState state, QSwipeGesture::SwipeDirection horizontal)
{
    if (state != Qt::GestureFinished)
        return Swipe::None;
    switch (horizontal) {
    case QSwipeGesture::Left:
        return Swipe::Left;
    case QSwipeGesture::Right:
        return Swipe::Right;
    default:
        return Swipe::None;
    }
}

// With x turns of 30 pixels at 0, 100 and 200 ms, the first swipes right and disarms the state,
// and the other two are consumed without a swipe. One at 600 ms comes 400 ms after the last and
// swipes again.
SwipeDetector::WheelDecision SwipeDetector::wheelSwipe(WheelState& state, QPoint delta, Qt::ScrollPhase phase,
                                                       qint64 nowMs)
{
    // Vertical scrolling stays with the widget.
    if (std::abs(delta.x()) <= std::abs(delta.y()))
        return WheelDecision{false, Swipe::None};

    // A touch-pad gesture starts and ends with these; its first large update
    // then fires once.
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
        state.armed = true;
        return WheelDecision{true, Swipe::None};
    }

    WheelDecision decision{true, Swipe::None};
    // The first event has no predecessor and counts as a new burst; a gap of exactly 350 ms still
    // belongs to the old one.
    const bool burstOver = !state.lastEventMs || nowMs - *state.lastEventMs > burstGapMs;
    if (state.armed || burstOver) {
        if (delta.x() > minimumDistance)
            decision.swipe = Swipe::Right;
        else if (delta.x() < -minimumDistance)
            decision.swipe = Swipe::Left;
        if (decision.swipe != Swipe::None)
            state.armed = false;
    }
    // A mouse wheel turned on and on is one burst, and swipes once.
    state.lastEventMs = nowMs;
    return decision;
}

SwipeDetector::SwipeDetector(QWidget* widget)
    : QObject(widget)
{
    // Started before the filter goes in, because elapsed() is undefined on a timer that never ran.
    m_clock.start();
    widget->grabGesture(Qt::SwipeGesture);
    widget->installEventFilter(this);
}

void SwipeDetector::setWheelOverride(bool on)
{
    m_wheelOverride = on;
}

void SwipeDetector::emitSwipe(Swipe swipe)
{
    if (swipe == Swipe::Left)
        emit swipedLeft();
    else if (swipe == Swipe::Right)
        emit swipedRight();
}

bool SwipeDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (!Preferences::useSwipeGestures.value())
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::Gesture) {
        auto* gestureEvent = static_cast<QGestureEvent*>(event);
        auto* swipe = static_cast<QSwipeGesture*>(gestureEvent->gesture(Qt::SwipeGesture));
        // A gesture event may carry other gestures only.
        if (!swipe)
            return QObject::eventFilter(watched, event);
        gestureEvent->accept(swipe);
        emitSwipe(gestureSwipe(swipe->state(), swipe->horizontalDirection()));
        return true;
    }

    if (event->type() == QEvent::Wheel && m_wheelOverride) {
        auto* wheelEvent = static_cast<QWheelEvent*>(event);
        const WheelDecision decision =
            wheelSwipe(m_wheelState, GuiUtils::wheelDelta(wheelEvent), wheelEvent->phase(), m_clock.elapsed());
        // Left to the widget, which scrolls by it; a consumed event never reaches it, even without
        // a swipe.
        if (!decision.consumed)
            return QObject::eventFilter(watched, event);
        emitSwipe(decision.swipe);
        return true;
    }

    return QObject::eventFilter(watched, event);
}

}
