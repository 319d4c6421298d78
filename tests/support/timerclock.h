#pragma once

class QObject;

namespace OB::Test {

// Lets long timers elapse without waiting: delivers the timer events that the
// given time would have brought to an object and every object below it
// (QTimer and QBasicTimer alike, registered with the event dispatcher).
// Timers of objects outside the tree, such as QTimer::singleShot, are not seen.
class TimerClock
{
public:
    TimerClock() = delete;

    // Each timer whose interval is at most `ms` fires ms / interval times, as
    // long as it stays registered. Returns the number of events delivered.
    static int advance(QObject* root, int ms);
};

}
