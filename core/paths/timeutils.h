#pragma once

#include "core/paths/pathinfo.h"

#include <QDateTime>
#include <QString>

namespace OB {

// Times of items and tasks.
class TimeUtils
{
public:
    TimeUtils() = delete;

    // An invalid date-time for 0 or less (no time known), else local time.
    static QDateTime timestampToDateTime(qint64 secondsSinceEpoch);
    static qint64 dateTimeToTimestamp(const QDateTime& dateTime);
    // 1 when a is later than b by more than the tolerance, -1 when earlier by
    // more than it, else 0.
    static int dateTimeCompare(const QDateTime& a, const QDateTime& b, qint64 toleranceMs);
    // Whole seconds: a tolerance under 1000 ms counts as none.
    static int timestampCompare(qint64 a, qint64 b, qint64 toleranceMs);
    // Modification times; the tolerance applies only to items of equal size.
    static int timestampCompare(const PathInfo& a, const PathInfo& b, qint64 toleranceMs);

    // The program's own letters (year, month and day in either case;
    // hours, minutes, seconds and milliseconds in either case) in the
    // toolkit's date-time format letters.
    static QString effectiveDateFormat(QString format);
    static QString effectiveTimeFormat(QString format);

    // The remaining time of a task from the percent done (above 0) and the
    // time taken so far; rounded coarser the longer it is, so that the text
    // does not flicker.
    static QString getTimeRemaining(double percent, qint64 elapsedMs);
};

}
