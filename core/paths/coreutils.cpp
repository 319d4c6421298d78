#include "core/paths/coreutils.h"

#include "core/services/texts.h"

#include <QKeySequence>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <array>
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
    const qint64 d = b.msecsTo(a);
    if (d > toleranceMs)
        return 1;
    if (d < -toleranceMs)
        return -1;
    return 0;
}

int CoreUtils::timestampCompare(qint64 a, qint64 b, qint64 toleranceMs)
{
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

QString CoreUtils::baseFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? fileName : fileName.left(dot);
}

QString CoreUtils::fileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : fileName.mid(dot + 1);
}

// --- The user's date and time letters ---

QString CoreUtils::effectiveDateFormat(QString format)
{
    return format.replace(QLatin1Char('Y'), QLatin1Char('y'))
        .replace(QLatin1Char('m'), QLatin1Char('M'))
        .replace(QLatin1Char('D'), QLatin1Char('d'));
}

QString CoreUtils::effectiveTimeFormat(QString format)
{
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
    if (!(percent > 0) || !std::isfinite(percent))
        return QString();  // nothing done yet: no estimate
    // Capped so that a tiny percent cannot overflow the conversions below.
    constexpr double maxSeconds = 1e9;
    const double exact = double(elapsedMs) / percent * (100.0 - percent) / 1000.0;
    qint64 s = std::llround(std::clamp(exact, 0.0, maxSeconds));

    QStringList parts;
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

// --- Small helpers ---

void CoreUtils::blockAllSignals(QObject* object, bool block)
{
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

// --- Matching and search expressions ---

namespace {

bool startsWord(QChar previous, QChar current)
{
    const bool previousIsWordChar = previous.isLetterOrNumber();
    if (current.isLetter()) {
        if (!previousIsWordChar || previous.isNumber())
            return true;
        if (current.isUpper() && previous.isLetter() && !previous.isUpper())
            return true;
        return false;
    }
    return current.isNumber() && !previousIsWordChar;
}

}

bool CoreUtils::wordStartMatch(const QString& text, const QString& term)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype pos = text.indexOf(term, from, Qt::CaseInsensitive);
        if (pos < 0)
            return false;
        if (pos == 0)
            return true;

        qsizetype next = pos + 1;
        // Combining marks belong to the character before them.
        QChar previous = text.at(pos - 1);
        if (previous.isMark()) {
            if (pos < 2)
                return false;
            previous = text.at(pos - 2);
        }
        QChar current = text.at(pos);
        if (current.isMark()) {
            if (pos + 1 >= text.size())
                return false;
            current = text.at(pos + 1);
            ++next;
        }
        if (startsWord(previous, current))
            return true;
        from = next;
    }
}

QRegularExpression CoreUtils::quickFilterRegExp(QString text)
{
    if (!text.endsWith(QLatin1Char('*')))
        text = QLatin1Char('*') + text + QLatin1Char('*');
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(text),
                              QRegularExpression::CaseInsensitiveOption);
}

QString CoreUtils::quickFilterToolTip(QString text)
{
    if (text.isEmpty())
        return QString();
    QString sentence;
    if (text.endsWith(QLatin1Char('*'))) {
        text.chop(1);
        sentence = QObject::tr("Quick-filter items starting with \"%1\"").arg(text);
    } else {
        sentence = QObject::tr("Quick-filter items containing \"%1\"").arg(text);
    }
    return sentence + QLatin1Char('\n') + Texts::get(Texts::Id::ClickToCancel);
}

QRegularExpression CoreUtils::createRegularExpression(const TextSearchParams& params)
{
    QString pattern = params.regularExpression ? params.text : QRegularExpression::escape(params.text);
    if (params.wholeWords)
        pattern = QStringLiteral("\\b%1\\b").arg(pattern);
    return QRegularExpression(pattern, params.caseSensitive ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
}

QString CoreUtils::escapeBrackets(QString text)
{
    return text.replace(QLatin1Char('['), QStringLiteral("\\["))
        .replace(QLatin1Char(']'), QStringLiteral("\\]"));
}

// --- Default rename pattern of a selection ---

QString CoreUtils::commonExtension(const Paths& paths)
{
    QString extension;
    bool anyFile = false;
    for (const Path& path : paths) {
        if (path.isDir())
            continue;
        if (!anyFile) {
            extension = path.fileExtension();
            anyFile = true;
        } else if (path.fileExtension() != extension) {
            return QString();
        }
    }
    return extension;
}

QString CoreUtils::commonBaseName(const Paths& paths)
{
    if (paths.isEmpty())
        return QString();
    const QString base = paths.first().baseName();
    for (const Path& path : paths) {
        if (path.baseName() != base)
            return QString();
    }
    return base;
}

QString CoreUtils::renamePattern(const Paths& paths, bool addCopySuffix)
{
    const QString any = QStringLiteral("*");
    const qsizetype dirs = std::count_if(paths.cbegin(), paths.cend(), [](const Path& p) { return p.isDir(); });
    const qsizetype files = paths.size() - dirs;

    QString base;
    QString extension;
    if (dirs > 0 && files > 0) {
        base = any;
        extension = any;
    } else {
        base = commonBaseName(paths);
        if (base.isEmpty())
            base = any;
        if (dirs == 0) {
            extension = commonExtension(paths);
            if (extension.isEmpty() && files >= 2)
                extension = any;
        }
    }
    if (addCopySuffix)
        base += QStringLiteral("-Copy");
    return extension.isEmpty() ? base : QStringLiteral("%1.%2").arg(base, extension);
}

// --- Pixmaps ---

bool CoreUtils::matchesBoundary(const QPixmap& pixmap, const QSize& box)
{
    return (pixmap.width() == box.width() && pixmap.height() <= box.height())
        || (pixmap.height() == box.height() && pixmap.width() <= box.width());
}

bool CoreUtils::atBoundaryOrBigger(const QPixmap& pixmap, const QSize& box)
{
    return pixmap.width() >= box.width() || pixmap.height() >= box.height();
}

void CoreUtils::paintCenteredPixmap(QPainter* painter, const QPixmap& pixmap, const QRect& rect)
{
    const qreal ratio = pixmap.devicePixelRatio();
    const int x = rect.left() + int(std::lround((rect.width() - pixmap.width() / ratio) * 0.5));
    const int y = rect.top() + int(std::lround((rect.height() - pixmap.height() / ratio) * 0.5));
    painter->drawPixmap(QPoint(x, y), pixmap);
}

// --- Masking of archive passwords ---

namespace {

using MaskKey = std::array<quint8, 32>;

MaskKey createKey()
{
    QRandomGenerator generator = QRandomGenerator::securelySeeded();
    MaskKey key;
    for (quint8& byte : key)
        byte = quint8(generator.generate() >> 24);
    return key;
}

QByteArray xorByteArray(const QByteArray& data)
{
    // Made on first use; the initialisation of a local static is thread-safe.
    static const MaskKey key = createKey();
    QByteArray result(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        result[i] = char(quint8(data.at(i)) ^ key[size_t(i) % key.size()]);
    return result;
}

}

QByteArray CoreUtils::obfuscatePassword(const QByteArray& password)
{
    return xorByteArray(password);
}

QByteArray CoreUtils::deobfuscatePassword(const QByteArray& masked)
{
    return xorByteArray(masked);
}

}
