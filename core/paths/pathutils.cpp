/*
 * Cleans typed path text, locates per-user folders, finds archives inside path text and thins out
 * path lists. The functions keep no state between calls, but some ask the environment or the file
 * system, so their answers can change. normalizePath() starts with sanitizePath(), and
 * getCommonArchiveFile() rests on getArchiveFileForArchivedItem(). Two of the list filters compare
 * neighbours only and therefore depend on the order of their input.
 */
#include "core/paths/pathutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>

#include <pwd.h>
#include <unistd.h>

namespace OB {

QString PathUtils::sanitizePath(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A lone quote both starts and ends the text; it is handled apart because mid() would get a
    // length of -1, which means the whole rest.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.size() == 1 ? QString() : text.mid(1, text.size() - 2);
    // Runs of slashes shrink to one; a leading "//" (UNC) stays.
    qsizetype pos;
    // "a///b" becomes "a//b" and then "a/b". The test against 0 ends the loop both at a leading
    // pair and when none is found (-1).
    while ((pos = text.lastIndexOf(QStringLiteral("//"))) > 0)
        text.remove(pos, 1);
    return text;
}

QString PathUtils::configDir()
{
    // One arg() call fills both places at once, so a "%2" within the folder's own name is not
    // taken for a placeholder.
    return QStringLiteral("%1/%2").arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                       QCoreApplication::applicationName());
}

namespace {

// An XDG base folder: the variable when absolute, else the part below the home folder.
QString xdgHome(const char* variable, const QByteArray& belowHome)
{
    const QByteArray xdg = qgetenv(variable);
    if (xdg.startsWith('/'))
        return FileNameCodec::decode(xdg);
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        // The user database is asked only when HOME is unset or relative. Its record lies in
        // storage that later lookups may overwrite, so the folder is copied at once.
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArray();
    }
    return home.startsWith('/') ? FileNameCodec::decode(home + belowHome) : QString();
}

}

QString PathUtils::dataHome()
{
    return xdgHome("XDG_DATA_HOME", "/.local/share");
}

QString PathUtils::stateHome()
{
    return xdgHome("XDG_STATE_HOME", "/.local/state");
}

Path PathUtils::getFallbackDir()
{
    return Path::fromString(QDir::homePath(), true);
}

Paths PathUtils::getDefaultSearchDirs()
{
    return Paths{Path::root()};
}

bool PathUtils::isSameDrive(const Path& a, const Path& b)
{
    // Equal paths count as one drive without asking the system, even if nothing exists there.
    if (a == b)
        return true;
    const QStorageInfo first(a.toString());
    const QStorageInfo second(b.toString());
    return first.isValid() && second.isValid() && first == second;
}

bool PathUtils::pathContainedInDirPathStr(const QString& path, const QString& dir)
{
    // This compares plain text, so dir must end in '/': otherwise "/a/bc" would count as lying in
    // "/a/b".
    return path.startsWith(dir, Qt::CaseSensitive);
}

bool PathUtils::isFollowableLink(const PathInfo& info)
{
    return info.isSymLink() && !info.path.isArchived();
}

PathInfo PathUtils::getArchiveFileForArchivedItem(const QString& text, const ArchiveFormatCheck& isArchiveFormat)
{
    // Slashes are tried from the right, so the longest leading part wins. The leading slash is
    // never tried, which also keeps slash - 1 from reaching -1, a value lastIndexOf() reads as the
    // last character.
    for (qsizetype slash = text.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = text.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'), slash - 1);
        if (dot < 0)
            continue;
        // For "/d/a.zip/x/y" the slash at 10 gives "zip/x", which is no format; the slash at 8
        // gives "zip", and "/d/a.zip" is looked up.
        const QString extension = text.mid(dot + 1, slash - dot - 1);
        if (!isArchiveFormat(extension))
            continue;
        const PathInfo info = FileSystem::getPathInfoFromStr(text.left(slash));
        // A folder that is merely named like an archive is passed over, and the search goes on
        // further out.
        if (info.path.isFile())
            return info;
    }
    return PathInfo();
}

