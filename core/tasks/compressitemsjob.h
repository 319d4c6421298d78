#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/transferinfo.h"
#include "core/tasks/weightrange.h"

namespace OB {

// Puts local items into a new or an existing archive, replacing conflicting
// entries, and for a move deletes the sources once they are in the archive.
// All its runs are one change of the archive (ArchiveChange): a failed or
// aborted compression leaves the archive as it was.
class CompressItemsJob : public AbstractJob
{
public:
    CompressItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource,
                     const CompressOptions& options);

    void execute() override;

    // A new archive takes the place of the file there, which stays whole
    // until the new one is complete.
    void setReplacesArchive(bool replaces) { m_replacesArchive = replaces; }
    // The archive must still be the one a member was taken from at `origin`
    // (ArchiveChange::setOrigin()): the write-back of an edited member.
    void setArchiveOrigin(const FileSystem::Stamp& origin, ArchiveChange::OriginDigest digest = {})
    {
        m_origin = origin;
        m_originDigest = std::move(digest);
    }

private:
    TransferInfos m_infos;
    bool m_deleteSource;
    CompressOptions m_options;
    Path m_baseDir;
    Path m_archiveFile;
    // The targets lie where the archiver stores the items relative to the
    // base folder, so no rename is needed.
    bool m_directCompress = false;
    bool m_replacesArchive = false;
    FileSystem::Stamp m_origin;
    ArchiveChange::OriginDigest m_originDigest;
    // In the order of the work.
    WeightRange m_deleteConflictsRange;  // setting the replaced entries aside
    WeightRange m_compressRange;
    WeightRange m_renameRange;
    WeightRange m_finishRange;           // deleting what was set aside
    WeightRange m_deleteRange;
};

}
