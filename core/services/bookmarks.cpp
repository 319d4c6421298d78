/*
 * Keeps the bookmark list in memory, answers lookups by path or name and carries changes into the
 * settings. The constructor takes the stored list or builds the defaults; the free functions at
 * the top turn a list into a settings value and back. Editing methods keep one order: change
 * m_bookmarks, rebuild m_paths if path texts may differ, save, then emit changed(), so that a
 * receiver finds list, lookup set and store in step. m_paths is a second copy of the path texts
 * that serves contains().
 */
#include "core/services/bookmarks.h"

#include "core/services/coreservices.h"

#include <QCollator>
#include <QSettings>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace OB {

namespace {

const QString bookmarksSettingsKey = QStringLiteral("Bookmarks");
const QString nameSettingsKey = QStringLiteral("name");
const QString pathSettingsKey = QStringLiteral("path");
const QString shortcutSettingsKey = QStringLiteral("shortcut");

// By name, ignoring letter case.
class BookmarkNameOrder
{
public:
    BookmarkNameOrder() { m_collator.setCaseSensitivity(Qt::CaseInsensitive); }
    // A strict "less than", as sorting needs: "Docs" and "docs" compare as equal, so neither goes
    // first and a stable sort leaves them in the order they had.
    bool operator()(const Bookmark& a, const Bookmark& b) const { return m_collator.compare(a.name, b.name) < 0; }

private:
    QCollator m_collator;
};

// Accepts whatever the store holds: a value that is not a list gives an empty list, and an entry
// without one of the keys gives a bookmark with that field empty. No entry is skipped, so
// positions match the stored order.
QList<Bookmark> bookmarksFromStored(const QVariant& value)
{
    QList<Bookmark> bookmarks;
    const QVariantList list = value.toList();
    for (const QVariant& element : list) {
        const QVariantMap map = element.toMap();
        Bookmark bookmark;
        bookmark.name = map.value(nameSettingsKey).toString();
        bookmark.path = Path::fromString(map.value(pathSettingsKey).toString(), true);
        bookmark.shortcut = QKeySequence(map.value(shortcutSettingsKey).toString(), QKeySequence::NativeText);
        bookmarks.append(bookmark);
    }
    return bookmarks;
}

QVariant bookmarksToStored(const QList<Bookmark>& bookmarks)
{
    QVariantList list;
    list.reserve(bookmarks.size());
    for (const Bookmark& bookmark : bookmarks) {
        QVariantMap map;
        map.insert(nameSettingsKey, bookmark.name);
        map.insert(pathSettingsKey, bookmark.path.toString());
        // Kept as a key sequence, not as text; the toString() in bookmarksFromStored() relies on
        // QVariant to convert it.
        map.insert(shortcutSettingsKey, QVariant::fromValue(bookmark.shortcut));
        list.append(map);
    }
    return list;
}

// As stored: a path resolved into an archive is the same bookmark.
bool sameBookmark(const Bookmark& a, const Bookmark& b)
{
    return a.name == b.name && a.path.toString() == b.path.toString() && a.shortcut == b.shortcut;
}

}

Bookmarks::Bookmarks(QObject* parent)
    : QObject(parent)
{
    QSettings* settings = CoreServices::settings();
    // The presence of the key decides, not the length of the list: a user who removed every
    // bookmark has an empty list stored and keeps it instead of getting the defaults back.
    m_bookmarks.setStored(settings->contains(bookmarksSettingsKey)
                              ? bookmarksFromStored(settings->value(bookmarksSettingsKey))
                              : defaultBookmarks());
    updatePaths();
}

bool Bookmarks::contains(const Path& path) const
{
    // Looks in the set instead of walking the list, so the answer is right only if updatePaths()
    // ran after the last change of a path.
    return m_paths.contains(path.toString());
}

int Bookmarks::findIndexByPath(const Path& path) const
{
    const QString text = path.toString();
    for (int i = 0; i < count(); ++i) {
        if (items().at(i).path.toString() == text)
            return i;
    }
    return -1;
}

int Bookmarks::findIndexByName(const QString& name, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < count(); ++i) {
        if (items().at(i).name.compare(name, cs) == 0)
            return i;
    }
    return -1;
}

Bookmark Bookmarks::findByPath(const Path& path) const
{
    const int index = findIndexByPath(path);
    // A default Bookmark stands for "not found"; the index methods say it more clearly with -1.
    return index < 0 ? Bookmark() : items().at(index);
}

