#include "gui/tools/duplicatesthread.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/treewalk.h"
#include "core/services/corepreferences.h"
#include "core/services/reportthrottle.h"

#include <QHashFunctions>

namespace OB {

namespace {

constexpr qint64 headSize = 4096;

DuplicatesThread::Hook& hookSlot()
{
    static DuplicatesThread::Hook instance;
    return instance;
}

void callHook(DuplicatesThread::HookPoint point, const Path& path)
{
    if (hookSlot())
        hookSlot()(point, path);
}

// The hash of the file's first bytes; false when it cannot be read. Only
// regular files are opened, so a FIFO in the tree never stalls the search.
bool headHash(const Path& path, qint64& hash)
{
    const FileHandle file = FileHandle::openRegularFile(FileNameCodec::encode(path.toString()));
    if (!file.isValid())
        return false;
    QByteArray head(headSize, Qt::Uninitialized);
    const qint64 count = file.read(head.data(), headSize);
    if (count < 0)
        return false;
    head.truncate(count);
    // Never negative: -1 and -2 mean "not yet read" and "unreadable".
    hash = qint64(qHash(head, 0) & 0x7fffffffffffffffULL);
    return true;
}

}

DuplicatesThread::DuplicatesThread(const Paths& paths, SearchMode mode, const QString& pattern, qint64 minimumSize,
                                   bool subfolders, bool includeHidden, QObject* parent)
    : WorkerThread(parent)
    , m_paths(paths)
    , m_subfolders(subfolders)
    , m_includeHidden(includeHidden)
    , m_mode(mode)
    , m_nameFilter(pattern, true)
    , m_minimumSize(minimumSize)
{
}

DuplicatesThread::~DuplicatesThread()
{
    requestInterruption();
    wait();
}

void DuplicatesThread::setHook(Hook hook)
{
    hookSlot() = std::move(hook);
}

void DuplicatesThread::run()
{
    m_throttle.restart();
    for (const Path& root : std::as_const(m_paths)) {
        if (isInterruptionRequested())
            return;
        // A location typed as a link is the folder it leads to.
        const QString resolved = FileSystem::resolvedPath(root.toString());
        searchDir(resolved.isEmpty() ? root : Path::fromString(resolved, true));
    }
    reportProgress(Path(), true);
}

void DuplicatesThread::searchDir(const Path& folder)
{
    TreeWalk walk;
    walk.entering = [this](const PathInfo& dir, int depth) {
        if (depth > 0 && (!m_subfolders || (!m_includeHidden && !CorePreferences::isItemVisible(dir))))
            return TreeWalk::Visit::Skip;
        const FileSystem::Identity identity = FileSystem::identity(dir.path.toString());
        if (!identity.isNull()) {
            if (m_searchedDirs.contains(identity))
                return TreeWalk::Visit::Skip;
            m_searchedDirs.insert(identity);
        }
        reportProgress(dir.path, false);
        return TreeWalk::Visit::Enter;
    };
    // Links are left alone; the walk never enters one.
    walk.item = [this](const PathInfo& item, int) {
        if (isInterruptionRequested())
            return false;
        if (!item.isSymLink() && item.path.isFile())
            checkFile(item);
        return true;
    };
    walk.walk(FileSystem::getPathInfo(folder));
}

void DuplicatesThread::checkFile(const PathInfo& file)
{
    reportProgress(file.path, false);
    callHook(HookPoint::File, file.path);
    if (file.size < m_minimumSize || !m_nameFilter.hasMatch(file.path))
        return;

    const qint64 key = m_mode == Name ? qint64(qHash(file.path.name(), 0)) : file.size;
    QList<Bucket>& buckets = m_buckets[key];
    qint64 fileHeadHash = -1;
    FileSystem::Stamp fileStamp;
    const bool byContent = m_mode == Content || m_mode == NameAndContent;
    // By content, a group of one size holds as many buckets as contents:
    // only those whose first bytes hash alike are candidates, found through
    // an index instead of a pass over all of them.
    QList<int>* candidates = nullptr;
    if (byContent && !buckets.isEmpty()) {
        hashHeads(key, buckets);
        if (!headHash(file.path, fileHeadHash))
            fileHeadHash = -2;  // unreadable: like no bucket's
        candidates = &m_bucketsByHead[key][fileHeadHash];
    }
    const qsizetype count = candidates ? candidates->size() : buckets.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (isInterruptionRequested())
            return;
        if (checkFilesInBucket(file, buckets[candidates ? candidates->at(i) : i], fileHeadHash, fileStamp))
            return;
    }
    Bucket bucket;
    bucket.id = m_nextBucketId++;
    bucket.headHash = fileHeadHash;
    bucket.files.append(file);
    bucket.stamps.append(fileStamp);
    if (candidates)
        candidates->append(int(buckets.size()));
    buckets.append(bucket);
}

