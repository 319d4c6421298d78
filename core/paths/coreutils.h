#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

class QCollator;
class QKeySequence;
class QObject;

namespace OB {

// Stateless helpers of the core.
class CoreUtils
{
public:
    CoreUtils() = delete;

    // The parent shared by every item, or the null path when the list is empty
    // or any two parents differ (parents are compared, not ancestors).
    template <class List>
    static Path findCommonParentDir(const List& items);

    // --- Unicode (names are kept as the file system gives them) ---

    static QString normalizedUnicode(const QString& text) { return text; }
    static QString denormalizedUnicode(const QString& text) { return text; }

    // --- Times ---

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

    // --- Names ---

    // A leading dot starts no extension: ".bashrc" is all base name.
    static QString baseFileName(const QString& fileName);
    static QString fileExtension(const QString& fileName);
    // Where a file name's extension starts: the index of its last '.', or -1
    // when there is none; the one rule of base name and extension everywhere.
    static qsizetype extensionDot(QStringView name);

    // --- The user's date and time letters ---

    // The program's own letters (year, month and day in either case;
    // hours, minutes, seconds and milliseconds in either case) in the
    // toolkit's date-time format letters.
    static QString effectiveDateFormat(QString format);
    static QString effectiveTimeFormat(QString format);

    // --- Content of a selection ---

    // Counts of a flat list of items, complete.
    static DirContentInfo getContentInfo(const PathInfos& infos);
    // "2 folder(s), 5 file(s) (*.txt), 1 symlink(s)", or "empty".
    static QString formatDirContent(int dirs, int files, int symlinks, const QString& commonExtension);
    // The name of a single item, else the counted form.
    static QString formatDirContent(const DirContentInfo& info, const PathInfos& infos);

    // --- Remaining time of a task ---

    // From the percent done (above 0) and the time taken so far; rounded
    // coarser the longer it is, so that the text does not flicker.
    static QString getTimeRemaining(double percent, qint64 elapsedMs);

    // --- Small helpers ---

    // Of the object and of all its descendants.
    static void blockAllSignals(QObject* object, bool block);
    static bool endsWithSeparator(const QString& text);
    static QByteArray systemLineSeparator() { return QByteArrayLiteral("\n"); }
    // For a not negative and b positive.
    static int divideAndRoundUp(int a, int b);
    static QString boolToOnOff(bool on);
    static QString formatOnOffState(const QString& label, bool on);
    static QString textWithShortcut(const QString& text, const QKeySequence& shortcut);

    // --- Matching and search expressions ---

    struct TextSearchParams
    {
        QString text;
        bool caseSensitive = false;
        bool wholeWords = false;
        bool regularExpression = false;
    };

    // Whether the term occurs, ignoring case, where a word starts: after a
    // character that is neither letter nor number, at a change from digits
    // to letters, or at a lower-to-upper change inside a word ("bar" in
    // "foo_bar" and "fooBar", not in "foobar").
    static bool wordStartMatch(const QString& text, const QString& term);
    // Names containing the text, or beginning with it when it ends with '*';
    // wildcards, ignoring case.
    static QRegularExpression quickFilterRegExp(QString text);
    static QString quickFilterToolTip(QString text);
    static QRegularExpression createRegularExpression(const TextSearchParams& params);
    static QString escapeBrackets(QString text);

    // --- Default rename pattern of a selection ---

    // The extension shared by all files (folders do not count), else empty.
    static QString commonExtension(const Paths& paths);
    // The base name shared by all items, else empty.
    static QString commonBaseName(const Paths& paths);
    // "photo.jpg", "*.txt", "a.*", "*.*" or "*", with "-Copy" after the base
    // when asked for.
    static QString renamePattern(const Paths& paths, bool addCopySuffix);

    // --- Masking of archive passwords ---

    // Passwords never stay in memory in plain form: they are XOR-ed with a
    // random key drawn once per process, so the masked form means nothing
    // outside this process. Either function undoes the other; both are
    // thread-safe.
    static QByteArray obfuscatePassword(const QByteArray& password);
    static QByteArray deobfuscatePassword(const QByteArray& masked);

    // --- Progress and change reports ---

    // Tasks, the task broadcast and the workers send at most one report per
    // this many milliseconds.
    static constexpr int reportDelayMilliseconds() { return 67; }

    // --- Name comparison and sorting ---

    // Base and extension as compareNames splits them, by extensionDot(),
    // the extension with its dot; folders have none.
    static void splitName(QStringView name, bool isFile, QStringView& base, QStringView& ext);
    // Collator order of two names, base names first, then extensions (a file's
    // extension starts at its last '.', so '.bashrc' is all extension).
    static int compareNames(QStringView name1, bool isFile1, QStringView name2, bool isFile2,
                            const QCollator& collator);
    static int compareNames(const Path& a, const Path& b, const QCollator& collator);

    // In-place, unstable sorts. The locale-aware ones take the numeric mode from
    // the natural-sorting preference unless it is given.
    static void sortByPath(Paths& paths);
    static void sortByPath(PathInfos& infos);
    static void sortByName(PathInfos& infos);
    static void sortByPath(Paths& paths, bool numericMode);
    static void sortByPath(PathInfos& infos, bool numericMode);
    static void sortByName(PathInfos& infos, bool numericMode);
    static void sortByPathQuick(Paths& paths);
    static void sortByPathQuick(PathInfos& infos);
    static void sortByNameQuick(PathInfos& infos);

    // --- Path, process and archive-name utilities ---

