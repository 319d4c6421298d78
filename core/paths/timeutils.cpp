/*
 * Converts, compares and formats times without keeping state. The comparisons return 1, -1 or 0,
 * and a difference exactly as large as the tolerance counts as equal.
 */
#include "core/paths/timeutils.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace OB {

QDateTime TimeUtils::timestampToDateTime(qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch <= 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
}

qint64 TimeUtils::dateTimeToTimestamp(const QDateTime& dateTime)
{
    return dateTime.toSecsSinceEpoch();
}

int TimeUtils::dateTimeCompare(const QDateTime& a, const QDateTime& b, qint64 toleranceMs)
{
    // Positive when a is later. An invalid date-time on either side makes msecsTo return 0, so the
    // two count as equal.
    const qint64 d = b.msecsTo(a);
    if (d > toleranceMs)
        return 1;
    if (d < -toleranceMs)
        return -1;
    return 0;
}

int TimeUtils::timestampCompare(qint64 a, qint64 b, qint64 toleranceMs)
{
    // Integer division drops the rest: 1999 ms allows a difference of 1 second, 999 ms none.
    const qint64 t = toleranceMs / 1000;
    const qint64 d = a - b;
    if (d > t)
        return 1;
    if (d < -t)
        return -1;
    return 0;
}

int TimeUtils::timestampCompare(const PathInfo& a, const PathInfo& b, qint64 toleranceMs)
{
    return timestampCompare(a.timestamp, b.timestamp, a.size == b.size ? toleranceMs : 0);
}

QString TimeUtils::effectiveDateFormat(QString format)
{
    // In Qt formats "M" is the month and "m" the minute, so the month letter is raised here and
    // the minute letter lowered in effectiveTimeFormat; the two cannot be swapped.
    return format.replace(QLatin1Char('Y'), QLatin1Char('y'))
        .replace(QLatin1Char('m'), QLatin1Char('M'))
        .replace(QLatin1Char('D'), QLatin1Char('d'));
}

QString TimeUtils::effectiveTimeFormat(QString format)
{
    return format.replace(QLatin1Char('H'), QLatin1Char('h'))
        .replace(QLatin1Char('M'), QLatin1Char('m'))
        .replace(QLatin1Char('S'), QLatin1Char('s'))
        .replace(QLatin1Char('Z'), QLatin1Char('z'));
}

QString TimeUtils::getTimeRemaining(double percent, qint64 elapsedMs)
{
    // Written as a negation so that NaN is caught as well.
    if (!(percent > 0) || !std::isfinite(percent))
        return QString();  // nothing done yet: no estimate
    // Capped so that a tiny percent cannot overflow the conversions below.
    constexpr double maxSeconds = 1e9;
    // Assumes a steady pace: 25 percent after 30000 ms gives 30000 / 25 * 75 / 1000 = 90 seconds.
    // A percent above 100 turns negative and is clamped to 0.
    const double exact = double(elapsedMs) / percent * (100.0 - percent) / 1000.0;
    qint64 s = std::llround(std::clamp(exact, 0.0, maxSeconds));

    QStringList parts;
    // Above 64 seconds the seconds part is rounded to tens: 87 becomes 1 minute 30 seconds. From
    // 11 to 64 it is rounded to fives, so 13 becomes 15; up to 10 it is exact.
    if (s > 64) {
        parts.append(QObject::tr("%n minute(s)", nullptr, int(s / 60)));
        parts.append(QObject::tr("%n second(s)", nullptr, int((s % 60 + 5) / 10 * 10)));
    } else {
        if (s > 10)
            s = std::lround(double(s) / 5.0) * 5;
        parts.append(QObject::tr("%n second(s)", nullptr, int(s)));
    }
    return QObject::tr("%1 remaining").arg(parts.join(QLatin1Char(' ')));
}

}
