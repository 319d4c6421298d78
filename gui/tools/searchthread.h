#pragma once

#include "core/paths/namefilter.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/predefinedfilter.h"
#include "core/services/reportthrottle.h"
#include "core/services/workerthread.h"
#include "gui/tools/searchparams.h"
#include "gui/tools/searchresults.h"

#include <QRegularExpression>

#include <functional>

namespace OB {

class CachedArchive;

// Walks the roots of one search depth first on a thread of its own, tests
// every item against the request and reports the hits in batches, at most
// once per report delay and once more, with the null path, at the end.
// Everything the walk reads is fixed before start(), so it takes no lock;
// an abort is the thread's interruption request.
class SearchThread : public WorkerThread
{
    Q_OBJECT

public:
    SearchThread(const SearchParams& params, QObject* parent);
    // Asks the walk to stop and waits for it.
    ~SearchThread() override;

    // Runs on the search thread before each item is tested and before each
    // line of a file is read, with that item or file; tests force an abort
    // at an exact point with it. Set it before a search starts.
    using StepHook = std::function<void(const Path& path)>;
    static void setStepHook(StepHook hook);

signals:
    void progressReported(const OB::Path& path, const OB::SearchResults& results);
    // A folder that could not be read, and the system's words why: nothing
    // in it was searched.
    void folderUnread(const OB::Path& folder, const QString& reason);

protected:
    void run() override;

private:
    void searchDepthFirst();
    bool checkDirDepthFirst(const Path& folder);
    bool checkItemDepthFirst(const PathInfo& item);
    // The listing of an archive; an abort stops the archiver.
    CachedArchive loadArchive(const Path& archiveFile) const;
    bool checkArchive(const Path& archiveFile);
    bool checkArchiveItem(const PathInfo& item, const CachedArchive& archive);
    // With `statusRead` false the item holds its kind alone: its status is
    // read once its name matched, into the item.
    int checkMatch(PathInfo& item, bool statusRead);
    // The item's size, time and permissions; false when it is gone.
    static bool readStatus(PathInfo& item);
    int checkTextMatch(const Path& file);
    void reportProgress(const Path& path, bool force);
    // The hook's step, then whether the walk must stop.
    bool stopRequested(const Path& path) const;

    SearchParams m_params;
    PredefinedFilter m_predefinedFilter;
    NameFilter m_nameFilter;
    QRegularExpression m_expression;
    // The bytes a file must hold to match a search for plain text; empty
    // when that cannot be told.
    QByteArray m_literal;
    // Where the files are read into for that test.
    QByteArray m_buffer;
    ReportThrottle m_throttle;
    SearchResults m_results;
};

}