void DuplicatesThread::hashHeads(qint64 key, QList<Bucket>& buckets)
{
    // Only the first bucket of a group may lack its hash: it was opened alone.
    Bucket& first = buckets.first();
    if (first.headHash != -1)
        return;
    const qsizetype representative = existingMember(first);
    if (representative < 0 || !headHash(first.files.at(representative).path, first.headHash))
        first.headHash = -2;
    m_bucketsByHead[key][first.headHash].append(0);
}

qsizetype DuplicatesThread::existingMember(const Bucket& bucket) const
{
    for (qsizetype i = 0; i < bucket.files.size(); ++i) {
        if (FileSystem::exists(bucket.files.at(i).path.toString()))
            return i;
    }
    return -1;
}

bool DuplicatesThread::isOtherNameOfMember(const PathInfo& file, Bucket& bucket, FileSystem::Stamp& fileStamp)
{
    if (fileStamp.isNull())
        fileStamp = FileSystem::stamp(file.path);
    if (fileStamp.isNull())
        return false;
    for (qsizetype i = 0; i < bucket.files.size(); ++i) {
        FileSystem::Stamp& member = bucket.stamps[i];
        if (member.isNull())
            member = FileSystem::stamp(bucket.files.at(i).path);
        if (member.identity == fileStamp.identity)
            return true;
    }
    return false;
}

bool DuplicatesThread::checkFilesInBucket(const PathInfo& file, Bucket& bucket, qint64& fileHeadHash,
                                          FileSystem::Stamp& fileStamp)
{
    // The members of a bucket share their name (by name) and their first
    // bytes (by content): the cheap tests go first, the look at which member
    // still exists only for a candidate.
    if (m_mode != Content && file.path.name() != bucket.files.first().path.name())
        return false;
    if ((m_mode == Content || m_mode == NameAndContent) && fileHeadHash != -1 && bucket.headHash != -1
        && fileHeadHash != bucket.headHash)
        return false;
    const qsizetype place = existingMember(bucket);
    if (place < 0)
        return false;
    const PathInfo& representative = bucket.files.at(place);
    // Placed already: the bucket holds it under its other name.
    if (isOtherNameOfMember(file, bucket, fileStamp))
        return true;
    // Both stamps (taken just now, unless the file could not be looked at)
    // come from before the content is read: a change while it is compared
    // or after shows against them when a member is to be deleted.
    FileSystem::Stamp& representativeStamp = bucket.stamps[place];
    if (representativeStamp.isNull())
        representativeStamp = FileSystem::stamp(representative.path);
    if (m_mode == Content || m_mode == NameAndContent) {
        if (!checkHash(file, representative, bucket, fileHeadHash))
            return false;
        const auto abort = [this, &file] {
            callHook(HookPoint::CompareBlock, file.path);
            return isInterruptionRequested();
        };
        if (!m_comparer.filesEqual(file.path, representative.path, abort))
            return false;
    }

    if (bucket.files.size() == 1)
        m_pending.append(DuplicatesResult{representative, bucket.id, representativeStamp});
    m_pending.append(DuplicatesResult{file, bucket.id, fileStamp});
    bucket.files.append(file);
    bucket.stamps.append(fileStamp);
    return true;
}

bool DuplicatesThread::checkHash(const PathInfo& file, const PathInfo& representative, Bucket& bucket,
                                 qint64& fileHeadHash)
{
    if (fileHeadHash == -1 && !headHash(file.path, fileHeadHash))
        return false;
    if (bucket.headHash == -1 && !headHash(representative.path, bucket.headHash))
        return false;
    return fileHeadHash == bucket.headHash;
}

void DuplicatesThread::reportProgress(const Path& path, bool force)
{
    if (m_throttle.holds(force))
        return;
    emit progressReported(path, m_pending);
    m_pending.clear();
    m_throttle.restart();
}

}