    // Who reads a command line into which preEvaluateCommand puts a path.
    enum class CommandReader {
        Shell,            // a POSIX shell (sh -c, bash -c, a terminal)
        CommandSplitting, // the toolkit's command splitting, without a shell
    };

    // Typed or pasted path text: trimmed, carriage returns dropped, line feeds
    // made blanks, one pair of enclosing double quotes removed, runs of '/'
    // made one (a leading "//" stays).
    static QString sanitizePath(QString text);
    // The command with the item's native path for every "$1", so that no name
    // can add to the command. For a shell the path is set as the first
    // positional parameter in a line before the command, and each "$1"
    // becomes a quoted expansion of it that fits its place: bare, inside
    // double quotes or inside single quotes, the path is one word of data.
    // For the toolkit's command splitting the line is split first and the
    // path put into the word that holds "$1", so that it stays within that
    // one word; the line is then written again from its words. A null text
    // when the name holds bytes that are not UTF-8, which the toolkit's
    // process arguments would change. Without an item, "$1" is dropped.
    static QString preEvaluateCommand(QString command, const Path& item,
                                      CommandReader reader = CommandReader::Shell);
    // One word of a POSIX shell's command line: bare when every character is
    // harmless, otherwise in single quotes, each ' written as '\''. For text
    // without bytes that are not UTF-8.
    static QString shellWord(const QString& text);
    // One word of a command line for QProcess::splitCommand: in double quotes
    // when it holds white space or a double quote, each double quote written
    // as three.
    static QString splitCommandWord(const QString& text);
    static QString configDir();
    static Path getFallbackDir();
    static Paths getDefaultSearchDirs();
    static bool isSameDrive(const Path& a, const Path& b);
    static bool canGoToParentFolder(const Path& path);
    static bool pathContainedInDirPathStr(const QString& path, const QString& dir);
    static bool isFollowableLink(const PathInfo& info);
    static PathInfo getArchiveFileForArchivedItem(const QString& text);
    static Path getCommonArchiveFile(const QStringList& texts, bool& mixed);
    // Owner and group names shared by all items; both cleared when they differ
    // or an item cannot be read. An id without a name shows as its number.
    static void commonOwnerAndGroup(const PathInfos& infos, QString& owner, QString& group);
    static void setPathToObjectProperty(QObject* object, const Path& path);
    static Path dirPathFromObjectProperty(const QObject* object);
    static QByteArray readProcessStdOut(const QString& program, const QStringList& arguments);
    static bool commandExists(const QString& name);
    static QString findExistingCommand(const QStringList& names);
    // The maker's web service: its home page (HTTPS, no path) and the host of
    // program files. Each is empty in a build that has no such service.
    static QUrl homePageUrl();
    static QString organizationDomain();
    // There is a service to ask, send to and send the user to: its home page
    // is set (a packaged build sets the host of program files with it).
    static bool hasWebService();
    // Certificates of authorities trusted besides the system's for the
    // service; empty but in test builds.
    static QString serviceCaCertificatesFile();
    // The issue tracker and the support address; each may be empty, and the
    // mail link is then empty too.
    static QUrl reportIssuesUrl();
    static QString supportEmail();
    static QString emailHtmlElement();
    static QString connectionErrorReport(QString message, const QString& detail);
    // The long permission text shared by all items, else empty.
    static QString commonAttributes(const PathInfos& infos);

    // --- Path-list utilities ---

    // The name of the watched drive that holds the path, or its root's name.
    static QString getDriveName(const Path& path);
    // A free path next to the item for its copy: "name - Copy.ext", then
    // "name - Copy (2).ext" and so on; inside an archive its listing decides.
    static Path getClonedPath(const Path& path);
    // Typed or pasted text as a clean absolute path text ("./", "../" and
    // relative text taken from base, "~/" from the home folder), or empty text.
    static QString normalizePath(QString text, const Path& base);
    static Paths filterArchivedPaths(const Paths& paths, const Path& archiveFile);
    // Drops the paths below an earlier remaining one; the list must be sorted
    // so that folders directly precede their content.
    static void removeChildPaths(Paths& paths);
    // The other files of the item's folder named as its base name, '.' and
    // anything (letter case ignored).
    static Paths findSiblingFiles(const Path& path);
    // Of each run of equal names after the first entry (the folder itself),
    // keeps the last one; true when any was dropped.
    static bool filterOffDuplicateNames(PathInfos& infos);
    // A name that can stand for an item in a folder: not empty, not "." or
    // "..", without '/' or NUL.
    static bool isValidNewName(const QString& name);
    // Empty text for a valid name, otherwise the message to show.
    static QString validateName(const QString& name, bool isPattern, bool allowColon);
    static QStringList createNativePaths(const Paths& paths);
    // The new names of the items, in order, made with a name mask or a rename
    // expression. When the pattern does not parse or gives an invalid name for
    // any item, the result is empty and error (when given) holds the message.
    static QStringList renameItemsSimple(const Paths& paths, const QString& pattern, QString* error = nullptr);
    static QStringList renameItems(const Paths& paths, const QString& expression, QString* error = nullptr);

private:
    static const Path& pathOf(const Path& p) { return p; }
    static const Path& pathOf(const PathInfo& info) { return info.path; }
};

template <class List>
Path CoreUtils::findCommonParentDir(const List& items)
{
    if (items.isEmpty())
        return Path();
    const Path parent = pathOf(items.first()).parent();
    for (const auto& item : items) {
        if (pathOf(item).parent() != parent)
            return Path();
    }
    return parent;
}

}
