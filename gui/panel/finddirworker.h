#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/pathmatcher.h"
#include "core/services/reportthrottle.h"

#include <QObject>

#include <functional>

namespace OB {

// Finds folders whose names contain a term: first below the bookmarks, then
// below "/", skipping the bookmark trees already searched. Runs on a thread
// of its own and stops at the next folder once that thread is asked to.
class FindDirWorker : public QObject
{
    Q_OBJECT

public:
    // Takes the bookmarks now, on the thread that owns them.
    explicit FindDirWorker(const QString& text);

    // Other roots than the bookmarks and "/"; before start().
    void setRoots(const Paths& bookmarkRoots, const Paths& searchDirs);
    // Runs on the worker's thread just before each folder is listed.
    void setListingHook(const std::function<void(const Path& dir)>& hook) { m_listingHook = hook; }
    // The clock of the report delay; a steady one unless a test drives its own.
    void setClock(const StopWatch::Clock& clock) { m_throttle = ReportThrottle(clock); }

    const Paths& searchedRoots() const { return m_searchedRoots; }

public slots:
    void start();

signals:
    // The folder being searched (null with the last report) and the hits
    // found since the report before.
    void progress(const OB::Path& path, const OB::PathInfos& found);
    // Also after an interruption.
    void finished();

private:
    bool checkDir(const PathInfo& top);
    void reportProgress(const Path& path, bool force);

    ContainsTermMatcher m_matcher;
    Paths m_bookmarkRoots;
    Paths m_searchDirs;
    PathInfos m_found;
    ReportThrottle m_throttle;
    Paths m_searchedRoots;
    std::function<void(const Path&)> m_listingHook;
};

}
