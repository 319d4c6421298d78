/*
 * Turns the text of a path edit into completion rows. updateCompletion resolves the home, current
 * and parent shorthands, then completes an absolute path from its folder's listing, or matches any
 * other text against drives, bookmarks, history and the active folder. Rows go through appendPath,
 * which drops repeated paths, so the order of the sources is also the ranking; the search row
 * alone is added directly. Listings may be missing at first: the folders asked for are noted, and
 * onListed repeats the last request when one of them is reported.
 */
#include "pathcompletermodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathmatcher.h"
#include "core/paths/pathutils.h"
#include "core/paths/textmatching.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"

#include <QDir>

namespace OB {

namespace {

const QString homePrefix = QStringLiteral("~/");
const QString currentPrefix = QStringLiteral("./");
const QString parentPrefix = QStringLiteral("../");

// An item is skipped only if both hold: hidden items are not being shown, and the core preferences
// do not count it as visible.
bool isHiddenSkipped(const PathInfo& info)
{
    return !Preferences::hiddenItemsShown.value() && !CorePreferences::isItemVisible(info);
}

}

PathCompleterModel::PathCompleterModel(PathCompletionScope scope, bool offerSearch, QObject* parent)
    : QAbstractListModel(parent), m_scope(scope), m_offerSearch(offerSearch), m_lister(new PathCompletionLister(this))
{
    QtUt::connect(m_lister, &PathCompletionLister::listed, this, &PathCompleterModel::onListed);
}

int PathCompleterModel::rowCount(const QModelIndex&) const
{
    return m_rows.size();
}

QVariant PathCompleterModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row()).text;
}

// Any row outside the list gives a null path, including the -1 of an invalid index, so callers may
// pass a view's current row unchecked.
Path PathCompleterModel::path(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return Path();
    return m_rows.at(row).path;
}

int PathCompleterModel::findPath(const Path& path) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).path == path)
            return i;
    }
    return -1;
}

Path PathCompleterModel::currentDir() const
{
    const Navigator* navigator = Navigator::instance();
    return navigator ? navigator->currentDir() : Path();
}

bool PathCompleterModel::isWaitingForListing() const
{
    return m_lister->isWaiting();
}

void PathCompleterModel::onListed(const QString& folderText)
{
    // The user may have typed on since the folder was asked for; a report for a folder that the
    // latest request did not use changes nothing.
    if (!m_listedFolders.contains(folderText))
        return;
    // The whole request is run again instead of adding to the old rows, which keeps ranking and
    // duplicate removal the same as if the listing had been there from the start.
    updateCompletion(m_lastText, m_lastHistoryPreferred);
    emit completionArrived();
}

void PathCompleterModel::updateCompletion(QString text, bool historyPreferred)
{
    // Kept as typed, before the shorthands are expanded, because onListed passes it in again and
    // the current folder may be another one by then.
    m_lastText = text;
    m_lastHistoryPreferred = historyPreferred;
    m_listedFolders.clear();
    m_searchOffered.clear();
    m_namePart.clear();
    text = PathUtils::sanitizePath(text);

    // The rows change only between this call and endResetModel(), as views require. The branches
    // below must therefore not return early from this function.
    beginResetModel();
    m_rows.clear();
    m_keys.clear();

    const Path current = currentDir();
    if (text == QLatin1String("~")) {
        appendPath(PathUtils::getFallbackDir(), QString());
    } else if (text == QLatin1String(".")) {
        if (!current.isNull())
            appendPath(current, QString());
    } else if (text == QLatin1String("..")) {
        if (current.hasParent())
            appendPath(current.parent(), QString());
    } else {
        // Becomes false when "./" or "../" has no folder to start from; the list then stays empty.
        bool listable = true;
        if (text.startsWith(homePrefix)) {
            // mid(1) drops only the tilde and keeps its slash: "~/docs" becomes the home path
            // followed by "/docs".
            text = QDir::homePath() + text.mid(1);
        } else if (text.startsWith(currentPrefix)) {
            listable = !current.isNull();
            text = current.asString() + text.mid(currentPrefix.size());
        } else if (text.startsWith(parentPrefix)) {
            listable = current.hasParent();
            text = current.parent().asString() + text.mid(parentPrefix.size());
        }
        if (listable) {
            // An empty text lists the recently used folders if history is preferred; otherwise it
            // goes on as an empty term, which brings up drives and bookmarks.
            if (!text.isEmpty() || !historyPreferred) {
                if (Path::isAbsolutePath(text))
                    doPathCompletion(text);
                else
                    doTermCompletion(text);
            } else {
                for (const HistoryItem& item : CoreObjects::history()->items(History::DirsUsed))
                    appendPath(item.path, QString());
            }
        }
    }
    endResetModel();
}

