#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace OB {

// Paths and path lists: typed text, well-known folders, archives in path
// text and lists of selected items.
class PathUtils
{
public:
    PathUtils() = delete;

    // Whether an extension (without the dot) names an archive the program
    // browses; the caller's preferences decide.
    using ArchiveFormatCheck = std::function<bool(const QString& extension)>;

    // The parent shared by every item, or the null path when the list is empty
    // or any two parents differ (parents are compared, not ancestors).
    template <class List>
    static Path findCommonParentDir(const List& items);

    // Typed or pasted path text: trimmed, carriage returns dropped, line feeds
    // made blanks, one pair of enclosing double quotes removed, runs of '/'
    // made one (a leading "//" stays).
    static QString sanitizePath(QString text);
    // Typed or pasted text as a clean absolute path text ("./", "../" and
    // relative text taken from base, "~/" from the home folder), or empty text.
    static QString normalizePath(QString text, const Path& base);
    static QString configDir();
    // The XDG data home: $XDG_DATA_HOME when absolute, else the home folder's
    // ".local/share"; empty when no home folder is known. A relative value is
    // ignored, as the XDG rules ask: nothing may land below whatever the
    // working folder happens to be.
    static QString dataHome();
    // The XDG state home, the same way: $XDG_STATE_HOME, else the home
    // folder's ".local/state". What a run keeps there outlives a reboot.
    static QString stateHome();
    static Path getFallbackDir();
    static Paths getDefaultSearchDirs();
    static bool isSameDrive(const Path& a, const Path& b);
    static bool pathContainedInDirPathStr(const QString& path, const QString& dir);
    static bool isFollowableLink(const PathInfo& info);
    // The archive file that the text of an archived item passes through: the
    // longest leading part that names an existing file of an archive format.
    static PathInfo getArchiveFileForArchivedItem(const QString& text, const ArchiveFormatCheck& isArchiveFormat);
    // The archive shared by all texts; null and `mixed` set when some lie in
    // an archive and others not, or in different ones.
    static Path getCommonArchiveFile(const QStringList& texts, bool& mixed, const ArchiveFormatCheck& isArchiveFormat);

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
    static QStringList createNativePaths(const Paths& paths);

private:
    static const Path& pathOf(const Path& p) { return p; }
    static const Path& pathOf(const PathInfo& info) { return info.path; }
};

template <class List>
Path PathUtils::findCommonParentDir(const List& items)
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
