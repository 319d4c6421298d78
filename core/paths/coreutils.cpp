/*
 * Converts and compares times, splits file names, and builds the short texts that describe a
 * selection, a task's remaining time or an on/off state. The functions keep no state between
 * calls, so they can be called in any order. Base name and extension both rest on one search for
 * the last dot, which keeps the two consistent. For a selection, the items are first counted into
 * a content record, which is then turned into text.
 */
#include "core/paths/coreutils.h"

#include "core/services/texts.h"

#include <QKeySequence>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace OB {

// --- Times ---

QDateTime CoreUtils::timestampToDateTime(qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch <= 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
}

qint64 CoreUtils::dateTimeToTimestamp(const QDateTime& dateTime)
{
    return dateTime.toSecsSinceEpoch();
}

int CoreUtils::dateTimeCompare(const QDateTime& a, const QDateTime& b, qint64 toleranceMs)
{
    // Positive when a is the later one. Qt gives 0 if either date-time is invalid, so such a pair
    // compares as equal.
    const qint64 d = b.msecsTo(a);
    if (d > toleranceMs)
        return 1;
    if (d < -toleranceMs)
        return -1;
    return 0;
}

int CoreUtils::timestampCompare(qint64 a, qint64 b, qint64 toleranceMs)
{
    // The division drops the fraction: 2000 ms allows a difference of 2 seconds but not of 3, and
    // 1999 ms allows only 1.
    const qint64 t = toleranceMs / 1000;
    const qint64 d = a - b;
    if (d > t)
        return 1;
    if (d < -t)
        return -1;
    return 0;
}

int CoreUtils::timestampCompare(const PathInfo& a, const PathInfo& b, qint64 toleranceMs)
{
    return timestampCompare(a.timestamp, b.timestamp, a.size == b.size ? toleranceMs : 0);
}

// --- Names ---

qsizetype CoreUtils::extensionDot(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Rejects both "no dot" (-1) and a leading dot (0). "a.tar.gz" gives 5, so its extension is
    // "gz"; "a." gives 1, with base "a" and an empty extension.
    return dot > 0 ? dot : -1;
}

QString CoreUtils::baseFileName(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString CoreUtils::fileExtension(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// --- The user's date and time letters ---

QString CoreUtils::effectiveDateFormat(QString format)
{
    // In Qt's formats a small m means minutes, so the month letter must become a capital M here.
    return format.replace(QLatin1Char('Y'), QLatin1Char('y'))
        .replace(QLatin1Char('m'), QLatin1Char('M'))
        .replace(QLatin1Char('D'), QLatin1Char('d'));
}

QString CoreUtils::effectiveTimeFormat(QString format)
{
    // The reverse of the date rule: M has to become m, or Qt would print the month. This is why
    // date and time formats are converted separately.
    return format.replace(QLatin1Char('H'), QLatin1Char('h'))
        .replace(QLatin1Char('M'), QLatin1Char('m'))
        .replace(QLatin1Char('S'), QLatin1Char('s'))
        .replace(QLatin1Char('Z'), QLatin1Char('z'));
}

// --- Content of a selection ---

DirContentInfo CoreUtils::getContentInfo(const PathInfos& infos)
{
    DirContentInfo content;
    content.status = DirContentInfo::Complete;
    for (const PathInfo& info : infos) {
        if (info.isRealDir())
            ++content.dirs;
        else if (info.isRealFile())
            ++content.files;
        // Tested apart from the two kinds above, so a link is counted here whatever they answered.
        if (info.isSymLink())
            ++content.symlinks;
        content.totalSize += info.size;
        content.latestTime = std::max(content.latestTime, info.timestamp);
    }
    return content;
}

QString CoreUtils::formatDirContent(int dirs, int files, int symlinks, const QString& commonExtension)
{
    if (dirs == 0 && files == 0 && symlinks == 0)
        return QObject::tr("empty");
    QStringList parts;
    if (dirs > 0)
        parts.append(Texts::getN(Texts::IdN::Folders, dirs));
    if (files > 0) {
        QString text = Texts::getN(Texts::IdN::Files, files);
        // Both values go in with one arg call, so a '%1' inside the extension stays plain text.
        if (!commonExtension.isEmpty())
            text = QStringLiteral("%1 (*.%2)").arg(text, commonExtension);
        parts.append(text);
    }
    if (symlinks > 0)
        parts.append(Texts::getN(Texts::IdN::Symlinks, symlinks));
    return parts.join(QStringLiteral(", "));
}

QString CoreUtils::formatDirContent(const DirContentInfo& info, const PathInfos& infos)
{
    if (infos.size() == 1)
        return infos.first().path.name();
    const QString extension = info.files > 0 ? commonExtension(infos.toPaths()) : QString();
    return formatDirContent(info.dirs, info.files, info.symlinks, extension);
}

// --- Remaining time of a task ---

QString CoreUtils::getTimeRemaining(double percent, qint64 elapsedMs)
{
    // Written as a negation so that NaN is caught too, since every comparison with it is false.
    if (!(percent > 0) || !std::isfinite(percent))
        return QString();  // nothing done yet: no estimate
    // Capped so that a tiny percent cannot overflow the conversions below.
    constexpr double maxSeconds = 1e9;
    // 30000 ms for 25 percent gives 30000 / 25 * 75 / 1000 = 90 seconds. Above 100 percent the
    // value turns negative and is clamped to 0.
    const double exact = double(elapsedMs) / percent * (100.0 - percent) / 1000.0;
    qint64 s = std::llround(std::clamp(exact, 0.0, maxSeconds));

    QStringList parts;
    if (s > 64) {
        parts.append(QObject::tr("%n minute(s)", nullptr, int(s / 60)));
        parts.append(QObject::tr("%n second(s)", nullptr, int((s % 60 + 5) / 10 * 10)));
    } else {
        // Up to 10 the seconds are shown exactly; from 11 to 64 they go to the nearest 5, so 13
        // becomes 15 and 62 becomes 60.
        if (s > 10)
            s = std::lround(double(s) / 5.0) * 5;
        parts.append(QObject::tr("%n second(s)", nullptr, int(s)));
    }
    return QObject::tr("%1 remaining").arg(parts.join(QLatin1Char(' ')));
}

// --- Small helpers ---

void CoreUtils::blockAllSignals(QObject* object, bool block)
{
    // Blocking affects one object only, hence the loop over the descendants. Earlier states are
    // not kept: passing false also unblocks objects that were blocked elsewhere.
    object->blockSignals(block);
    const QList<QObject*> descendants = object->findChildren<QObject*>();
    for (QObject* child : descendants)
        child->blockSignals(block);
}

bool CoreUtils::endsWithSeparator(const QString& text)
{
    return text.endsWith(QLatin1Char('/'));
}

int CoreUtils::divideAndRoundUp(int a, int b)
{
    // 7 by 3 gives 2 + 1 = 3. Adding b - 1 before dividing could overflow for a large a; this form
    // cannot.
    return a / b + (a % b != 0 ? 1 : 0);
}

QString CoreUtils::boolToOnOff(bool on)
{
    return Texts::get(on ? Texts::Id::On : Texts::Id::Off);
}

QString CoreUtils::formatOnOffState(const QString& label, bool on)
{
    return QStringLiteral("%1: %2").arg(label, boolToOnOff(on));
}

QString CoreUtils::textWithShortcut(const QString& text, const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return text;
    return QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText));
}

}
