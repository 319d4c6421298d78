/*
 * Checks how horizontal wheel turns and swipe gestures become swipes to the left or right, in two
 * layers. The static functions wheelSwipe and gestureSwipe are called directly with made-up states
 * and times, so bursts are tested without waiting. The other tests send events to a widget that
 * has a detector and look at whether the event still reached the widget and whether a signal came.
 * They rely on initFunction to build the target, the detector and the spies in that order and to
 * turn the preference on.
 */
#include "gui/foundation/preferences.h"
#include "gui/foundation/swipedetector.h"

#include "guitestmain.h"

#include <QGestureEvent>
#include <QList>
#include <QPanGesture>
#include <QSignalSpy>
#include <QSwipeGesture>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

using OB::SwipeDetector;
using Swipe = SwipeDetector::Swipe;

namespace {

// One wheel event of a sequence and what the detector should make of it.
struct WheelStep
{
    // In pixels; a positive x is a turn to the right.
    QPoint delta;
    Qt::ScrollPhase phase;
    // Time in milliseconds, handed to wheelSwipe in place of a clock.
    qint64 ms;
    // Whether the event is kept from the widget. This is separate from the swipe, since the later
    // events of a burst are consumed without causing one.
    bool consumed;
    Swipe swipe;
};

// A widget that records the events that reach it.
class Target : public QWidget
{
public:
    QList<QEvent::Type> received;

protected:
    bool event(QEvent* event) override
    {
        // Other events, such as those for showing or painting, would disturb the count that send
        // relies on. An event stopped by a filter does not get as far as this method and so is not
        // recorded.
        if (event->type() == QEvent::Wheel || event->type() == QEvent::Gesture)
            received << event->type();
        return QWidget::event(event);
    }
};

QWheelEvent wheelEvent(QPoint angleDelta, QPoint pixelDelta = QPoint())
{
    // QWheelEvent takes the pixel delta before the angle delta, the other way round from this
    // helper. With no pixel delta and no scroll phase the event is like one from a plain mouse
    // wheel.
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

const QPoint notchRight(25, 0);  // one horizontal step of 120, in pixels
const QPoint notchLeft(-25, 0);

}

// Lets the test table store the type in a column. The macro specializes a Qt template and so has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<WheelStep>)
Q_DECLARE_METATYPE(Swipe)

class TestSwipeDetector : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_target = std::make_unique<Target>();
        m_detector = new SwipeDetector(m_target.get());
        m_left = std::make_unique<QSignalSpy>(m_detector, &SwipeDetector::swipedLeft);
        m_right = std::make_unique<QSignalSpy>(m_detector, &SwipeDetector::swipedRight);
        // The preference is static and preferenceOffPassesEverything turns it off, so it is set
        // again here for the tests that follow.
        OB::Preferences::useSwipeGestures.setValue(true);
    }

    void cleanupFunction() override
    {
        // Taken down in the reverse order, so that the spies go while the target they were set up
        // with still exists.
        m_left.reset();
        m_right.reset();
        m_target.reset();
    }

private:
    // Whether the event reached the target widget.
    bool send(QEvent* event)
    {
        // sendEvent returns only after delivery, so a longer list afterwards means that this event
        // got through.
        const qsizetype before = m_target->received.size();
        QApplication::sendEvent(m_target.get(), event);
        return m_target->received.size() > before;
    }

    std::unique_ptr<Target> m_target;
    // Set anew by initFunction; this class does not delete it.
    SwipeDetector* m_detector = nullptr;
    std::unique_ptr<QSignalSpy> m_left;
    std::unique_ptr<QSignalSpy> m_right;

