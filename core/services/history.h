#pragma once

#include "core/paths/path.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>

#include <array>

namespace OB {

// One use of an item: the item and when it was last used (local time).
struct HistoryItem
{
    Path path;
    QDateTime time;
};

// The items the user worked with, one most-recent-first list per kind of use.
// The lists are read from the configuration folder when the object is made
// and written there when it goes away. Any thread may add, read and clear.
class History : public QObject
{
    Q_OBJECT

public:
    enum Type : int {
        DirsUsed = 0,
        ProgramsRun = 1,
        FilesOpened = 2,
        FilesEdited = 3,
        FilesViewed = 4,
        ItemsUsed = 5, // never recorded, read or written
        DirsVisited = 6,
    };
    static constexpr int typeCount = 7;

    explicit History(QObject* parent = nullptr);
    ~History() override;

    QList<HistoryItem> items(Type type) const;
    // Puts the path first in its list, once, and cuts the list to the
    // preferred maximum. Archived paths are not recorded.
    void addPath(const Path& path, Type type);
    void addPaths(const Paths& paths, Type type);
    void addUsedDir(const Path& path);
    void addUsedDirs(const Paths& paths);
    // In memory and in the list's file at once; the other files are
    // rewritten at shutdown.
    void clear(Type type);
    void clear();

    // The file of a kind of use, in the configuration folder.
    static QString filePath(Type type);

private:
    void loadItems(int type);
    void saveItems(int type) const;

    std::array<QList<HistoryItem>, typeCount> m_lists;
    mutable QMutex m_mutex;
};

}
