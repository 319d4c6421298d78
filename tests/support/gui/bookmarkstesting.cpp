/*
 * Fills and reads the one bookmark list of CoreObjects through the list's own methods.
 */
#include "bookmarkstesting.h"

#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"

namespace OB::Test {

void replaceBookmarks(const QList<Bookmark>& bookmarks)
{
    Bookmarks* list = CoreObjects::bookmarks();
    // Fetches the items anew each round because the list shrinks; the loop relies on each removal
    // lowering the count.
    while (list->count() > 0)
        list->remove(list->items().first().path);
    for (const Bookmark& bookmark : bookmarks)
        list->addBookmark(bookmark);
}

Bookmark makeBookmark(const QString& name, const QString& folder, const QKeySequence& shortcut)
{
    return Bookmark{name, Path::fromString(folder, true), shortcut};
}

QStringList bookmarkNames()
{
    QStringList names;
    for (const Bookmark& bookmark : CoreObjects::bookmarks()->items())
        names.append(bookmark.name);
    return names;
}

}
