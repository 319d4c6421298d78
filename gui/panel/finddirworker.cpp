/*
 * Searches folder trees for names that match a term and reports the hits in batches. start() does
 * the whole search in one blocking call: checkDir() walks one tree and collects into m_found, and
 * reportProgress() empties that list whenever the throttle allows. As no event can reach the
 * worker meanwhile, the thread's interruption flag is polled instead, and a false from checkDir()
 * ends the remaining roots too.
 */
#include "gui/panel/finddirworker.h"

#include "core/paths/filesystem.h"
#include "core/paths/namesorting.h"
#include "core/paths/pathutils.h"
#include "core/paths/treewalk.h"
#include "core/services/bookmarks.h"
#include "core/services/reportthrottle.h"
#include "core/tasks/coreobjects.h"

#include <QThread>

namespace OB {

namespace {

bool interrupted()
{
    return QThread::currentThread()->isInterruptionRequested();
}

}

FindDirWorker::FindDirWorker(const QString& text)
    : m_matcher(text)
    , m_searchDirs(PathUtils::getDefaultSearchDirs())
{
    for (const Bookmark& bookmark : CoreObjects::bookmarks()->items())
        m_bookmarkRoots.append(bookmark.path);
}

void FindDirWorker::setRoots(const Paths& bookmarkRoots, const Paths& searchDirs)
{
    m_bookmarkRoots = bookmarkRoots;
    m_searchDirs = searchDirs;
}

void FindDirWorker::start()
{
    m_throttle.restart();
    Paths roots = m_bookmarkRoots;
    NameSorting::sortByPathQuick(roots);
    // A bookmark inside another, such as /a/b beside /a, would otherwise be walked twice:
    // m_searchedRoots is compared by exact path and would hold only /a by then.
    PathUtils::removeChildPaths(roots);

    bool stopped = false;
    for (const Path& root : std::as_const(roots)) {
        if (interrupted()) {
            stopped = true;
            break;
        }
        if (root.isArchived())
            continue;
        if (!checkDir(FileSystem::getPathInfo(root))) {
            stopped = true;
            break;
        }
        // Added only once its walk is complete, because checkDir() skips any folder in this list.
        // The search dirs walked below then pass this tree by.
        m_searchedRoots.append(root);
    }
    for (const Path& dir : std::as_const(m_searchDirs)) {
        if (stopped || interrupted() || !checkDir(FileSystem::getPathInfo(dir)))
            break;
    }
    // Forced past the throttle, so hits collected since the last report still go out before
    // finished(), after an interruption as well.
    reportProgress(Path(), true);
    emit finished();
}

bool FindDirWorker::checkDir(const PathInfo& top)
{
    if (interrupted())
        return false;
    TreeWalk walk;
    walk.entering = [this](const PathInfo& dir, int) {
        if (interrupted())
            return TreeWalk::Visit::Stop;
        // Tested before the match, so a root that was already reported by its own walk is not
        // reported a second time from above.
        if (m_searchedRoots.contains(dir.path))
            return TreeWalk::Visit::Skip;
        reportProgress(dir.path, false);
        if (m_matcher.hasMatch(dir.path, QString()))
            m_found.append(dir);
        if (m_listingHook)
            m_listingHook(dir.path);
        return TreeWalk::Visit::Enter;
    };
    // Links are never entered by the walk, so a link loop ends by itself.
    walk.item = [](const PathInfo&, int) { return !interrupted(); };
    return walk.walk(top);
}

void FindDirWorker::reportProgress(const Path& path, bool force)
{
    // A held report loses nothing: the hits stay in m_found and go out with the next one.
    if (m_throttle.holds(force))
        return;
    emit progress(path, m_found);
    m_found.clear();
    m_throttle.restart();
}

}
