#pragma once

#include "core/paths/path.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <array>
#include <functional>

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
//
// Another instance on the same account keeps the same files. Writing a list
// puts the uses of this instance into the list stored now, newest first (for
// an item used on both sides, its latest use), and leaves out what this
// instance only read and the other removed. A clear is recorded with its
// time (in the file "history-cleared"), so that the uses another instance
// made before it do not come back when that instance ends.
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

    // When an item is used; the local time now by default.
    using Clock = std::function<QDateTime()>;

    explicit History(QObject* parent = nullptr, Clock clock = {});
    ~History() override;

    QList<HistoryItem> items(Type type) const;
    // Puts the path first in its list, once, and cuts the list to the
    // preferred maximum. Archived paths are not recorded.
    void addPath(const Path& path, Type type);
    void addPaths(const Paths& paths, Type type);
    void addUsedDir(const Path& path);
    void addUsedDirs(const Paths& paths);
    // In memory and in the list's file at once (as soon as another instance
    // lets go of the lock of the shared lists), with the time of the clear;
    // the other files are rewritten at shutdown.
    void clear(Type type);
    void clear();

    // The file of a kind of use, in the configuration folder.
    static QString filePath(Type type);

private:
    void clearTypes(const QList<int>& types);
    void loadItems(int type, const QHash<QString, QDateTime>& clearTimes);
    void saveItems(int type, const QHash<QString, QDateTime>& clearTimes) const;

    std::array<QList<HistoryItem>, typeCount> m_lists;
    // Each list as its file held it when this instance read or wrote it: the
    // items of it that are still here are no uses of this instance.
    std::array<QList<HistoryItem>, typeCount> m_storedLists;
    // The last clear of each list, as known then.
    std::array<QDateTime, typeCount> m_clearTimes;
    Clock m_clock;
    mutable QMutex m_mutex;
};

}
