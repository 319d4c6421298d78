#pragma once

#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"
#include "core/paths/namefilter.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/reportthrottle.h"
#include "core/services/workerthread.h"
#include "gui/tools/duplicatesresults.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

namespace OB {

// Walks folders on a thread of its own and sorts every file into groups
// ("buckets") of files equal by the chosen criterion; reports each file that
// joins a group of at least two, at most once per report delay and once more
// at the end. One file is never listed twice: each folder is searched once,
// and a second name of a file already in a group is not a copy of it. One
// object serves one search; an abort is requestInterruption().
class DuplicatesThread : public WorkerThread
{
    Q_OBJECT

public:
    enum SearchMode { Content = 0, Name = 1, NameAndSize = 2, NameAndContent = 3 };

    struct Bucket
    {
        int id = -1;
        // Of the first 4096 bytes of the representative; -1 until computed.
        qint64 headHash = -1;
        // In the order they joined; the first opened the bucket.
        PathInfos files;
        // Of each file, taken when a file of the same key comes along, before
        // any content is compared (its identity tells another name of a
        // member); null until then.
        QList<FileSystem::Stamp> stamps;
    };

    DuplicatesThread(const Paths& paths, SearchMode mode, const QString& pattern, qint64 minimumSize,
                     bool subfolders, bool includeHidden, QObject* parent);
    // Asks the walk to stop and waits for it.
    ~DuplicatesThread() override;

    // Called on the search thread before each file is examined and before
    // each block of a byte comparison (with the file being compared); lets a
    // test change the tree or abort at a chosen point. Empty by default.
    enum class HookPoint { File, CompareBlock };
    using Hook = std::function<void(HookPoint point, const Path& path)>;
    static void setHook(Hook hook);

signals:
    void progressReported(const OB::Path& path, const OB::DuplicatesResults& results);

protected:
    void run() override;

private:
    void searchDir(const Path& folder);
    void checkFile(const PathInfo& file);
    bool checkFilesInBucket(const PathInfo& file, Bucket& bucket, qint64& fileHeadHash, FileSystem::Stamp& fileStamp);
    // Whether the file is a member of the bucket under another name (a hard
    // link, or a bind mount's view of it): the same file, no duplicate. Takes
    // the stamps of the file and the members that lack theirs.
    static bool isOtherNameOfMember(const PathInfo& file, Bucket& bucket, FileSystem::Stamp& fileStamp);
    // Gives the group's buckets their hashes and puts them into the index.
    void hashHeads(qint64 key, QList<Bucket>& buckets);
    // The place of the first member of the bucket that still exists; -1 when none does.
    qsizetype existingMember(const Bucket& bucket) const;
    bool checkHash(const PathInfo& file, const PathInfo& representative, Bucket& bucket, qint64& fileHeadHash);
    void reportProgress(const Path& path, bool force);

    Paths m_paths;
    bool m_subfolders;
    bool m_includeHidden;
    SearchMode m_mode;
    NameFilter m_nameFilter;
    ReportThrottle m_throttle;
    qint64 m_minimumSize;
    FileComparer m_comparer;
    QHash<qint64, QList<Bucket>> m_buckets;
    // By content: the buckets of each group (their indices) by the hash of
    // their first bytes (-2 when they could not be read).
    QHash<qint64, QHash<qint64, QList<int>>> m_bucketsByHead;
    int m_nextBucketId = 0;
    // Every folder is searched once, however often the locations name it
    // (the same folder twice, one inside another, a link or a bind mount).
    QSet<FileSystem::Identity> m_searchedDirs;
    DuplicatesResults m_pending;
};

}
