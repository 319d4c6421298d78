#pragma once

#include "core/services/bookmark.h"
#include "core/services/sharedlist.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStandardPaths>

#include <functional>

namespace OB {

// The user's bookmarked folders in the user's order, stored whole under
// "Bookmarks". Without a stored list the defaults are built afresh at every
// start from the standard folders, and nothing is stored until the user
// changes something. Every change emits changed() and, except refreshing, is
// saved at once. Nothing here validates names, paths or shortcuts, and
// indexes are the caller's to keep valid. GUI thread only.
//
// Another instance on the same account keeps the same stored list: saving
// puts this instance's additions, removals, edits and moves into the list
// stored now (SharedList), where a bookmark is the same while its name, path
// and shortcut are. The other's bookmarks show here from the next start.
class Bookmarks : public QObject
{
    Q_OBJECT

public:
    explicit Bookmarks(QObject* parent = nullptr);

    int count() const { return int(m_bookmarks.items().size()); }
    const QList<Bookmark>& items() const { return m_bookmarks.items(); }
    // Paths compare by their text without the trailing '/', letter case
    // counting; the first of several equal bookmarks is the one found.
    bool contains(const Path& path) const;
    int findIndexByPath(const Path& path) const;
    int findIndexByName(const QString& name, Qt::CaseSensitivity cs) const;
    Bookmark findByPath(const Path& path) const;
    Bookmark findByName(const QString& name, Qt::CaseSensitivity cs) const;

    // Appended at the end: the editors rely on the new one being the last.
    void addBookmark(const Bookmark& bookmark);
    void setBookmark(int index, const Bookmark& bookmark);
    // Only the first bookmark of the path; nothing happens when there is none.
    void remove(const Path& path);
    void move(int from, int to);
    void sortByName();
    // Each path resolved again from its text, so that a folder inside an
    // archive becomes a path into the archive. Not saved: the resolved paths
    // reach the store with the next change. May run the archiver, without
    // asking for passwords.
    void refresh();
    // How refresh() resolves a path from its text; set by the core object
    // set, whose path parser looks into archives. Without one refresh()
    // changes no path.
    void setPathResolver(std::function<Path(const Path&)> resolver);
    // The default bookmarks, sorted by name, in place of the list.
    void reset();

signals:
    void changed();

private:
    void save();
    void updatePaths();
    void doSortByName();
    // Sorted by name.
    static QList<Bookmark> defaultBookmarks();
    static Bookmark standardLocation(const QString& name, QStandardPaths::StandardLocation location,
                                     const QString& shortcut);

    SharedList<Bookmark> m_bookmarks;
    QSet<QString> m_paths;
    std::function<Path(const Path&)> m_resolvePath;
};

}