void PathCompleterModel::appendPath(const Path& path, QString text)
{
    const QString key = path.asString();
    // The first row for a path wins, with the label it was given there. A folder that is both a
    // bookmark and in the history keeps its bookmark label, since bookmarks are added earlier.
    if (m_keys.contains(key))
        return;
    // An empty label stands for the path itself, made displayable.
    if (text.isEmpty())
        text = FileNameCodec::displayText(path.toFormattedPath());
    m_rows.append(PathCompletion{path, text});
    m_keys.insert(key);
}

const PathCompletionLister::Listing* PathCompleterModel::listFolder(const QString& folderText)
{
    // Noted whether or not the listing is at hand, since onListed accepts only folders found here.
    // Callers treat a null result as no rows for now.
    m_listedFolders.append(folderText);
    return m_lister->listing(folderText);
}

void PathCompleterModel::doPathCompletion(const QString& text)
{
    // Splits at the last separator: with "/" as separator, "/usr/lo" lists "/usr/" and filters its
    // children by "lo".
    const int i = text.lastIndexOf(Path::separator());
    if (i < 0)
        return;
    const QString folderText = PathUtils::normalizePath(text.left(i + 1), Path());
    if (folderText.isEmpty())
        return;
    const PathCompletionLister::Listing* listing = listFolder(folderText);
    if (!listing || listing->folder.isNull())
        return;
    m_namePart = text.mid(i + 1);
    // With nothing typed after the separator the folder itself comes first, and as the popup picks
    // row 0 for an empty word, it is also the current row.
    if (m_namePart.isEmpty())
        appendPath(listing->folder, QString());
    addPathInfos(listing->children, m_namePart, true);
}

void PathCompleterModel::addPathInfos(const PathInfos& infos, const QString& name, bool allowArchives)
{
    QString pattern = name;
    // Lets the words of a name be typed with gaps between them: "my doc" is filtered as "my*doc".
    pattern.replace(QLatin1Char(' '), QLatin1Char('*'));
    addPathInfos(infos, TextMatching::quickFilterRegExp(pattern), allowArchives);
}

void PathCompleterModel::addPathInfos(const PathInfos& infos, const QRegularExpression& filter, bool allowArchives)
{
    for (const PathInfo& info : infos) {
        QString text;
        // In this scope an executable is labelled with its native path. Folders leave the label
        // empty for appendPath to fill in, and other files are skipped.
        if (m_scope == PathCompletionScope::DirsAndExecutables && info.isExecutable())
            text = FileNameCodec::displayText(info.path.toNativePath());
        else if (!info.path.isDir())
            continue;
        if (!filter.match(info.path.name()).hasMatch() || isHiddenSkipped(info))
            continue;
        appendPath(info.path, text);
    }
    // Archives are offered only where folders alone are wanted, since they can be entered like
    // one. The second loop places them after all the matching folders.
    if (m_scope != PathCompletionScope::Dirs || !allowArchives)
        return;
    for (const PathInfo& info : infos) {
        if (info.path.isDir() || !CorePreferences::isEnabledArchiveFormat(info.path))
            continue;
        if (!filter.match(info.path.name()).hasMatch() || isHiddenSkipped(info))
            continue;
        // The row holds the root inside the archive, not the archive file, so findPath matches it
        // by that root.
        appendPath(Path::archiveRoot(info.path), QString());
    }
}

