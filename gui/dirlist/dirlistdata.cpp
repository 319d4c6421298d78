/*
 * Reads a folder's entries into rows and keeps them up to date by polling. Loads and worker
 * answers both end in doCreateItems(), which replaces the rows and carries their state over by
 * name. Each request takes the current m_requestId along, and load() raises that number before and
 * after reading, so a listing asked for earlier cannot overwrite a newer one. The poll timer is
 * armed again when an answer arrives. Replacing or reordering rows raises m_generation, by which
 * findRow() knows that its folder index is out of date.
 */
#include "gui/dirlist/dirlistdata.h"

#include "core/paths/filesystem.h"
#include "core/paths/pathmapping.h"
#include "core/paths/pathutils.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/preferredsorting.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/dirinfocollector.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistdataworker.h"
#include "gui/dirlist/dirlistitemcomparer.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/preferences.h"

#include <QHash>
#include <QTimerEvent>

#include <algorithm>

namespace OB {

namespace {

// What a new folder listing reserves.
constexpr int expectedEntryCount = 100;

// The carried-over state of an old item: the base item goes under this name.
const QString baseItemKey;

// Selection is not counted here: doCreateItems() tests it separately, because ordinary rows keep
// it and the base row does not.
bool carriesState(const DirListItem& item)
{
    return item.contentInfo.status != DirContentInfo::None || !item.icon.isNull() || !item.thumbnail.isNull();
}

}

DirListData::DirListData(QObject* parent)
    : QObject(parent)
{
    // Made without a parent, since Qt does not move an object that has one to another thread. Its
    // deletion is therefore arranged by hand below.
    auto* worker = new DirListDataWorker();
    worker->moveToThread(CoreObjects::serviceThread());
    m_worker = worker;
    // Called here, it posts the deletion to the service thread, which handles
    // it also while the thread is being stopped.
    QtUt::connect(this, &QObject::destroyed, worker, &QObject::deleteLater, Qt::DirectConnection);
    QtUt::connect(this, &DirListData::dirRefreshRequested, worker, &DirListDataWorker::checkDir);
    QtUt::connect(this, &DirListData::archiveRefreshRequested, worker, &DirListDataWorker::checkArchive);
    QtUt::connect(worker, &DirListDataWorker::dirContentsChanged, this, &DirListData::onDirContentsChanged);
    QtUt::connect(worker, &DirListDataWorker::archiveContentsChanged, this, &DirListData::onArchiveContentsChanged);
    QtUt::connect(worker, &DirListDataWorker::contentsUnchanged, this, &DirListData::onContentsUnchanged);
    QtUt::connect(Preferences::instance(), &Preferences::refreshPeriodChanged, this, &DirListData::scheduleRefresh);
    QtUt::connect(CoreObjects::broadcast(), &Broadcast::itemsCreatedIn, this, &DirListData::onItemsCreatedIn);
}

DirListData::~DirListData()
{
    m_refreshTimer.stop();
    // keepArchive() reaches the archive manager through CoreObjects, which may already be gone at
    // shutdown. An empty archive as argument releases the one last shown.
    if (CoreObjects::instance())
        keepArchive(CachedArchive());
}

void DirListData::keepArchive(const CachedArchive& archive)
{
    // The old root is read before the member is overwritten, and the release comes last, when this
    // listing no longer holds the old archive. A fresh reading of the same archive has the same
    // root, so nothing is released.
    const Path previous = m_cachedArchive.archiveRoot();
    m_cachedArchive = archive;
    // Another archive now, or none: the one left goes from the cache, unless
    // another listing shows it too.
    if (!previous.isNull() && previous != m_cachedArchive.archiveRoot())
        CoreObjects::archiveManager()->releaseUnused(previous);
}

// --- Loading -----------------------------------------------------------------

Result DirListData::load(const Path& dir)
{
    // Stops the timer and makes earlier requests stale, so that an answer arriving while an
    // archive is being read does not replace the rows in the middle of the load.
    cancelPendingRefresh();
    const Result result = doLoad(dir);
    // The GUI thread went on while an archive was read: what was asked
    // meanwhile asked about the folder then shown.
    cancelPendingRefresh();
    // Also after a failure, since the listing shown before is still there and has to be polled.
    scheduleRefresh();
    return result;
}

Result DirListData::setCurrentDir(const Path& dir)
{
    const Path previous = m_currentDir;
    const Result result = load(dir);
    // Compares folders instead of testing the result, because DuplicateItems is returned although
    // the new folder is shown. The collector is null until sizes are first asked for.
    if (m_currentDir != previous && m_dirInfoCollector)
        m_dirInfoCollector->reset();
    return result;
}

void DirListData::reload()
{
    // `dir` is here a reference to m_currentDir itself. doCreateItems() therefore sees the same
    // folder and carries the rows' state over. The result is dropped: after a failure the old rows
    // stay.
    load(m_currentDir);
}

Result DirListData::doLoad(const Path& dir)
{
    return dir.isArchived() ? loadArchived(dir) : loadLocal(dir);
}

Result DirListData::loadArchived(const Path& dir)
{
    const Path root = dir.archiveRoot();
    // Going from one folder to another inside an archive that needs no refresh takes the listing
    // already held and does not call the archive manager.
    const bool read = root != m_cachedArchive.archiveRoot() || m_cachedArchive.needsRefresh();
    if (!read && dir == m_currentDir)
        return Result();

    // The archiver, and the folder's records taken from the listing in name
    // order, off the GUI thread, which keeps painting meanwhile.
    struct Listed
    {
        CachedArchive archive;
        PathInfos infos;
        bool duplicates = false;
    };
    MainArchiverCallback callback(Navigator::promptParent(), QString());
    // A copy, because the GUI thread keeps handling events during the wait and the other thread
    // must not read a member that could change under it.
    const CachedArchive cached = m_cachedArchive;
    // Capturing by reference relies on the wait: `dir`, `root`, `callback` and `cached` must
    // outlive the work, so this function may not return before it ends.
    const Listed listed = OffThreadWait::result<Listed>([&] {
        Listed result;
        result.archive = read ? CoreObjects::archiveManager()->getOrLoadArchive(root, &callback) : cached;
        if (!result.archive.isValid())
            return result;
        result.infos = result.archive.getChildPathInfos(dir, true);
        PreferredSorting::sortByName(result.infos);
        result.duplicates = PathUtils::filterOffDuplicateNames(result.infos);
        return result;
    });
    // No member is changed until both checks have passed, which is what leaves the old listing
    // whole after a failure.
    if (!listed.archive.isValid())
        return listed.archive.status();
    // Not in the archive: the listing stays with the folder and the archive it shows.
    if (listed.infos.isEmpty())
        return Result(Result::PathDoesNotExist);
    keepArchive(listed.archive);
    // The raw listing serves the comparison of local folders only; for an archive the worker is
    // sent the cached archive instead.
    m_lastRawListing.clear();
    doCreateItems(dir, listed.infos);
    // Duplicates are a warning, not a failure: the rows have been made without them.
    return listed.duplicates ? Result(Result::DuplicateItems) : Result();
}

Result DirListData::loadLocal(const Path& dir)
{
    ErrorCode code = ErrorCode::Success;
    const PathInfos listing = FileSystem::loadUnsortedDirContents(dir, code, expectedEntryCount);
    if (code != ErrorCode::Success) {
        // Asked before the error code is judged, so that a vanished folder is reported as missing
        // whatever error the listing gave.
        if (DirListDataWorker::isGone(dir))
            return Result(Result::PathDoesNotExist);
        return Result(code == ErrorCode::Refused ? Result::AccessDenied : Result::UnknownError);
    }
    // Only now: a failed step out of an archive leaves the listing inside it, still polled.
    keepArchive(CachedArchive());
    // Kept in the file system's order, while a copy is sorted for display. The next listing is
    // compared with this one, and a sorted one could differ by order alone.
    m_lastRawListing = listing;
    PathInfos sorted = listing;
    PreferredSorting::sortByName(sorted);
    doCreateItems(dir, sorted);
    return Result();
}

bool DirListData::showsBaseItem(const Path& dir) const
{
    if (!Preferences::showDotDot.value() || !dir.hasParent())
        return false;
    const DrivesWatcher* drives = CoreObjects::drivesWatcher();
    // A drive's root gets no such row, even if its path has a parent. Without a watcher, the
    // preference and the parent decide alone.
    return !drives || drives->driveInfo(dir).path.isNull();
}

void DirListData::doCreateItems(const Path& dir, const PathInfos& infos)
{
    // Has to be worked out before the next line overwrites m_currentDir, or every folder would
    // look like the same one.
    const bool sameDir = dir == m_currentDir;
    m_currentDir = dir;
    m_ownInfo = infos.isEmpty() ? PathInfo() : infos.first();
    m_numericOrder = CorePreferences::naturalNumericSorting.value();
    QList<DirListItem> old = std::exchange(m_items, QList<DirListItem>());
    // Row numbers taken before this point no longer hold, and findRow() builds its index anew.
    ++m_generation;

    // Only the old items that carry something are looked up by name.
    QHash<QString, qsizetype> kept;
    // Filled only when the same folder is listed again: in another folder an equal name means a
    // different item.
    if (sameDir) {
        const bool oldBase = !old.isEmpty() && old.first().pathInfo.path == dir;
        for (qsizetype i = 0; i < old.size(); ++i) {
            const DirListItem& item = old.at(i);
            // Filed under baseItemKey instead of its name, which a subfolder may share, as in
            // /music/music.
            if (i == 0 && oldBase) {
                if (carriesState(item))
                    kept.insert(baseItemKey, i);
            } else if (carriesState(item) || item.isSelected()) {
                kept.insert(item.pathInfo.path.name(), i);
            }
        }
    }

    const bool base = showsBaseItem(dir);
    // Entry 0 is the folder itself, so starting at 1 leaves it out. Five entries give five rows
    // with the base item and four without.
    const qsizetype first = base ? 0 : 1;
    // An empty listing without the base item would give 0 - 1 = -1, so the size is held at 0 or
    // above.
    m_items.reserve(std::max<qsizetype>(0, infos.size() - first));
    for (qsizetype i = first; i < infos.size(); ++i)
        m_items.append(DirListItem(infos.at(i)));

    if (kept.isEmpty())
        return;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        DirListItem& item = m_items[row];
        const bool isBase = base && row == 0;
        const auto it = kept.constFind(isBase ? baseItemKey : item.pathInfo.path.name());
        if (it == kept.constEnd())
            continue;
        const DirListItem& was = old.at(it.value());
        if (isBase) {
            item.contentInfo = was.contentInfo;
            item.icon = was.icon;
            item.thumbnail = was.thumbnail;
            continue;
        }
        item.setSelected(was.isSelected());
        // A folder keeps its sizes and pixmaps whatever its timestamp. A file keeps its pixmaps
        // only if size and timestamp are both unchanged, as other contents may need another
        // picture. A name that went from file to folder, or back, keeps nothing but its selection.
        const Path& now = item.pathInfo.path;
        const Path& then = was.pathInfo.path;
        if (now.isDir() && then.isDir()) {
            item.contentInfo = was.contentInfo;
            item.icon = was.icon;
            item.thumbnail = was.thumbnail;
        } else if (now.isFile() && then.isFile() && item.pathInfo.size == was.pathInfo.size
                   && item.pathInfo.timestamp == was.pathInfo.timestamp) {
            item.icon = was.icon;
            item.thumbnail = was.thumbnail;
        }
    }
}