private slots:
    // --- The decisions, with the times of the events ---

    void wheelSwipe_data()
    {
        QTest::addColumn<QList<WheelStep>>("steps");
        const auto none = Qt::NoScrollPhase;
        const auto update = Qt::ScrollUpdate;
        // The second turn comes 100 ms after the first and belongs to its burst. The third comes
        // 400 ms after the second, which is long enough to start a new one.
        QTest::newRow("one swipe per burst of a mouse wheel") << QList<WheelStep>{
            {notchRight, none, 1000, true, Swipe::Right},
            {notchRight, none, 1100, true, Swipe::None},
            {notchRight, none, 1500, true, Swipe::Right},
        };
        QTest::newRow("to the left") << QList<WheelStep>{
            {notchLeft, none, 0, true, Swipe::Left},
            {notchLeft, none, 200, true, Swipe::None},
        };
        // The gap is measured from the latest event and not from the start of the burst: 900 ms
        // after the first turn the burst still lasts, because no gap was over 300. Turning back
        // does not end it either. The last gap, 1251 - 900 = 351, does.
        QTest::newRow("a long burst of close events stays one swipe") << QList<WheelStep>{
            {notchRight, none, 0, true, Swipe::Right},
            {notchRight, none, 300, true, Swipe::None},
            {notchLeft, none, 600, true, Swipe::None},
            {notchRight, none, 900, true, Swipe::None},
            {notchLeft, none, 1251, true, Swipe::Left},
        };
        // Pins the limit from both sides: a gap of 350 continues the burst, and 701 - 350 = 351
        // starts the next.
        QTest::newRow("350 ms is still the same burst") << QList<WheelStep>{
            {notchRight, none, 0, true, Swipe::Right},
            {notchRight, none, 350, true, Swipe::None},
            {notchRight, none, 701, true, Swipe::Right},
        };
        // A swipe needs more than 10 pixels, so 11 is the first to cause one, and the small turns
        // before it do not use up the burst. The small turn at 300 still prolongs it: 600 is 300
        // ms after that turn, but 580 ms after the swipe at 20.
        QTest::newRow("10 pixels are consumed and continue the burst") << QList<WheelStep>{
            {QPoint(10, 0), none, 0, true, Swipe::None},
            {QPoint(-10, 3), none, 10, true, Swipe::None},
            {QPoint(11, 0), none, 20, true, Swipe::Right},
            {QPoint(10, 0), none, 300, true, Swipe::None},
            {notchRight, none, 600, true, Swipe::None},
        };
        // The horizontal part has to be larger than the vertical one. A tie of 20 and 20 passes to
        // the widget, as does an empty delta, while 30 against 25 is a swipe.
        QTest::newRow("vertical and diagonal turns pass") << QList<WheelStep>{
            {QPoint(0, 25), none, 0, false, Swipe::None},
            {QPoint(20, -20), none, 1000, false, Swipe::None},
            {QPoint(0, 0), none, 2000, false, Swipe::None},
            {QPoint(30, -25), none, 3000, true, Swipe::Right},
        };
        // The vertical turn at 300 does not prolong the burst. The turn at 400 is therefore
        // measured from 0 and swipes; measured from 300 it would be only 100 ms later and would
        // not.
        QTest::newRow("a passed event leaves the burst as it is") << QList<WheelStep>{
            {notchRight, none, 0, true, Swipe::Right},
            {QPoint(0, 25), none, 300, false, Swipe::None},
            {notchRight, none, 400, true, Swipe::Right},
        };
        // With scroll phases the time gap does not decide: these events are at most 30 ms apart,
        // yet there are three swipes. The update after the momentum event can swipe again, and so
        // can the one after a new ScrollBegin.
        QTest::newRow("touch-pad gestures swipe once each") << QList<WheelStep>{
            {QPoint(4, 0), Qt::ScrollBegin, 0, true, Swipe::None},
            {QPoint(8, 1), update, 10, true, Swipe::None},
            {QPoint(30, 2), update, 20, true, Swipe::Right},
            {QPoint(40, 0), update, 30, true, Swipe::None},
            {QPoint(3, 0), Qt::ScrollMomentum, 40, true, Swipe::None},
            {QPoint(-30, 0), update, 50, true, Swipe::Left},
            {QPoint(-30, 0), update, 60, true, Swipe::None},
            {QPoint(-2, 0), Qt::ScrollEnd, 70, true, Swipe::None},
            {QPoint(-5, 0), Qt::ScrollBegin, 100, true, Swipe::None},
            {QPoint(-40, 0), update, 110, true, Swipe::Left},
        };
    }

    void wheelSwipe()
    {
        QFETCH(QList<WheelStep>, steps);
        // One state serves the whole row, because each decision depends on the events before it. A
        // fresh state per step would turn every large turn into a swipe.
        SwipeDetector::WheelState state;
        for (int i = 0; i < steps.size(); ++i) {
            const WheelStep& step = steps.at(i);
            const SwipeDetector::WheelDecision decision =
                SwipeDetector::wheelSwipe(state, step.delta, step.phase, step.ms);
            // A row has many steps, so a failure has to name the one it happened in.
            const QByteArray where = "step " + QByteArray::number(i);
            QVERIFY2(decision.consumed == step.consumed, where.constData());
            QVERIFY2(decision.swipe == step.swipe, where.constData());
        }
    }

    void gestureSwipe_data()
    {
        QTest::addColumn<Qt::GestureState>("state");
        QTest::addColumn<QSwipeGesture::SwipeDirection>("direction");
        QTest::addColumn<Swipe>("swipe");
        // Only a finished gesture gives a swipe. Started, updated and canceled ones give none,
        // even with a clear direction.
        QTest::newRow("finished left") << Qt::GestureFinished << QSwipeGesture::Left << Swipe::Left;
        QTest::newRow("finished right") << Qt::GestureFinished << QSwipeGesture::Right << Swipe::Right;
        QTest::newRow("finished vertical") << Qt::GestureFinished << QSwipeGesture::NoDirection << Swipe::None;
        QTest::newRow("started") << Qt::GestureStarted << QSwipeGesture::Left << Swipe::None;
        QTest::newRow("updated") << Qt::GestureUpdated << QSwipeGesture::Right << Swipe::None;
        QTest::newRow("canceled") << Qt::GestureCanceled << QSwipeGesture::Right << Swipe::None;
    }

    void gestureSwipe()
    {
        QFETCH(Qt::GestureState, state);
        QFETCH(QSwipeGesture::SwipeDirection, direction);
        // QTEST compares with the swipe column of the current row, which is why that column is not
        // fetched above.
        QTEST(SwipeDetector::gestureSwipe(state, direction), "swipe");
    }

    // --- The detector on a widget ---

    void horizontalWheelSwipes()
    {
        QWheelEvent right = wheelEvent(QPoint(120, 0));
        QVERIFY(!send(&right));
        QCOMPARE(m_right->count(), 1);
        QCOMPARE(m_left->count(), 0);

        QWheelEvent down = wheelEvent(QPoint(0, -120));
        QVERIFY(send(&down));
        QCOMPARE(m_right->count(), 1);
    }

    void pixelDeltaSwipes()
    {
        // The two deltas point in opposite directions on purpose. A swipe to the left shows that
        // the pixel delta wins over the angle delta when both are there.
        QWheelEvent left = wheelEvent(QPoint(120, 0), QPoint(-30, 0));
        QVERIFY(!send(&left));
        QCOMPARE(m_left->count(), 1);
        QCOMPARE(m_right->count(), 0);
    }

    void preferenceOffPassesEverything()
    {
        OB::Preferences::useSwipeGestures.setValue(false);
        QWheelEvent right = wheelEvent(QPoint(120, 0));
        QVERIFY(send(&right));
        QSwipeGesture swipe;
        QGestureEvent gesture({&swipe});
        QVERIFY(send(&gesture));
        QCOMPARE(m_right->count() + m_left->count(), 0);
    }

    void wheelOverrideOffPassesTheWheel()
    {
        m_detector->setWheelOverride(false);
        QWheelEvent right = wheelEvent(QPoint(120, 0));
        QVERIFY(send(&right));
        QCOMPARE(m_right->count(), 0);
        // Gestures still go to the detector.
        QSwipeGesture swipe;
        QGestureEvent gesture({&swipe});
        QVERIFY(!send(&gesture));

        m_detector->setWheelOverride(true);
        // The same event now swipes, so its first pass did not start a burst. Otherwise this turn
        // would be consumed without a signal.
        QVERIFY(!send(&right));
        QCOMPARE(m_right->count(), 1);
    }

    // A swipe under way is the detector's without a signal; other gestures
    // are the widget's.
    void gesturesInProgress()
    {
        QSwipeGesture swipe;
        QCOMPARE(swipe.state(), Qt::NoGesture);
        QGestureEvent swipeEvent({&swipe});
        QVERIFY(!send(&swipeEvent));
        QCOMPARE(m_right->count() + m_left->count(), 0);

        // Qt delivers a gesture only to a widget that has grabbed its type. Without this the pan
        // would not reach the target, whatever the detector did.
        m_target->grabGesture(Qt::PanGesture);
        QPanGesture pan;
        QGestureEvent panEvent({&pan});
        QVERIFY(send(&panEvent));
    }
};

OB_GUI_TEST_MAIN(TestSwipeDetector)

#include "tst_swipedetector.moc"
