/*
 * Cleans up path text, resolves it against a base folder, finds the archive file a path leads
 * into, picks a free name for a copy and thins out path lists. normalizePath starts with
 * sanitizePath, and getCommonArchiveFile builds on getArchiveFileForArchivedItem and the prefix
 * test in pathContainedInDirPathStr. The functions keep no state between calls; drives, archive
 * listings and enabled formats are asked of CoreObjects and CorePreferences.
 */
#include "core/paths/coreutils.h"

#include "core/paths/filesystem.h"
#include "core/services/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QVariant>

namespace OB {

// --- Paths and path lists ---

QString CoreUtils::sanitizePath(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A lone quote both starts and ends the text, so it is handled apart and gives an empty
    // string.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.size() == 1 ? QString() : text.mid(1, text.size() - 2);
    // Runs of slashes shrink to one; a leading "//" (UNC) stays.
    qsizetype pos;
    // Searching from the end shortens a run step by step: "a///b" becomes "a//b", then "a/b". The
    // loop ends at position 0, which is what spares the leading pair.
    while ((pos = text.lastIndexOf(QStringLiteral("//"))) > 0)
        text.remove(pos, 1);
    return text;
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
    // Equal paths count as one drive even when the storage lookup below would find no valid volume
    // for them.
    if (a == b)
        return true;
    const QStorageInfo first(a.toString());
    const QStorageInfo second(b.toString());
    return first.isValid() && second.isValid() && first == second;
}

bool CoreUtils::canGoToParentFolder(const Path& path)
{
    // A path the watcher knows as a drive is a top of its own, even where the file system has a
    // folder above it.
    return path.hasParent() && !CoreObjects::drivesWatcher()->driveExists(path);
}

bool CoreUtils::pathContainedInDirPathStr(const QString& path, const QString& dir)
{
    // This compares text, not path parts: the folder needs its trailing slash, since "/a/b" is
    // also a prefix of "/a/bc".
    return path.startsWith(dir, Qt::CaseSensitive);
}

bool CoreUtils::isFollowableLink(const PathInfo& info)
{
    return info.isSymLink() && !info.path.isArchived();
}

// Tries each folder part of the text as an archive, the innermost first. For "/a/b.zip/c.txt" the
// last slash is at 8 and the dot before it at 4, so the extension is "zip" and "/a/b.zip" is
// looked up. An archive named without a slash after it is not found.
PathInfo CoreUtils::getArchiveFileForArchivedItem(const QString& text)
{
    // Stopping at slash 0 also keeps the next start position from becoming -1, which lastIndexOf
    // takes as the end of the text.
    for (qsizetype slash = text.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = text.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'), slash - 1);
        if (dot < 0)
            continue;
        const QString extension = text.mid(dot + 1, slash - dot - 1);
        if (!CorePreferences::isEnabledArchiveFormat(extension))
            continue;
        const PathInfo info = FileSystem::getPathInfoFromStr(text.left(slash));
        // A folder may be named like an archive; the search then goes on further left.
        if (info.path.isFile())
            return info;
    }
    return PathInfo();
}

// The first text sets the rule for the rest: either all lie under its archive's root, or none lies
// in an archive. A null result has two meanings, and `mixed` tells them apart.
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

// Writes the property that dirPathFromObjectProperty reads back, so both must use the same name.
// The object must not be null.
void CoreUtils::setPathToObjectProperty(QObject* object, const Path& path)
{
    object->setProperty("path", QVariant::fromValue(path));
}

Path CoreUtils::dirPathFromObjectProperty(const QObject* object)
{
    const QVariant value = object->property("path");
    if (value.metaType() == QMetaType::fromType<Path>())
        return value.value<Path>();
    // convert() changes the variant in place, so it works on a copy. A missing property gives an
    // invalid variant and ends in the null Path.
    QVariant converted = value;
    if (converted.isValid() && converted.convert(QMetaType::fromType<Path>()))
        return converted.value<Path>();
    return Path();
}

QString CoreUtils::getDriveName(const Path& path)
{
    const DrivesWatcher* watcher = CoreObjects::drivesWatcher();
    if (watcher == nullptr || path.isNull())
        return QString();
    const DriveInfo info = watcher->driveInfo(path.drive());
    return info.name.isEmpty() ? info.path.name() : info.name;
}

// Only proposes a name and creates nothing. If "a - Copy.txt" is taken beside "a.txt", the second
// round tries "a - Copy (2).txt"; the loop ends only at a free name.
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

// Resolves text to a path, with "./", "../" and relative text taken from the base. The base's
// string is joined without a separator, so it must end in a slash. An empty result means that the
// base needed for "./" or "../" is missing.
QString CoreUtils::normalizePath(QString text, const Path& base)
{
    text = sanitizePath(text);
    if (text.startsWith(QLatin1String("./"))) {
        if (base.isNull())
            return QString();
        text = base.asString() + text.mid(2);
    } else if (text.startsWith(QLatin1String("../"))) {
        // Only the first "../" is taken here; cleanPath resolves later ones. With base "/a/b/",
        // "../../x" becomes "/a/../x" and then "/x".
        const Path parent = base.parent();
        if (parent.isNull())
            return QString();
        text = parent.asString() + text.mid(3);
    } else if (text.startsWith(QLatin1String("~/"))) {
        text = QDir::homePath() + QLatin1Char('/') + text.mid(2);
    }
    if (!text.startsWith(Path::uncRoot()) && !Path::isAbsolutePath(text) && !base.isNull())
        text.prepend(base.asString());
    // cleanPath drops a trailing slash, so it is noted first and put back at the end.
    const bool trailing = text.endsWith(QLatin1Char('/'));
    text = QDir::cleanPath(text);
    // Cleaning keeps ".." that climb above the root; the system resolves them
    // to the root itself, and a ".." left in a path would name another item.
    bool climbed = false;
    while (text == QLatin1String("/..") || text.startsWith(QLatin1String("/../"))) {
        // Removing three characters leaves the next slash in front: "/../../x" becomes "/../x",
        // then "/x".
        text.remove(0, 3);
        climbed = true;
    }
    // A bare "/.." is emptied by the loop and means the root. Without the flag, empty input with
    // no base would turn into the root too.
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

// Each path is compared only with the last one kept, so a folder must come directly before its
// children. "/a/", "/a/b", "/c" shrinks to "/a/", "/c", while "/a/b" placed before "/a/" stays.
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
        // The dot must follow the base name at once: for "IMG1", "img1.png" matches and
        // "IMG10.png" does not. The size check comes first because it keeps at() within the name.
        if (entry.path.isFile() && name.size() > base.size() && name.at(base.size()) == QLatin1Char('.')
            && QStringView(name).left(base.size()).compare(base, Qt::CaseInsensitive) == 0 && name != ownName)
            result.append(entry.path);
    }
    return result;
}

// Looks only at neighbours, so equal names must stand together: a, b, b, c loses the first b. The
// first item is kept without a comparison, and lists of fewer than three items are left as they
// are.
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

QStringList CoreUtils::createNativePaths(const Paths& paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const Path& path : paths)
        result.append(path.toNativePath());
    return result;
}

}
