#include "gui/tools/searchthread.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/textmatching.h"
#include "core/paths/treewalk.h"
#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/services/preferredsorting.h"
#include "core/services/reportthrottle.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "gui/viewers/localfile.h"
#include "gui/viewers/textfileformat.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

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

// The bytes a file read as UTF-8 must hold for a search for plain text to
// match in it: empty where that cannot be told from bytes (an expression,
// or letters of another script compared without case, which may fold onto
// others). Lower case for a search without case.
QByteArray literalBytes(const TextSearchParams& params)
{
    if (params.regularExpression || params.text.isEmpty() || params.text.contains(QChar::ReplacementCharacter))
        return QByteArray();
    QByteArray bytes = params.text.toUtf8();
    if (params.caseSensitive)
        return bytes;
    for (const char c : std::as_const(bytes)) {
        if (uchar(c) >= 0x80)
            return QByteArray();
    }
    return bytes.toLower();
}

// False only when the regular file surely does not hold the bytes: read in
// blocks into `buffer`, each after the end of the one before it, as long as
// the bytes. Without case, a file with a byte outside ASCII, or one the
// reader takes for another encoding than UTF-8 (its first bytes tell), may
// hold them in another form; a file that cannot be read here is left to the
// reading.
bool mayHold(const Path& file, const QByteArray& literal, bool caseSensitive, QByteArray& buffer)
{
    constexpr qint64 blockSize = 256 * 1024;
    struct stat status;
    const FileHandle handle = FileHandle::openRegularFile(FileNameCodec::encode(file.toString()), &status);
    if (!handle.isValid())
        return true;
    const qsizetype keep = literal.size() - 1;
    buffer.resize(blockSize + keep);
    qsizetype kept = 0;
    // Up to the size the file had when it was opened.
    for (qint64 left = status.st_size, first = 1; left > 0; left -= blockSize, first = 0) {
        const qint64 count = handle.read(buffer.data() + kept, std::min(left, blockSize));
        if (count < 0)
            return true;
        if (count == 0)
            return false;
        const QByteArrayView read(buffer.constData() + kept, count);
        if (first && TextFileFormat::detect(read).encoding != QStringConverter::Utf8)
            return true;
        if (!caseSensitive) {
            for (char *c = buffer.data() + kept, *end = c + count; c != end; ++c) {
                if (uchar(*c) >= 0x80)
                    return true;
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c + ('a' - 'A'));
            }
        }
        const qsizetype length = kept + qsizetype(count);
        if (QByteArrayView(buffer.constData(), length).indexOf(literal) >= 0)
            return true;
        kept = std::min(keep, length);
        std::memmove(buffer.data(), buffer.constData() + length - kept, size_t(kept));
    }
    return false;
}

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
      m_expression(TextMatching::createRegularExpression(params.textSearchParams)),
      m_literal(literalBytes(params.textSearchParams))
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
    m_throttle.restart();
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
    TreeWalk walk;
    // The kinds alone, as the folder tells them: an item's status is read
    // once its name matched, so a walk reads no more than find does.
    walk.kindsOnly = true;
    walk.order = [](PathInfos& items) { PreferredSorting::sortByName(items); };
    walk.entering = [this](const PathInfo& dir, int depth) {
        if (depth == 0)
            return TreeWalk::Visit::Enter;
        const bool visible = CorePreferences::isItemVisible(dir);
        if (m_params.searchSubfolders && (m_params.includeHidden || visible) && (m_params.searchHiddenDirs || visible))
            return TreeWalk::Visit::Enter;
        return TreeWalk::Visit::Skip;
    };
    walk.item = [this](const PathInfo& item, int) { return !isInterruptionRequested() && checkItemDepthFirst(item); };
    walk.unreadable = [this](const PathInfo& dir, int, int error) {
        emit folderUnread(dir.path, FileSystem::errorText(error));
        return true;
    };
    // A root is listed as given, also when it is a link to a folder.
    return walk.walk(PathInfo(Path::fromString(folder.toString(), true), 0, 0, 0));
}

bool SearchThread::checkItemDepthFirst(const PathInfo& item)
{
    if (stopRequested(item.path))
        return false;
    reportProgress(item.path, false);
    if (!m_params.includeHidden && !CorePreferences::isItemVisible(item))
        return true;
    PathInfo found = item;
    if (const int count = checkMatch(found, false); count > 0)
        m_results.append(SearchResult{found, count});
    // The walk enters the folders.
    if (item.path.isDir())
        return true;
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
    PathInfo found = item;
    if (const int count = checkMatch(found, true); count > 0)
        m_results.append(SearchResult{found, count});
    if (item.path.isDir()) {
        for (const PathInfo& child : archive.getChildPathInfos(item.path, false)) {
            if (isInterruptionRequested() || !checkArchiveItem(child, archive))
                return false;
        }
    }
    return true;
}

int SearchThread::checkMatch(PathInfo& item, bool statusRead)
{
    const bool isFile = item.path.isFile();
    if ((isFile && !m_params.searchFiles) || (!isFile && !m_params.searchDirs))
        return 0;
    if (!m_nameFilter.hasMatch(item.path))
        return 0;
    if (m_predefinedFilter.isValid() && !m_predefinedFilter.hasMatch(item.path))
        return 0;
    // The status is read where a bound asks for it, else for a hit alone.
    const bool bounded =
        m_params.minSize >= 0 || m_params.maxSize >= 0 || m_params.minModified >= 0 || m_params.maxModified >= 0;
    if (!statusRead && bounded && !readStatus(item))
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
    const int count = m_params.textSearchParams.text.isEmpty() ? 1 : checkTextMatch(item.path);
    if (count > 0 && !statusRead && !bounded && !readStatus(item))
        return 0;
    return count;
}

bool SearchThread::readStatus(PathInfo& item)
{
    // Gone since the listing: no hit.
    const PathInfo status = FileSystem::getPathInfo(item.path);
    if (status.isNull())
        return false;
    item.size = status.size;
    item.timestamp = status.timestamp;
    item.mode = status.mode;
    return true;
}

int SearchThread::checkTextMatch(const Path& file)
{
    // Archived items are never read, and a FIFO or device would block the walk.
    if (file.isArchived() || !file.isFile())
        return 0;
    // Most files of a search hold no match: a file without the text's bytes
    // is neither typed nor read line by line.
    if (!m_literal.isEmpty() && !mayHold(file, m_literal, m_params.textSearchParams.caseSensitive, m_buffer))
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
    // As the viewer reads it: UTF-16 without a mark holds no word as UTF-8
    // bytes, and the low byte of a Cyrillic letter may be an ASCII digit.
    stream.setEncoding(TextFileFormat::detect(device.peek(TextFileFormat::detectionSize)).encoding);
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
    if (m_throttle.holds(force))
        return;
    emit progressReported(path, m_results);
    m_results.clear();
    m_throttle.restart();
}

}
