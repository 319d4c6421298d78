#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/transferinfo.h"
#include "core/tasks/weightrange.h"

#include <QSet>

namespace OB {

class ProgressIncrementer;

// Takes items out of an archive into a local folder: they are extracted into a
// temporary folder inside the target folder and then moved into place, merging
// into existing folders. For a move, only the items that reached their place
// are deleted from the archive afterwards.
class ExtractItemsJob : public AbstractJob
{
public:
    ExtractItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource);

    // Entries of the extracted items that the archive's listing left out
    // (names that lead out of the target or through a link), and every copy
    // of an entry held more than once that a later copy replaces. Neither is
    // ever extracted, nor deleted from the archive by a move.
    void setLeftOut(const QStringList& unsafe, const QStringList& replaced);

    void execute() override;

private:
    // What was left out (refused links, the entries of setLeftOut) is named in
    // one message and counted as skipped, and with it the items the archiver
    // could not make, counted as failed; false when the task is aborted
    // meanwhile.
    bool tellLeftOut(const SevenZipArchiver::RefusedLinks& links,
                     const SevenZipArchiver::UnwrittenItems& unwritten = {});
    bool moveItems(const TransferInfos& infos, ProgressIncrementer& incrementer, const Path& tempDir);
    bool doMoveItems(const TransferInfos& infos, int& index, ProgressIncrementer& incrementer, const Path& tempDir);
    // Moves the extracted item to the target of `info`; what is there is
    // replaced only on an answer that still holds for it.
    bool doMoveItem(const Path& from, TransferInfo& info, ProgressIncrementer& incrementer);
    // True when `from` lies below the temporary folder and `to` below the
    // chosen target folder, with no part that climbs out of them.
    bool isContained(const Path& from, const Path& to) const;
    // The archived items whose extracted copies all reached their place,
    // without those that lie below another one.
    Paths movedSources(const TransferInfos& sources) const;
    // The path, or where it holds an entry that stays in the archive the items
    // below it, without those entries and the folders above them.
    void addWithoutStaying(const Path& path, Paths& result) const;

    TransferInfos m_infos;
    TransferInfos m_movable;
    bool m_deleteSource;
    Path m_archiveFile;
    Path m_targetDir;
    Path m_tempDir;
    QSet<Path> m_moved;
    QStringList m_unsafe;
    QStringList m_replaced;
    // Entries that a move leaves in the archive: those not extracted.
    QSet<Path> m_staying;
    WeightRange m_extractRange;
    WeightRange m_moveRange;
    WeightRange m_deleteRange;
};

}