Bookmark Bookmarks::findByName(const QString& name, Qt::CaseSensitivity cs) const
{
    const int index = findIndexByName(name, cs);
    return index < 0 ? Bookmark() : items().at(index);
}

void Bookmarks::addBookmark(const Bookmark& bookmark)
{
    m_bookmarks.append(bookmark);
    updatePaths();
    save();
    emit changed();
}

void Bookmarks::setBookmark(int index, const Bookmark& bookmark)
{
    m_bookmarks.replace(index, bookmark);
    updatePaths();
    save();
    emit changed();
}

void Bookmarks::remove(const Path& path)
{
    const int index = findIndexByPath(path);
    if (index < 0 || index >= count())
        return;
    m_bookmarks.removeAt(index);
    updatePaths();
    save();
    emit changed();
}

void Bookmarks::move(int from, int to)
{
    // Moving to the same place is no change, so nothing is saved or signalled. A real move leaves
    // m_paths alone, since a set of texts does not depend on the order.
    if (from == to)
        return;
    m_bookmarks.move(from, to);
    save();
    emit changed();
}

void Bookmarks::sortByName()
{
    doSortByName();
    save();
    emit changed();
}

void Bookmarks::refresh()
{
    // In place: a resolved path is the same bookmark for the store.
    for (Bookmark& bookmark : m_bookmarks.items()) {
        if (bookmark.path.isNull())
            continue;
        // Without a resolver the path stands for itself, and the test below then finds no
        // difference to take over.
        const Path resolved = m_resolvePath ? m_resolvePath(bookmark.path) : bookmark.path;
        // Bookmarks are folders: a file found under the name is no replacement.
        // The parser tidies typed text (it drops line breaks, for one), so a
        // result under another text is another folder.
        if (!resolved.isNull() && resolved.isDir() && resolved != bookmark.path
            && resolved.toString() == bookmark.path.toString())
            bookmark.path = resolved;
    }
    updatePaths();
    emit changed();
}

void Bookmarks::setPathResolver(std::function<Path(const Path&)> resolver)
{
    m_resolvePath = std::move(resolver);
}

void Bookmarks::reset()
{
    m_bookmarks.assign(defaultBookmarks());
    updatePaths();
    save();
    emit changed();
}

void Bookmarks::save()
{
    // Saving merges into the list stored at that moment, so the store needs ways to write, read,
    // compare and default a list, not just the value.
    m_bookmarks.store(bookmarksSettingsKey, {&bookmarksToStored, &bookmarksFromStored, &sameBookmark,
                                             &Bookmarks::defaultBookmarks});
}

void Bookmarks::updatePaths()
{
    // Rebuilt from scratch rather than adjusted: two bookmarks may share a path, and removing one
    // must not take the text away while the other remains.
    m_paths.clear();
    for (const Bookmark& bookmark : items())
        m_paths.insert(bookmark.path.toString());
}

void Bookmarks::doSortByName()
{
    m_bookmarks.stableSort(BookmarkNameOrder());
}

QList<Bookmark> Bookmarks::defaultBookmarks()
{
    // Home has a translated name of its own; the entries with an empty name are called after their
    // folder by standardLocation().
    QList<Bookmark> bookmarks = {
        standardLocation(tr("Home"), QStandardPaths::HomeLocation, QStringLiteral("Alt+H")),
        standardLocation(QString(), QStandardPaths::DocumentsLocation, QString()),
        standardLocation(QString(), QStandardPaths::DownloadLocation, QString()),
        standardLocation(QString(), QStandardPaths::PicturesLocation, QString()),
        standardLocation(QString(), QStandardPaths::MoviesLocation, QString()),
        standardLocation(QString(), QStandardPaths::MusicLocation, QString()),
    };
    std::stable_sort(bookmarks.begin(), bookmarks.end(), BookmarkNameOrder());
    return bookmarks;
}

Bookmark Bookmarks::standardLocation(const QString& name, QStandardPaths::StandardLocation location,
                                     const QString& shortcut)
{
    Bookmark bookmark;
    bookmark.path = Path::fromString(QStandardPaths::writableLocation(location), true);
    bookmark.name = name.isEmpty() ? bookmark.path.name() : name;
    bookmark.shortcut = QKeySequence(shortcut, QKeySequence::NativeText);
    return bookmark;
}

}
