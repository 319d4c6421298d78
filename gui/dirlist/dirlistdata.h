#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/result.h"
#include "core/tasks/archives/cachedarchive.h"
#include "gui/dirlist/dirlistitem.h"

#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace OB {

class DirInfoCollector;
class DirListDataWorker;
class PathMapping;

// The listing of one folder, local or inside an archive, as items in name
// order (the folder itself first when it is shown as ".."). A folder is loaded
// synchronously on the GUI thread; after that the listing is kept live by
// polling: every refresh period its worker on the shared service thread lists
// the folder again, and a changed listing rebuilds the items, carrying over
// what the GUI learned about the old ones (selection, folder sizes, pixmaps).
// Answers to requests older than the last load are dropped. GUI thread only.
class DirListData : public QObject
{
    Q_OBJECT

public:
    explicit DirListData(QObject* parent);
    ~DirListData() override;

    // Loads the folder and re-arms polling; emits nothing (the caller acts on
    // the result). A failure leaves the listing as it was.
    Result load(const Path& dir);
    // load(), and a collection of folder sizes for the old folder is dropped.
    Result setCurrentDir(const Path& dir);
    void reload();
    // Asks the worker now, unless refreshing is blocked by a running task.
    void requestRefresh();
    // Tasks made items in these folders: the shown one is listed again at
    // once, or as soon as the listing on its way has come back.
    void onItemsCreatedIn(const OB::Paths& dirs);
    // Answers to every request made so far become stale.
    void cancelPendingRefresh();
    // The next poll one refresh period from now; none for a period of 0 or less.
    void scheduleRefresh();

    int rowCount() const { return int(m_items.size()); }
    const DirListItem& item(int row) const { return m_items.at(row); }
    DirListItem& item(int row) { return m_items[row]; }
    const QList<DirListItem>& items() const { return m_items; }
    // Null until the first successful load.
    const Path& currentDir() const { return m_currentDir; }
    // The listing of the archive the current folder lies in; empty for a local one.
    const CachedArchive& cachedArchive() const { return m_cachedArchive; }
    bool hasBaseItem() const;
    // A folder through an index of the folder rows by name, made at the first
    // search of a generation: a folder's sizes arrive one by one for
    // thousands of rows.
    int findRow(const Path& path) const;
    // Grows whenever the items are replaced or reordered: row numbers taken
    // at another generation are stale. Changes of single items' state
    // (selection, folder sizes, pixmaps) keep it.
    quint64 generation() const { return m_generation; }

    // The items follow changed preferences without a listing on this
    // thread: made again from what was listed when the ".." row or the name
    // order changes, and the folder is listed again off the GUI thread, as a
    // poll lists it.
    void followPreferences();

    void collectDirInfoForRow(int row);
    void collectDirInfoForSelection();
    void resetCachedPixmaps();
    // Renames made by tasks: the items' paths and the folder follow them.
    // True when anything changed.
    bool applyPathMapping(const PathMapping& mapping);

    // The answers of the worker and of the folder-size collector.
    void onDirContentsChanged(int id, const OB::Path& dir, const OB::PathInfos& sorted, const OB::PathInfos& raw);
    void onArchiveContentsChanged(int id, const OB::Path& dir, const OB::PathInfos& infos,
                                  const OB::CachedArchive& archive);
    void onContentsUnchanged();
    void onDirInfoCollected(const OB::Path& path, const OB::DirContentInfo& info);

signals:
    // The items of the same folder changed.
    void dataChanged();
    // A poll moved the listing to another folder: the shown one is gone.
    void dirChanged();
    void dirRefreshRequested(int id, const OB::Path& dir, const OB::PathInfos& lastRawListing);
    void archiveRefreshRequested(int id, const OB::Path& dir, const OB::CachedArchive& archive);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Result doLoad(const Path& dir);
    Result loadArchived(const Path& dir);
    Result loadLocal(const Path& dir);
    void createItems(const Path& dir, const PathInfos& infos);
    // From a name-sorted listing whose first entry is the folder itself.
    void doCreateItems(const Path& dir, const PathInfos& infos);
    bool showsBaseItem(const Path& dir) const;
    void initDirContentInfoCollector();
    // True when a request went out.
    bool sendRefreshRequest();
    void onRefreshAnswered();
    // Shows from now on the listing of that archive (or none): the listing
    // of an archive left is released from the cache unless held elsewhere.
    void keepArchive(const CachedArchive& archive);

    Path m_currentDir;
    QList<DirListItem> m_items;
    QBasicTimer m_refreshTimer;
    int m_requestId = 0;
    quint64 m_generation = 0;
    mutable QHash<QString, int> m_folderRows;
    // The generation the index was made at; none while it is empty.
    mutable quint64 m_folderRowsGeneration = 0;
    QPointer<DirListDataWorker> m_worker;
    QPointer<DirInfoCollector> m_dirInfoCollector;
    CachedArchive m_cachedArchive;
    // The folder's own info, as the listing gave it.
    PathInfo m_ownInfo;
    // Whether the names are in natural order, as the preference was at the listing.
    bool m_numericOrder = false;
    // The local folder as the file system returned it, its own info first;
    // the worker compares the next listing with it.
    PathInfos m_lastRawListing;
    // Requests the worker has not answered yet, and whether another one is
    // due once they are answered.
    int m_refreshesOut = 0;
    bool m_refreshWanted = false;
};

}
