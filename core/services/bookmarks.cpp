#include "core/services/bookmarks.h"

#include "core/services/coreservices.h"

#include <QCollator>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace OB {

namespace {

const QString bookmarksSettingsKey = QStringLiteral("Bookmarks");
const QString nameSettingsKey = QStringLiteral("name");
const QString pathSettingsKey = QStringLiteral("path");
const QString shortcutSettingsKey = QStringLiteral("shortcut");

}

Bookmarks::Bookmarks(QObject* parent)
    : QObject(parent)
{
    if (CoreServices::settings()->contains(bookmarksSettingsKey)) {
        load();
    } else {
        addDefaultBookmarks();
        doSortByName();
    }
    updatePaths();
}

bool Bookmarks::contains(const Path& path) const
{
    return m_paths.contains(path.toString());
}

int Bookmarks::findIndexByPath(const Path& path) const
{
    const QString text = path.toString();
    for (int i = 0; i < count(); ++i) {
        if (m_bookmarks.at(i).path.toString() == text)
            return i;
    }
    return -1;
}

int Bookmarks::findIndexByName(const QString& name, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_bookmarks.at(i).name.compare(name, cs) == 0)
            return i;
    }
    return -1;
}

Bookmark Bookmarks::findByPath(const Path& path) const
{
    const int index = findIndexByPath(path);
    return index < 0 ? Bookmark() : m_bookmarks.at(index);
}

Bookmark Bookmarks::findByName(const QString& name, Qt::CaseSensitivity cs) const
{
    const int index = findIndexByName(name, cs);
    return index < 0 ? Bookmark() : m_bookmarks.at(index);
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
    m_bookmarks[index] = bookmark;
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
    for (Bookmark& bookmark : m_bookmarks) {
        if (bookmark.path.isNull())
            continue;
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
    m_bookmarks.clear();
    addDefaultBookmarks();
    doSortByName();
    updatePaths();
    save();
    emit changed();
}

void Bookmarks::load()
{
    const QVariantList list = CoreServices::settings()->value(bookmarksSettingsKey).toList();
    for (const QVariant& element : list) {
        const QVariantMap map = element.toMap();
        Bookmark bookmark;
        bookmark.name = map.value(nameSettingsKey).toString();
        bookmark.path = Path::fromString(map.value(pathSettingsKey).toString(), true);
        bookmark.shortcut = QKeySequence(map.value(shortcutSettingsKey).toString(), QKeySequence::NativeText);
        m_bookmarks.append(bookmark);
    }
}

void Bookmarks::save()
{
    QVariantList list;
    list.reserve(m_bookmarks.size());
    for (const Bookmark& bookmark : std::as_const(m_bookmarks)) {
        QVariantMap map;
        map.insert(nameSettingsKey, bookmark.name);
        map.insert(pathSettingsKey, bookmark.path.toString());
        map.insert(shortcutSettingsKey, QVariant::fromValue(bookmark.shortcut));
        list.append(map);
    }
    CoreServices::settings()->setValue(bookmarksSettingsKey, list);
}

void Bookmarks::updatePaths()
{
    m_paths.clear();
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        m_paths.insert(bookmark.path.toString());
}

void Bookmarks::doSortByName()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(), [&](const Bookmark& a, const Bookmark& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

void Bookmarks::addDefaultBookmarks()
{
    addStandardLocation(tr("Home"), QStandardPaths::HomeLocation, QStringLiteral("Alt+H"));
    addStandardLocation(QString(), QStandardPaths::DocumentsLocation, QString());
    addStandardLocation(QString(), QStandardPaths::DownloadLocation, QString());
    addStandardLocation(QString(), QStandardPaths::PicturesLocation, QString());
    addStandardLocation(QString(), QStandardPaths::MoviesLocation, QString());
    addStandardLocation(QString(), QStandardPaths::MusicLocation, QString());
}

void Bookmarks::addStandardLocation(const QString& name, QStandardPaths::StandardLocation location,
                                    const QString& shortcut)
{
    Bookmark bookmark;
    bookmark.path = Path::fromString(QStandardPaths::writableLocation(location), true);
    bookmark.name = name.isEmpty() ? bookmark.path.name() : name;
    bookmark.shortcut = QKeySequence(shortcut, QKeySequence::NativeText);
    m_bookmarks.append(bookmark);
}

}