void DirListData::createItems(const Path& dir, const PathInfos& infos)
{
    // A copy, since doCreateItems() changes m_currentDir. Comparing afterwards tells whether the
    // worker answered with another folder, which listeners learn through dirChanged.
    const Path previous = m_currentDir;
    doCreateItems(dir, infos);
    if (dir != previous)
        emit dirChanged();
    else
        emit dataChanged();
}

void DirListData::followPreferences()
{
    if (m_currentDir.isNull())
        return;
    const bool numericOrder = CorePreferences::naturalNumericSorting.value();
    // Compares the preferences with what the rows show now, so that a change of other preferences
    // leaves the rows alone and only asks for a new listing.
    if (showsBaseItem(m_currentDir) != hasBaseItem() || numericOrder != m_numericOrder) {
        PathInfos infos;
        infos.reserve(m_items.size() + 1);
        // Rebuilds the form doCreateItems() expects, with the folder's own info first. A base row
        // is skipped below because this entry already stands for it: with the base item and two
        // files, the list has three entries, not four.
        infos.append(m_ownInfo);
        for (qsizetype row = hasBaseItem() ? 1 : 0; row < m_items.size(); ++row)
            infos.append(m_items.at(row).pathInfo);
        if (numericOrder != m_numericOrder)
            PreferredSorting::sortByName(infos);
        doCreateItems(m_currentDir, infos);
    }
    // Listed again once the change is followed and shown: a listing of a big
    // folder started now would share the processor with the GUI thread while
    // it follows the change.
    m_refreshTimer.start(0, this);
}