Path PathUtils::getCommonArchiveFile(const QStringList& texts, bool& mixed, const ArchiveFormatCheck& isArchiveFormat)
{
    mixed = false;
    if (texts.isEmpty())
        return Path();
    const Path archive = getArchiveFileForArchivedItem(texts.first(), isArchiveFormat).path;
    if (!archive.isNull()) {
        // The first text sets the archive for all. The root's text ends in a separator, so an item
        // of "/d/a.zip2" does not pass for one of "/d/a.zip".
        const QString root = Path::archiveRoot(archive).asString();
        for (const QString& text : texts) {
            if (!pathContainedInDirPathStr(text, root)) {
                mixed = true;
                return Path();
            }
        }
    } else {
        // The first text lies in no archive, so a single text that does makes the list mixed. A
        // null result with mixed unset means that no text is archived.
        for (const QString& text : texts) {
            if (!getArchiveFileForArchivedItem(text, isArchiveFormat).isNull()) {
                mixed = true;
                return Path();
            }
        }
    }
    return archive;
}

// Prefixes are resolved first, then remaining relative text is put below base, and only then is
// the whole cleaned, so that ".." parts can also climb out of base. Text that needs a missing base
// or parent folder gives an empty result.
QString PathUtils::normalizePath(QString text, const Path& base)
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
    // cleanPath() drops a trailing slash, so it is remembered here and put back at the end.
    const bool trailing = text.endsWith(QLatin1Char('/'));
    text = QDir::cleanPath(text);
    // Cleaning keeps ".." that climb above the root; the system resolves them
    // to the root itself, and a ".." left in a path would name another item.
    bool climbed = false;
    // "/../../etc" turns into "/../etc" and then "/etc"; a bare "/.." loses all its characters and
    // is restored to "/" below.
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

Paths PathUtils::filterArchivedPaths(const Paths& paths, const Path& archiveFile)
{
    Paths result;
    for (const Path& path : paths) {
        if (path.archiveFile() == archiveFile)
            result.append(path);
    }
    return result;
}

void PathUtils::removeChildPaths(Paths& paths)
{
    if (paths.isEmpty())
        return;
    Paths kept;
    kept.reserve(paths.size());
    kept.append(paths.first());
    for (qsizetype i = 1; i < paths.size(); ++i) {
        // Comparing with the last kept path is enough when folders directly precede their content:
        // "/a", "/a/b", "/c" leaves "/a" and "/c". In the order "/a", "/c", "/a/b" all three would
        // stay.
        if (!paths.at(i).isChildOf(kept.last()))
            kept.append(paths.at(i));
    }
    paths = std::move(kept);
}

Paths PathUtils::findSiblingFiles(const Path& path)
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
        // For the base name "IMG", "img.raw" matches and "IMG2.raw" does not, as a '.' must follow
        // directly. The size test comes first because at() needs a valid index. The item itself is
        // excluded by its exact name, so one differing only in letter case still counts.
        if (entry.path.isFile() && name.size() > base.size() && name.at(base.size()) == QLatin1Char('.')
            && QStringView(name).left(base.size()).compare(base, Qt::CaseInsensitive) == 0 && name != ownName)
            result.append(entry.path);
    }
    return result;
}

// Only adjacent equal names are seen, so the entries must be grouped by name. Names "dir", "a",
// "a", "b" become "dir", "a", "b", with the second "a" kept.
bool PathUtils::filterOffDuplicateNames(PathInfos& infos)
{
    // A duplicate takes two entries after the first one, so shorter lists cannot hold any.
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
    // Without a drop the caller's list is left untouched.
    if (dropped)
        infos = std::move(kept);
    return dropped;
}

QStringList PathUtils::createNativePaths(const Paths& paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const Path& path : paths)
        result.append(path.toNativePath());
    return result;
}

}
