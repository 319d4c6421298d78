#include "core/paths/coreutils.h"

#include "core/paths/collationkeys.h"
#include "core/paths/comparers.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/renameutils.h"
#include "core/services/texts.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QVariant>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <vector>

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


// --- Path, process and archive-name utilities ---

namespace {

constexpr int processTimeoutMs = 30000;

// One bash word: bare when every character is harmless, otherwise in single
// quotes, each ' written as '\''. A name with bytes that are not UTF-8 is
// written in $'...' with those bytes as \xHH, so that the text stays exact
// on its way through the toolkit's process arguments.
QString shellWord(const QString& text)
{
    static const QString safe = QStringLiteral("/._-+,:@%=");
    bool plain = !text.isEmpty();
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !safe.contains(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    if (!FileNameCodec::hasRawBytes(text)) {
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    QString quoted = QStringLiteral("$'");
    const QByteArray bytes = FileNameCodec::encode(text);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b == '\\' || b == '\'')
            quoted += QLatin1String("\\") + QLatin1Char(c);
        else if (b >= 0x20 && b < 0x7f)
            quoted += QLatin1Char(c);
        else
            quoted += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return quoted + QLatin1Char('\'');
}

// The command text with each "$1" turned into an expansion of the first
// positional parameter that fits where it stands, so that the value is data
// however the command quotes it: quoted when bare, as it is inside double
// quotes, and with the single quotes closed around it inside single quotes.
// The value itself never enters the text.
QString withPositionalParameter(const QString& command)
{
    enum class Context { Bare, Double, Single, AnsiC };
    struct Frame
    {
        Context context;
        QChar closer; // of a command substitution; null otherwise
    };
    std::vector<Frame> frames{{Context::Bare, QChar()}};
    QString out;
    out.reserve(command.size() + 16);
    const qsizetype n = command.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = command.at(i);
        const QChar next = i + 1 < n ? command.at(i + 1) : QChar();
        const Context context = frames.back().context;
        if (c == QLatin1Char('$') && next == QLatin1Char('1')) {
            switch (context) {
            case Context::Bare:
                out += QStringLiteral("\"${1}\"");
                break;
            case Context::Double:
                out += QStringLiteral("${1}");
                break;
            case Context::Single:
                out += QStringLiteral("'\"${1}\"'");
                break;
            case Context::AnsiC:
                out += QStringLiteral("'\"${1}\"$'");
                break;
            }
            ++i;
            continue;
        }
        out += c;
        switch (context) {
        case Context::Single:
            if (c == QLatin1Char('\''))
                frames.pop_back();
            break;
        case Context::AnsiC:
            if (c == QLatin1Char('\\') && !next.isNull()) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                frames.pop_back();
            }
            break;
        case Context::Bare:
        case Context::Double:
            if (c == QLatin1Char('\\') && !next.isNull()) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('$') && next == QLatin1Char('(')) {
                out += next;
                ++i;
                frames.push_back({Context::Bare, QLatin1Char(')')});
            } else if (c == QLatin1Char('`') && frames.back().closer != QLatin1Char('`')) {
                frames.push_back({Context::Bare, QLatin1Char('`')});
            } else if (!frames.back().closer.isNull() && c == frames.back().closer && context == Context::Bare) {
                frames.pop_back();
            } else if (context == Context::Double && c == QLatin1Char('"')) {
                frames.pop_back();
            } else if (context == Context::Bare && c == QLatin1Char('"')) {
                frames.push_back({Context::Double, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('$') && next == QLatin1Char('\'')) {
                out += next;
                ++i;
                frames.push_back({Context::AnsiC, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('\'')) {
                frames.push_back({Context::Single, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('#')
                       && (i == 0 || QStringView(u" \t\n;&|(").contains(command.at(i - 1)))) {
                // A comment: its quotes open nothing.
                while (i + 1 < n && command.at(i + 1) != QLatin1Char('\n'))
                    out += command.at(++i);
            }
            break;
        }
        // Unbalanced text ends a frame too many; the outermost one stays.
        if (frames.empty())
            frames.push_back({Context::Bare, QChar()});
    }
    return out;
}

// The name of a user or group id through the reentrant lookups (this runs on
// worker threads); an id without an entry shows as its number.
template <class Entry, class Id, class Lookup>
QString idName(Id id, Lookup lookup, int bufferSizeName, char* Entry::*nameField)
{
    const long hint = ::sysconf(bufferSizeName);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : size_t(16384));
    Entry entry;
    Entry* result = nullptr;
    int rc;
    while ((rc = lookup(id, &entry, buffer.data(), buffer.size(), &result)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || result == nullptr)
        return QString::number(id);
    return QString::fromUtf8(result->*nameField);
}

QString userName(uid_t uid)
{
    return idName<struct passwd>(uid, ::getpwuid_r, _SC_GETPW_R_SIZE_MAX, &passwd::pw_name);
}

QString groupName(gid_t gid)
{
    return idName<struct group>(gid, ::getgrgid_r, _SC_GETGR_R_SIZE_MAX, &group::gr_name);
}

}

QString CoreUtils::sanitizePath(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.size() == 1 ? QString() : text.mid(1, text.size() - 2);
    // Runs of slashes shrink to one; a leading "//" (UNC) stays.
    qsizetype pos;
    while ((pos = text.lastIndexOf(QStringLiteral("//"))) > 0)
        text.remove(pos, 1);
    return text;
}

QString CoreUtils::splitCommandWord(const QString& text)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('"')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CoreUtils::preEvaluateCommand(QString command, const Path& item, CommandReader reader)
{
    const QString placeholder = QStringLiteral("$1");
    if (!command.contains(placeholder))
        return command;
    if (item.isNull())
        return command.replace(placeholder, QString());
    const QString path = item.toNativePath();
    if (reader == CommandReader::Shell) {
        // The path becomes the shell's first positional parameter, set in a
        // line of its own that nothing of the command can reach into.
        return QStringLiteral("set -- ") + shellWord(path) + QLatin1Char('\n') + withPositionalParameter(command);
    }
    // The toolkit's process arguments cannot carry such bytes unchanged.
    if (FileNameCodec::hasRawBytes(path))
        return QString();
    return command.replace(placeholder, splitCommandWord(path));
}

QString CoreUtils::configDir()
{
    return QStringLiteral("%1/%2").arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                       QCoreApplication::applicationName());
}

Path CoreUtils::getFallbackDir()
{
    return Path::fromString(QDir::homePath(), true);
}

Paths CoreUtils::getDefaultSearchDirs()
{
    return Paths{Path::root()};
}

bool CoreUtils::isSameDrive(const Path& a, const Path& b)
{
    if (a == b)
        return true;
    const QStorageInfo first(a.toString());
    const QStorageInfo second(b.toString());
    return first.isValid() && second.isValid() && first == second;
}

bool CoreUtils::canGoToParentFolder(const Path& path)
{
    return path.hasParent() && !CoreObjects::drivesWatcher()->driveExists(path);
}

bool CoreUtils::pathContainedInDirPathStr(const QString& path, const QString& dir)
{
    return path.startsWith(dir, Qt::CaseSensitive);
}

bool CoreUtils::isFollowableLink(const PathInfo& info)
{
    return info.isSymLink() && !info.path.isArchived();
}

PathInfo CoreUtils::getArchiveFileForArchivedItem(const QString& text)
{
    for (qsizetype slash = text.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = text.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'), slash - 1);
        if (dot < 0)
            continue;
        const QString extension = text.mid(dot + 1, slash - dot - 1);
        if (!CorePreferences::isEnabledArchiveFormat(extension))
            continue;
        const PathInfo info = FileSystem::getPathInfoFromStr(text.left(slash));
        if (info.path.isFile())
            return info;
    }
    return PathInfo();
}

Path CoreUtils::getCommonArchiveFile(const QStringList& texts, bool& mixed)
{
    mixed = false;
    if (texts.isEmpty())
        return Path();
    const Path archive = getArchiveFileForArchivedItem(texts.first()).path;
    if (!archive.isNull()) {
        const QString root = Path::archiveRoot(archive).asString();
        for (const QString& text : texts) {
            if (!pathContainedInDirPathStr(text, root)) {
                mixed = true;
                return Path();
            }
        }
    } else {
        for (const QString& text : texts) {
            if (!getArchiveFileForArchivedItem(text).isNull()) {
                mixed = true;
                return Path();
            }
        }
    }
    return archive;
}

void CoreUtils::commonOwnerAndGroup(const PathInfos& infos, QString& owner, QString& group)
{
    bool first = true;
    for (const PathInfo& info : infos) {
        struct stat st;
        if (::lstat(FileNameCodec::encode(info.path.toString()).constData(), &st) != 0) {
            owner.clear();
            group.clear();
            return;
        }
        const QString user = userName(st.st_uid);
        const QString grp = groupName(st.st_gid);
        if (first) {
            owner = user;
            group = grp;
            first = false;
        } else if (user != owner || grp != group) {
            owner.clear();
            group.clear();
            return;
        }
    }
}

void CoreUtils::setPathToObjectProperty(QObject* object, const Path& path)
{
    object->setProperty("path", QVariant::fromValue(path));
}

Path CoreUtils::dirPathFromObjectProperty(const QObject* object)
{
    const QVariant value = object->property("path");
    if (value.metaType() == QMetaType::fromType<Path>())
        return value.value<Path>();
    QVariant converted = value;
    if (converted.isValid() && converted.convert(QMetaType::fromType<Path>()))
        return converted.value<Path>();
    return Path();
}

QByteArray CoreUtils::readProcessStdOut(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(processTimeoutMs))
        return QByteArray();
    // Nothing is written to it; a program that reads its input sees the end at once.
    process.closeWriteChannel();
    // Output of a program that hangs or fails is not trusted.
    if (!process.waitForFinished(processTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

bool CoreUtils::commandExists(const QString& name)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("which"), {name});
    return process.waitForFinished(processTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString CoreUtils::findExistingCommand(const QStringList& names)
{
    for (const QString& name : names) {
        if (commandExists(name))
            return name;
    }
    return QString();
}

QUrl CoreUtils::homePageUrl()
{
    return QUrl(QStringLiteral(OB_HOME_PAGE_URL));
}

QUrl CoreUtils::reportIssuesUrl()
{
    return QUrl(QStringLiteral(OB_REPORT_ISSUES_URL));
}

QString CoreUtils::emailHtmlElement()
{
    const QString address = QStringLiteral(OB_SUPPORT_EMAIL).toHtmlEscaped();
    return QStringLiteral("<a class=\"text-reset\" href=\"mailto:%1\">%1</a>").arg(address);
}

QString CoreUtils::connectionErrorReport(QString message, const QString& detail)
{
    if (detail.isEmpty())
        return message;
    const QString advice =
        QCoreApplication::translate("QObject",
                                    "Check your internet connection and try again. If your internet connection "
                                    "works correctly and you still keep getting this error, report it to %1.")
            .arg(emailHtmlElement());
    // The detail comes from outside (a server or the network layer): shown as text, never as markup.
    return message
        + QStringLiteral("<br><br>%1: %2<br><br>%3")
              .arg(QCoreApplication::translate("QObject", "Error"), detail.toHtmlEscaped(), advice);
}

QString CoreUtils::commonAttributes(const PathInfos& infos)
{
    if (infos.isEmpty())
        return QString();
    const QString first = CorePreferences::formatAttributesLong(infos.first());
    for (const PathInfo& info : infos) {
        if (CorePreferences::formatAttributesLong(info) != first)
            return QString();
    }
    return first;
}

}

namespace OB {

// --- Name comparison and sorting ---

namespace {

// Base and extension as compareNames splits them: a file's extension starts at
// its last '.', a leading dot included; folders have no extension.
void splitName(QStringView name, bool isFile, QStringView& base, QStringView& ext)
{
    const qsizetype dot = isFile ? name.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot < 0) {
        base = name;
        ext = QStringView();
    } else {
        base = name.left(dot);
        ext = name.mid(dot);
    }
}

// A slice of a node's name without a copy; the node outlives the sort.
QString rawText(QStringView view)
{
    return QString::fromRawData(view.data(), view.size());
}

const Path& pathOfItem(const Path& path) { return path; }
const Path& pathOfItem(const PathInfo& info) { return info.path; }

template <class List>
void applyOrder(List& list, const std::vector<qsizetype>& order)
{
    List sorted;
    sorted.reserve(list.size());
    for (const qsizetype i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

// Locale-aware sort by path with the collation keys of every component computed once.
template <class List>
void sortByPathKeyed(List& list, bool numericMode)
{
    if (list.size() < 2)
        return;
    const LocaleAwarePathComparer comparer(numericMode);
    CollationKeys keys(comparer.collator());
    QHash<const Path::PathData*, int> nodeIds;

    struct Entry
    {
        qsizetype index;
        qsizetype offset; // into ids
        int count;        // components
        int lastBase;     // the last component as compareNames splits it
        int lastExt;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(list.size()));
    std::vector<int> ids;
    std::vector<const Path::PathData*> chain;

    keys.reserve(list.size() * 2);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Path& path = pathOfItem(list.at(i));
        chain.clear();
        for (const Path::PathData* n = path.node(); n; n = n->parent.node())
            chain.push_back(n);
        Entry e{i, qsizetype(ids.size()), int(chain.size()), keys.emptyId(), keys.emptyId()};
        QStringView base;
        QStringView ext;
        if (path.isFile())
            splitName(chain.front()->name, true, base, ext);
        // A file's name with an extension is only ever compared split.
        const auto wholeEnd = ext.isEmpty() ? chain.rend() : chain.rend() - 1;
        for (auto it = chain.rbegin(); it != wholeEnd; ++it) {
            auto found = nodeIds.constFind(*it);
            if (found == nodeIds.constEnd())
                found = nodeIds.insert(*it, keys.add((*it)->name));
            ids.push_back(found.value());
        }
        if (!ext.isEmpty()) {
            ids.push_back(-1);
            e.lastBase = keys.add(rawText(base));
            e.lastExt = keys.addShared(rawText(ext));
        } else if (e.count > 0) {
            e.lastBase = ids.back();
        }
        entries.push_back(e);
    }

    const auto less = [&](const Entry& a, const Entry& b) {
        const int m = std::min(a.count, b.count);
        if (m == 0)
            return a.count < b.count;
        const int* ia = ids.data() + a.offset;
        const int* ib = ids.data() + b.offset;
        for (int i = 0; i + 1 < m; ++i) {
            if (ia[i] == ib[i])
                continue;
            const int c = keys.compare(ia[i], ib[i]);
            if (c != 0)
                return c < 0;
        }
        const int last = m - 1;
        const bool aLast = last == a.count - 1;
        const bool bLast = last == b.count - 1;
        const int c1 = keys.compare(aLast ? a.lastBase : ia[last], bLast ? b.lastBase : ib[last]);
        if (c1 != 0)
            return c1 < 0;
        const int c2 = keys.compare(aLast ? a.lastExt : keys.emptyId(), bLast ? b.lastExt : keys.emptyId());
        if (c2 != 0)
            return c2 < 0;
        return a.count < b.count;
    };
    std::sort(entries.begin(), entries.end(), less);

    std::vector<qsizetype> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.index);
    applyOrder(list, order);
}

// Code-unit sort by the paths' texts, made once per path instead of twice per comparison.
template <class List>
void sortByTextQuick(List& list)
{
    if (list.size() < 2)
        return;
    std::vector<std::pair<QString, qsizetype>> texts;
    texts.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        texts.emplace_back(pathOfItem(list.at(i)).asString(), i);
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    std::vector<qsizetype> order;
    order.reserve(texts.size());
    for (const auto& t : texts)
        order.push_back(t.second);
    applyOrder(list, order);
}

}

int CoreUtils::compareNames(QStringView name1, bool isFile1, QStringView name2, bool isFile2,
                            const QCollator& collator)
{
    QStringView base1;
    QStringView ext1;
    QStringView base2;
    QStringView ext2;
    splitName(name1, isFile1, base1, ext1);
    splitName(name2, isFile2, base2, ext2);
    const int c = collator.compare(base1, base2);
    if (c != 0)
        return c;
    return collator.compare(ext1, ext2);
}

int CoreUtils::compareNames(const Path& a, const Path& b, const QCollator& collator)
{
    const Path::PathData* na = a.node();
    const Path::PathData* nb = b.node();
    return compareNames(na ? QStringView(na->name) : QStringView(), a.isFile(),
                        nb ? QStringView(nb->name) : QStringView(), b.isFile(), collator);
}

// Read at every call, so a changed preference applies to the next sort.
void CoreUtils::sortByPath(Paths& paths)
{
    sortByPath(paths, CorePreferences::naturalNumericSorting.value());
}

void CoreUtils::sortByPath(PathInfos& infos)
{
    sortByPath(infos, CorePreferences::naturalNumericSorting.value());
}

void CoreUtils::sortByName(PathInfos& infos)
{
    sortByName(infos, CorePreferences::naturalNumericSorting.value());
}

void CoreUtils::sortByPath(Paths& paths, bool numericMode)
{
    sortByPathKeyed(paths, numericMode);
}

void CoreUtils::sortByPath(PathInfos& infos, bool numericMode)
{
    sortByPathKeyed(infos, numericMode);
}

void CoreUtils::sortByName(PathInfos& infos, bool numericMode)
{
    if (infos.size() < 2)
        return;
    const LocaleAwareNameComparer comparer(numericMode);
    CollationKeys keys(comparer.collator());

    struct Entry
    {
        qsizetype index;
        int depth;
        bool isDir;
        int base;
        int ext;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(infos.size()));
    keys.reserve(infos.size());
    for (qsizetype i = 0; i < infos.size(); ++i) {
        const Path& path = infos.at(i).path;
        const Path::PathData* n = path.node();
        QStringView base;
        QStringView ext;
        splitName(n ? QStringView(n->name) : QStringView(), path.isFile(), base, ext);
        const bool whole = n && base.size() == n->name.size();
        entries.push_back(Entry{i, path.depth(), path.isDir(), whole ? keys.add(n->name) : keys.add(rawText(base)),
                                ext.isEmpty() ? keys.emptyId() : keys.addShared(rawText(ext))});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.isDir != b.isDir)
            return a.isDir;
        const int c = keys.compare(a.base, b.base);
        if (c != 0)
            return c < 0;
        return keys.compare(a.ext, b.ext) < 0;
    });

    std::vector<qsizetype> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.index);
    applyOrder(infos, order);
}

void CoreUtils::sortByPathQuick(Paths& paths)
{
    sortByTextQuick(paths);
}

void CoreUtils::sortByPathQuick(PathInfos& infos)
{
    sortByTextQuick(infos);
}

void CoreUtils::sortByNameQuick(PathInfos& infos)
{
    const QuickNameComparer comparer;
    std::sort(infos.begin(), infos.end(),
              [&](const PathInfo& a, const PathInfo& b) { return comparer(a.path, b.path); });
}

// --- Path-list utilities ---

namespace {

QString invalidNewNameMessage(const QString& name, const Path& item)
{
    return QCoreApplication::translate("QObject", "The pattern gives the invalid name \"%1\" for \"%2\".")
        .arg(name, item.name());
}

}

QString CoreUtils::getDriveName(const Path& path)
{
    const DrivesWatcher* watcher = CoreObjects::drivesWatcher();
    if (watcher == nullptr || path.isNull())
        return QString();
    const DriveInfo info = watcher->driveInfo(path.drive());
    return info.name.isEmpty() ? info.path.name() : info.name;
}

Path CoreUtils::getClonedPath(const Path& path)
{
    if (path.isNull() || !path.hasParent())
        return Path();
    const QString base = path.baseName();
    const QString ext = path.fileExtension();
    const bool isDir = path.isDir();
    const Path parent = path.parent();
    // Inside an archive the listing tells what is taken; a name is taken by a
    // file or a folder alike, as on disk.
    CachedArchive listing;
    const bool inArchive = parent.isArchived();
    if (inArchive)
        listing = CoreObjects::archiveManager()->getOrLoadArchive(path.archiveFile(), nullptr);
    const auto isFree = [&](const Path& candidate) {
        if (!inArchive)
            return !FileSystem::exists(candidate.toString());
        return listing.getPathInfo(candidate.parent().childFile(candidate.name())).isNull()
            && listing.getPathInfo(candidate.parent().childDir(candidate.name())).isNull();
    };

    for (qint64 n = 1;; ++n) {
        QString name = base;
        name += n == 1 ? QStringLiteral(" - Copy") : QStringLiteral(" - Copy (%1)").arg(n);
        if (!ext.isEmpty())
            name += QLatin1Char('.') + ext;
        const Path candidate = parent.child(name, isDir);
        if (isFree(candidate))
            return candidate;
    }
}

QString CoreUtils::normalizePath(QString text, const Path& base)
{
    text = sanitizePath(text);
    if (text.startsWith(QLatin1String("./"))) {
        if (base.isNull())
            return QString();
        text = base.asString() + text.mid(2);
    } else if (text.startsWith(QLatin1String("../"))) {
        const Path parent = base.parent();
        if (parent.isNull())
            return QString();
        text = parent.asString() + text.mid(3);
    } else if (text.startsWith(QLatin1String("~/"))) {
        text = QDir::homePath() + QLatin1Char('/') + text.mid(2);
    }
    if (!text.startsWith(Path::uncRoot()) && !Path::isAbsolutePath(text) && !base.isNull())
        text.prepend(base.asString());
    const bool trailing = text.endsWith(QLatin1Char('/'));
    text = QDir::cleanPath(text);
    // Cleaning keeps ".." that climb above the root; the system resolves them
    // to the root itself, and a ".." left in a path would name another item.
    bool climbed = false;
    while (text == QLatin1String("/..") || text.startsWith(QLatin1String("/../"))) {
        text.remove(0, 3);
        climbed = true;
    }
    if (climbed && text.isEmpty())
        text = QStringLiteral("/");
    if (trailing && !text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    return text;
}

Paths CoreUtils::filterArchivedPaths(const Paths& paths, const Path& archiveFile)
{
    Paths result;
    for (const Path& path : paths) {
        if (path.archiveFile() == archiveFile)
            result.append(path);
    }
    return result;
}

void CoreUtils::removeChildPaths(Paths& paths)
{
    if (paths.isEmpty())
        return;
    Paths kept;
    kept.reserve(paths.size());
    kept.append(paths.first());
    for (qsizetype i = 1; i < paths.size(); ++i) {
        if (!paths.at(i).isChildOf(kept.last()))
            kept.append(paths.at(i));
    }
    paths = std::move(kept);
}

Paths CoreUtils::findSiblingFiles(const Path& path)
{
    Paths result;
    if (path.isNull() || path.isArchived() || !path.hasParent())
        return result;
    const Path parent = path.parent();
    const QString base = path.baseName();
    const QString ownName = path.name();
    // The base name is matched as text: wildcard characters in it are just
    // characters, so "IMG*.jpg" does not pick up every "IMG..." file.
    const PathInfos entries = FileSystem::getChildPathKinds(parent);
    for (const PathInfo& entry : entries) {
        const QString name = entry.path.name();
        if (entry.path.isFile() && name.size() > base.size() && name.at(base.size()) == QLatin1Char('.')
            && QStringView(name).left(base.size()).compare(base, Qt::CaseInsensitive) == 0 && name != ownName)
            result.append(entry.path);
    }
    return result;
}

bool CoreUtils::filterOffDuplicateNames(PathInfos& infos)
{
    if (infos.size() < 3)
        return false;
    PathInfos kept;
    kept.reserve(infos.size());
    kept.append(infos.first());
    bool dropped = false;
    for (qsizetype i = 1; i < infos.size(); ++i) {
        // The last item of a run stays, also at the end of the list.
        if (i + 1 < infos.size() && infos.at(i).path.name() == infos.at(i + 1).path.name()) {
            dropped = true;
            continue;
        }
        kept.append(infos.at(i));
    }
    if (dropped)
        infos = std::move(kept);
    return dropped;
}

bool CoreUtils::isValidNewName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString CoreUtils::validateName(const QString& name, bool isPattern, bool allowColon)
{
    if (isPattern && !RenameUtils::validateRenamePattern(name))
        return QCoreApplication::translate("QObject", "Invalid name pattern.");
    // These name no item of their own: an empty name is the folder itself, and
    // "." and ".." are the folder and its parent.
    if (name.isEmpty())
        return QCoreApplication::translate("QObject", "Name is empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QCoreApplication::translate("QObject", "\"%1\" is not a valid name.").arg(name);
    QString invalid = QStringLiteral("\"<>|/?");
    if (!allowColon)
        invalid += QLatin1Char(':');
    if (!isPattern)
        invalid += QLatin1Char('*');
    for (const QChar c : std::as_const(invalid)) {
        if (name.contains(c))
            return QCoreApplication::translate("QObject", "Name contains invalid character \"%1\".").arg(c);
    }
    if (name.contains(QChar(0)))
        return QCoreApplication::translate("QObject", "Name contains a null character.");
    return QString();
}

QStringList CoreUtils::createNativePaths(const Paths& paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const Path& path : paths)
        result.append(path.toNativePath());
    return result;
}

QStringList CoreUtils::renameItemsSimple(const Paths& paths, const QString& pattern, QString* error)
{
    QStringList names;
    names.reserve(paths.size());
    for (const Path& path : paths) {
        const QString name = RenameUtils::applyRenamePattern(path.name(), pattern);
        if (!isValidNewName(name)) {
            if (error)
                *error = invalidNewNameMessage(name, path);
            return {};
        }
        names.append(name);
    }
    if (error)
        error->clear();
    return names;
}

QStringList CoreUtils::renameItems(const Paths& paths, const QString& expression, QString* error)
{
    RenameTerm term;
    int pos = 0;
    const RenameParseResult parsed = term.parse(expression, pos);
    if (!parsed.isOk()) {
        // Renaming every item to the text before the error would be a surprise.
        if (error)
            *error = RenameUtils::parseErrorMessage(parsed);
        return {};
    }
    QStringList names;
    names.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = term.eval(paths.at(i), int(i));
        if (term.evalFailed()) {
            if (error)
                *error = QCoreApplication::translate("QObject", "The counter for \"%1\" does not fit in a number.")
                             .arg(paths.at(i).name());
            return {};
        }
        if (!isValidNewName(name)) {
            if (error)
                *error = invalidNewNameMessage(name, paths.at(i));
            return {};
        }
        names.append(name);
    }
    if (error)
        error->clear();
    return names;
}

}