// --- Worker answers ---------------------------------------------------------------

void DirListData::onDirContentsChanged(int id, const Path& dir, const PathInfos& sorted, const PathInfos& raw)
{
    // A stale number or an empty listing leaves the rows alone. The answer is still counted below,
    // as m_refreshesOut counts requests sent, not listings used.
    if (id == m_requestId && !sorted.isEmpty()) {
        keepArchive(CachedArchive());
        m_lastRawListing = raw;
        createItems(dir, sorted);
    }
    onRefreshAnswered();
}

void DirListData::onArchiveContentsChanged(int id, const Path& dir, const PathInfos& infos,
                                           const CachedArchive& archive)
{
    if (id == m_requestId && !infos.isEmpty()) {
        // Stored before createItems(), whose signals may lead listeners to ask for cachedArchive()
        // and must find the one that fits the rows.
        keepArchive(archive);
        m_lastRawListing.clear();
        createItems(dir, infos);
    }
    onRefreshAnswered();
}

void DirListData::onContentsUnchanged()
{
    // Needs no request number: nothing is replaced, and the answer counts even if its request has
    // become stale.
    onRefreshAnswered();
}

// --- Polling -------------------------------------------------------------------

void DirListData::requestRefresh()
{
    sendRefreshRequest();
}

bool DirListData::sendRefreshRequest()
{
    if (CoreObjects::broadcast()->isRefreshingBlocked() || m_currentDir.isNull())
        return false;
    // Counted before the signal, so that onItemsCreatedIn() sees the request as under way from the
    // start.
    ++m_refreshesOut;
    if (m_currentDir.isArchived())
        emit archiveRefreshRequested(m_requestId, m_currentDir, m_cachedArchive);
    else
        emit dirRefreshRequested(m_requestId, m_currentDir, m_lastRawListing);
    return true;
}

