#include "gui/tools/searchthread.h"

#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/reportthrottle.h"
#include "core/paths/textmatching.h"
#include "core/services/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/services/preferredsorting.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/viewers/localfile.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QTextStream>

namespace OB {

namespace {

// A line longer than this is read in pieces, so no file is held whole.
constexpr qint64 maximumLineLength = 1048576;

SearchThread::StepHook& stepHook()
{
    static SearchThread::StepHook hook;
    return hook;
}

// Lets an abort of the search stop an archiver that is listing an archive;
// nobody is there to answer a password question.
class InterruptionCallback : public ArchiverCallback
{
public:
    explicit InterruptionCallback(const QThread& thread)
        : m_thread(thread)
    {
    }
    bool isAborted() const override { return m_thread.isInterruptionRequested(); }

private:
    const QThread& m_thread;
};

PredefinedFilter namedFilter(const QString& name)
{
    const PredefinedFilters* filters = CoreObjects::predefinedFilters();
    return filters && !name.isEmpty() ? filters->filter(name) : PredefinedFilter();
}

}

SearchThread::SearchThread(const SearchParams& params, QObject* parent)
    : WorkerThread(parent),
      m_params(params),
      m_predefinedFilter(namedFilter(params.predefinedFilter)),
      m_nameFilter(),
      m_expression(TextMatching::createRegularExpression(params.textSearchParams))
{
    m_params.namePattern = NameUtils::normalizedUnicode(params.namePattern);
    m_nameFilter = NameFilter(m_params.namePattern, m_params.nameCaseSensitive);
}

SearchThread::~SearchThread()
{
    requestInterruption();
    wait();
}

void SearchThread::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

bool SearchThread::stopRequested(const Path& path) const
{
    if (stepHook())
        stepHook()(path);
    return isInterruptionRequested();
}

void SearchThread::run()
{
    m_timer.start();
    searchDepthFirst();
    // Also after an abort: the window learns of the hits found so far and that the walk ended.
    reportProgress(Path(), true);
}

void SearchThread::searchDepthFirst()
{
    for (const Path& root : std::as_const(m_params.searchPaths)) {
        if (isInterruptionRequested())
            return;
        if (root.isArchived()) {
            const CachedArchive archive = loadArchive(root.archiveFile());
            for (const PathInfo& child : archive.getChildPathInfos(root, false)) {
                if (isInterruptionRequested() || !checkArchiveItem(child, archive))
                    return;
            }
        } else if (!checkDirDepthFirst(root)) {
            return;
        }
    }
}

bool SearchThread::checkDirDepthFirst(const Path& folder)
{
    PathInfos items = FileSystem::getChildPathInfos(folder, nullptr, 100);
    PreferredSorting::sortByName(items);
    for (const PathInfo& item : std::as_const(items)) {
        if (isInterruptionRequested())
            return false;
        checkItemDepthFirst(item);
    }
    return true;
}

bool SearchThread::checkItemDepthFirst(const PathInfo& item)
{
    if (stopRequested(item.path))
        return false;
    reportProgress(item.path, false);
    const bool visible = CorePreferences::isItemVisible(item);
    if (!m_params.includeHidden && !visible)
        return true;
    if (const int count = checkMatch(item); count > 0)
        m_results.append(SearchResult{item, count});
    if (item.path.isDir()) {
        if (!item.isSymLink() && m_params.searchSubfolders && (m_params.searchHiddenDirs || visible))
            return checkDirDepthFirst(item.path);
        return true;
    }
    // Only a regular file goes to the archiver: a FIFO, device or socket
    // named like an archive would hold it (and the search) for good.
    if (m_params.searchArchives && CorePreferences::isEnabledArchiveFormat(item.path)
        && FileSystem::isFile(item.path.toString()))
        return checkArchive(item.path);
    return true;
}

CachedArchive SearchThread::loadArchive(const Path& archiveFile) const
{
    InterruptionCallback callback(*this);
    return CoreObjects::archiveManager()->getOrLoadArchive(archiveFile, &callback);
}

bool SearchThread::checkArchive(const Path& archiveFile)
{
    const CachedArchive archive = loadArchive(archiveFile);
    if (!archive.isValid())
        return true;
    const PathInfo root = archive.getPathInfo(Path::archiveRoot(archiveFile));
    if (root.isNull())
        return true;
    return checkArchiveItem(root, archive);
}

bool SearchThread::checkArchiveItem(const PathInfo& item, const CachedArchive& archive)
{
    if (stopRequested(item.path))
        return false;
    if (const int count = checkMatch(item); count > 0)
        m_results.append(SearchResult{item, count});
    if (item.path.isDir()) {
        for (const PathInfo& child : archive.getChildPathInfos(item.path, false)) {
            if (isInterruptionRequested() || !checkArchiveItem(child, archive))
                return false;
        }
    }
    return true;
}

int SearchThread::checkMatch(const PathInfo& item)
{
    const bool isFile = item.path.isFile();
    if ((isFile && !m_params.searchFiles) || (!isFile && !m_params.searchDirs))
        return 0;
    // A folder never passes a size bound.
    if (m_params.minSize >= 0 && (!isFile || item.size < m_params.minSize))
        return 0;
    if (m_params.maxSize >= 0 && (!isFile || item.size > m_params.maxSize))
        return 0;
    if (m_params.minModified >= 0 && item.timestamp < m_params.minModified)
        return 0;
    if (m_params.maxModified >= 0 && item.timestamp > m_params.maxModified)
        return 0;
    if (!m_nameFilter.hasMatch(item.path))
        return 0;
    if (m_predefinedFilter.isValid() && !m_predefinedFilter.hasMatch(item.path))
        return 0;
    if (m_params.textSearchParams.text.isEmpty())
        return 1;
    return checkTextMatch(item.path);
}

int SearchThread::checkTextMatch(const Path& file)
{
    // Archived items are never read, and a FIFO or device would block the walk.
    if (file.isArchived() || !file.isFile())
        return 0;
    LocalFile device(file.toString());
    if (!device.open(QIODevice::ReadOnly))
        return 0;
    if (!m_params.binaryFiles) {
        const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(file.name(), &device);
        if (!type.inherits(QStringLiteral("text/plain")))
            return 0;
        if (!device.seek(0))
            return 0;
    }
    QTextStream stream(&device);
    int total = 0;
    QString line;
    do {
        // A file whose reading was interrupted is no hit.
        if (stopRequested(file))
            return 0;
        line = stream.readLine(maximumLineLength);
        for (auto matches = m_expression.globalMatch(line); matches.hasNext(); matches.next())
            ++total;
        reportProgress(file, false);
    } while (!line.isNull());
    return total;
}

void SearchThread::reportProgress(const Path& path, bool force)
{
    if (!force && m_timer.elapsed() <= ReportThrottle::delayMilliseconds())
        return;
    emit progressReported(path, m_results);
    m_results.clear();
    m_timer.start();
}

}
