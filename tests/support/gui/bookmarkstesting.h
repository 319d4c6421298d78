#pragma once

#include "core/services/bookmark.h"

#include <QList>
#include <QStringList>

namespace OB::Test {

// The bookmark list becomes exactly these, in this order.
void replaceBookmarks(const QList<Bookmark>& bookmarks);
Bookmark makeBookmark(const QString& name, const QString& folder, const QKeySequence& shortcut = QKeySequence());
// The names in list order.
QStringList bookmarkNames();

}