void DirListData::onItemsCreatedIn(const Paths& dirs)
{
    // Only the shown folder itself counts; items made deeper, in one of its subfolders, cause no
    // new listing.
    if (m_currentDir.isNull() || !dirs.contains(m_currentDir))
        return;
    // One listing at a time: a task that makes items all along asks again
    // and again, faster than a big folder is listed.
    if (m_refreshesOut > 0)
        m_refreshWanted = true;
    else
        sendRefreshRequest();
}

void DirListData::onRefreshAnswered()
{
    if (m_refreshesOut > 0)
        --m_refreshesOut;
    // Any number of wishes made during a listing lead to one more: ten notices while a request is
    // out set the same flag ten times.
    if (m_refreshesOut == 0 && m_refreshWanted) {
        m_refreshWanted = false;
        // The answer to this one re-arms polling.
        if (sendRefreshRequest())
            return;
    }
    // Also reached when the wanted request could not go out, for instance because refreshing is
    // blocked, so that polling goes on.
    scheduleRefresh();
}

void DirListData::cancelPendingRefresh()
{
    m_refreshTimer.stop();
    // A request sent with number 4 is answered with 4, which no longer matches 5. m_refreshesOut
    // is left alone, because those answers still arrive and are counted then.
    ++m_requestId;
}

void DirListData::scheduleRefresh()
{
    // Starting a running QBasicTimer restarts it, so each call puts the next poll off by a whole
    // period.
    const int period = Preferences::refreshPeriod.value();
    if (period <= 0)
        m_refreshTimer.stop();
    else
        m_refreshTimer.start(period, this);
}

void DirListData::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_refreshTimer.timerId())
        return;
    // Re-armed by the answer, so that a slow poll is never overtaken by the next.
    m_refreshTimer.stop();
    requestRefresh();
}

// --- Queries ----------------------------------------------------------------------

bool DirListData::hasBaseItem() const
{
    // Relies on the base item being nowhere but in row 0, so one comparison is enough.
    return !m_items.isEmpty() && m_items.first().pathInfo.path == m_currentDir;
}

int DirListData::findRow(const Path& path) const
{
    if (path.isDir()) {
        if (m_folderRows.isEmpty() || m_folderRowsGeneration != m_generation) {
            // insert() overwrites an earlier entry of the same name, so walking from the last row
            // up leaves the topmost one in the index.
            m_folderRows.clear();
            // The first row of a name wins, as a search from the top finds it.
            for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
                // Asks the processor to load the path data needed eight steps later: at row 20
                // that is row 12. The test keeps the index from going negative.
                if (row >= 8)
                    __builtin_prefetch(m_items.at(row - 8).pathInfo.path.node());
                const Path& item = m_items.at(row).pathInfo.path;
                if (item.isDir())
                    m_folderRows.insert(item.name(), int(row));
            }
            m_folderRowsGeneration = m_generation;
        }
        // The folder's rows are its subfolders and itself: a name tells the
        // row, unless the folder and a subfolder share one.
        const int row = m_folderRows.value(path.name(), -1);
        // The name alone is no proof. In /music with a subfolder /music/music, the index gives row
        // 0 for both; a search for the subfolder fails this test and goes on to the full search,
        // which also serves files.
        if (row >= 0 && m_items.at(row).pathInfo.path == path)
            return row;
    }
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).pathInfo.path == path)
            return int(row);
    }
    return -1;
}

