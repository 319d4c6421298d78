#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSwipeGesture>

#include <optional>

class QWidget;

namespace OB {

// Turns a touch-pad swipe over a widget, and horizontal wheel scrolling, into
// swipedLeft() and swipedRight(), while the user has swipe gestures on. The
// decisions are pure functions of their inputs, so they can be driven with
// any sequence of times.
class SwipeDetector : public QObject
{
    Q_OBJECT

public:
    enum class Swipe { None, Left, Right };

    // What the wheel decisions remember between events.
    struct WheelState
    {
        // The next large horizontal turn fires whatever the time.
        bool armed = true;
        // When the last burst event came, in the caller's milliseconds.
        std::optional<qint64> lastEventMs;
    };

    struct WheelDecision
    {
        bool consumed = false;
        Swipe swipe = Swipe::None;

        bool operator==(const WheelDecision& other) const = default;
    };

    // A burst of wheel events ends after this long without one.
    static constexpr qint64 burstGapMs = 350;
    // Horizontal pixels a wheel event must exceed to swipe.
    static constexpr int minimumDistance = 10;

    // A finished swipe to the left or right; nothing while it is under way.
    static Swipe gestureSwipe(Qt::GestureState state, QSwipeGesture::SwipeDirection horizontal);
    // A wheel event of delta pixels (GuiUtils::wheelDelta) at nowMs. Mostly
    // vertical events are not consumed. A scroll phase other than update arms
    // the state; otherwise the first large turn of a burst swipes, and every
    // such event restarts the burst.
    static WheelDecision wheelSwipe(WheelState& state, QPoint delta, Qt::ScrollPhase phase, qint64 nowMs);

    // Becomes the widget's child and event filter and grabs its swipe gesture.
    explicit SwipeDetector(QWidget* widget);

    // Whether horizontal wheel scrolling swipes (on at first).
    void setWheelOverride(bool on);

signals:
    void swipedLeft();
    void swipedRight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitSwipe(Swipe swipe);

    QElapsedTimer m_clock;
    WheelState m_wheelState;
    bool m_wheelOverride = true;
};

}