void PathCompleterModel::doTermCompletion(const QString& term)
{
    // Both passes share one listing of the active folder.
    PathInfos children;
    const Path current = currentDir();
    // An empty term uses only drives and bookmarks, so no listing is asked for.
    if (!term.isEmpty() && !current.isNull()) {
        if (const PathCompletionLister::Listing* listing = listFolder(current.asString()))
            children = listing->children;
    }

    const WordStartTermMatcher wordStart(term);
    const ContainsTermMatcher contains(term);
    // The first matcher goes through all the sources before the second starts, so its hits rank
    // above the other's from any source. What both match is offered twice and dropped the second
    // time by appendPath. The casts give the braced list one element type, which the loop needs.
    for (const AbstractMatcher* matcher : {static_cast<const AbstractMatcher*>(&wordStart),
                                           static_cast<const AbstractMatcher*>(&contains)}) {
        if (Preferences::drivesBeforeBookmarks.value()) {
            addDrives(*matcher);
            addBookmarks(*matcher);
        } else {
            addBookmarks(*matcher);
            addDrives(*matcher);
        }
        if (term.isEmpty())
            continue;
        addRecentDirsUsed(*matcher);
        addChildDirs(*matcher, children);
        addRecentFiles(*matcher);
    }
    if (!term.isEmpty() && m_offerSearch) {
        // Added without appendPath, as it has no path to compare. It must stay the last row:
        // PathCompleter recognises it by its position together with a non-empty m_searchOffered.
        m_rows.append(PathCompletion{Path(), tr("Find folder \"%1\"").arg(term)});
        m_searchOffered = term;
    }
}

void PathCompleterModel::addDrives(const AbstractMatcher& matcher)
{
    for (const DriveInfo& drive : CoreObjects::drivesWatcher()->driveInfos()) {
        if (!drive.valid || !drive.ready)
            continue;
        // Only the drive's name is matched, not its path; an empty matcher lets every ready drive
        // through.
        if (!matcher.isEmpty() && !matcher.hasMatch(Path(), drive.name))
            continue;
        QStringList parts;
        parts << FileNameCodec::displayText(drive.name.isEmpty() ? drive.path.name() : drive.name);
        parts << FileSystem::getDriveTypeName(FileSystem::DriveType(drive.driveType));
        // A total of zero is left out of the label, which then goes from the drive type straight
        // to the path.
        if (drive.bytesTotal > 0)
            parts << CorePreferences::formatSize(drive.bytesTotal);
        parts << FileNameCodec::displayText(drive.path.toFormattedPath());
        appendPath(drive.path, parts.join(QLatin1String(" - ")));
    }
}

void PathCompleterModel::addBookmarks(const AbstractMatcher& matcher)
{
    for (const Bookmark& bookmark : CoreObjects::bookmarks()->items()) {
        // A bookmark is found by its name or by its path, so either one is enough to keep it.
        if (!matcher.isEmpty() && !matcher.hasMatch(Path(), bookmark.name)
            && !matcher.hasMatch(bookmark.path, QString()))
            continue;
        const QString path = FileNameCodec::displayText(bookmark.path.toFormattedPath());
        appendPath(bookmark.path, QStringLiteral("%1 - %2").arg(bookmark.name, path));
    }
}

void PathCompleterModel::addRecentDirsUsed(const AbstractMatcher& matcher)
{
    for (const HistoryItem& item : CoreObjects::history()->items(History::DirsUsed)) {
        // There is no test for an empty matcher here, unlike for drives and bookmarks, because
        // doTermCompletion skips this source for an empty term.
        if (matcher.hasMatch(item.path, QString()))
            appendPath(item.path, QString());
    }
}

void PathCompleterModel::addChildDirs(const AbstractMatcher& matcher, const PathInfos& children)
{
    for (const PathInfo& info : children) {
        if (info.path.isDir() && matcher.hasMatch(info.path, QString()))
            appendPath(info.path, QString());
    }
}

void PathCompleterModel::addRecentFiles(const AbstractMatcher& matcher)
{
    // The order of the types ranks the rows: an item in several of these lists appears once, at
    // the place of the first, so a program that was run comes before files that were merely
    // viewed.
    for (const History::Type type : {History::ProgramsRun, History::FilesOpened, History::FilesEdited,
                                     History::FilesViewed, History::ItemsUsed}) {
        for (const HistoryItem& item : CoreObjects::history()->items(type)) {
            if (matcher.hasMatch(item.path, QString()))
                appendPath(item.path, QString());
        }
    }
}

}