// --- Folder sizes -----------------------------------------------------------------

void DirListData::initDirContentInfoCollector()
{
    // Made at the first request, so a listing whose sizes are never asked for has no collector. As
    // a child of this object it is deleted with it.
    if (m_dirInfoCollector)
        return;
    m_dirInfoCollector = new DirInfoCollector(this);
    QtUt::connect(m_dirInfoCollector.data(), &DirInfoCollector::collected, this, &DirListData::onDirInfoCollected);
}

namespace {

void markRequested(DirListItem& item)
{
    // Replaces the whole info, so totals of an earlier count do not stay beside the new request.
    item.contentInfo = DirContentInfo();
    item.contentInfo.status = DirContentInfo::Requested;
}

}

void DirListData::collectDirInfoForRow(int row)
{
    initDirContentInfoCollector();
    if (row == 0 && hasBaseItem()) {
        // The base folder reports every direct subfolder on its way.
        for (DirListItem& item : m_items) {
            if (item.pathInfo.path.isDir() && item.contentInfo.status != DirContentInfo::Requested)
                markRequested(item);
        }
        m_dirInfoCollector->collectBaseDir(m_items.first().pathInfo);
    } else {
        // The row is not checked here: callers must pass one between 0 and rowCount() - 1.
        DirListItem& item = m_items[row];
        // Already on its way: asking again would count the folder twice, and nothing changes that
        // would call for a signal.
        if (item.contentInfo.status == DirContentInfo::Requested)
            return;
        markRequested(item);
        m_dirInfoCollector->collectSubDirs(PathInfos{item.pathInfo});
    }
    emit dataChanged();
}

void DirListData::collectDirInfoForSelection()
{
    initDirContentInfoCollector();
    PathInfos dirs;
    for (DirListItem& item : m_items) {
        // Files and folders already waiting are passed over. The list may end up empty; the
        // collector is called and the signal sent all the same.
        if (item.isSelected() && item.pathInfo.path.isDir() && item.contentInfo.status != DirContentInfo::Requested) {
            markRequested(item);
            dirs.append(item.pathInfo);
        }
    }
    m_dirInfoCollector->collectSubDirs(dirs);
    emit dataChanged();
}

void DirListData::onDirInfoCollected(const Path& path, const DirContentInfo& info)
{
    // Looked up by path because rows may have moved since the request. A folder no longer listed
    // gives -1, and its result is dropped.
    const int row = findRow(path);
    if (row < 0)
        return;
    m_items[row].contentInfo = info;
    emit dataChanged();
}

// --- Pixmaps and renames --------------------------------------------------------

void DirListData::resetCachedPixmaps()
{
    // Rows keep their places, so the generation does not grow and row numbers stay usable.
    for (DirListItem& item : m_items) {
        item.icon = QPixmap();
        item.thumbnail = QPixmap();
    }
}

bool DirListData::applyPathMapping(const PathMapping& mapping)
{
    bool itemsChanged = false;
    for (DirListItem& item : m_items) {
        const Path mapped = mapping.applyTo(item.pathInfo.path);
        // A null path means the mapping does not touch this item.
        if (mapped.isNull())
            continue;
        // Changed in place, so selection and folder sizes survive the rename. The pixmaps are
        // dropped, as they may depend on the old name.
        item.pathInfo.path = mapped;
        item.icon = QPixmap();
        item.thumbnail = QPixmap();
        itemsChanged = true;
    }
    if (itemsChanged) {
        // Needed even if the sort moves nothing: the folder index is keyed by name, and names have
        // changed.
        ++m_generation;
        m_numericOrder = CorePreferences::naturalNumericSorting.value();
        std::sort(m_items.begin(), m_items.end(),
                  DirListItemComparer(0, Qt::AscendingOrder, m_numericOrder, m_currentDir));
    }
    const Path mappedDir = mapping.applyTo(m_currentDir);
    if (!mappedDir.isNull()) {
        // Set before the reload, so that doCreateItems() finds the same folder and carries the
        // rows' state over by name. Loaded as a different folder, it would lose the selection and
        // the sizes.
        m_currentDir = mappedDir;
        reload();
    }
    // The second part covers a renamed folder that has no rows of its own to map, such as an empty
    // one without the base item.
    return itemsChanged || !mappedDir.isNull();
}

}
