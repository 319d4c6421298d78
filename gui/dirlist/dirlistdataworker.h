#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/archives/cachedarchive.h"

#include <QObject>

#include <functional>

namespace OB {

// The polling work of one directory listing, on the shared service thread:
// lists the folder again (or checks the archive file) and answers that
// nothing changed, with the new listing, or with the listing of the nearest
// ancestor that can be listed when the folder is gone. Keeps no state between
// requests; the request id travels back untouched.
class DirListDataWorker : public QObject
{
    Q_OBJECT

public:
    // How a local folder is listed: FileSystem::loadUnsortedDirContents
    // unless another is given (tests inject failures through it).
    using Lister = std::function<PathInfos(const Path& dir, ErrorCode& code, int reserve)>;

    explicit DirListDataWorker(Lister lister = Lister());

    // Whether a folder whose listing failed is gone. A failure while the
    // folder is still there (no access, no free descriptor, an I/O error) may
    // pass and must not move the listing away from it.
    static bool isGone(const Path& dir);

    void checkDir(int id, const OB::Path& dir, const OB::PathInfos& lastRawListing);
    void checkArchive(int id, OB::Path dir, OB::CachedArchive archive);

signals:
    void dirContentsChanged(int id, OB::Path dir, OB::PathInfos sorted, OB::PathInfos raw);
    void archiveContentsChanged(int id, OB::Path dir, OB::PathInfos infos, OB::CachedArchive archive);
    void contentsUnchanged(int id);

private:
    PathInfos list(const Path& dir, ErrorCode& code, int reserve) const;
    bool arePathInfosEqual(const PathInfos& a, const PathInfos& b) const;
    // Answers with the nearest listable ancestor of a folder that is gone.
    void checkParentDirs(int id, Path dir);

    Lister m_lister;
};

}
