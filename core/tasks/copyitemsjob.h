#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/transferinfo.h"

#include <QList>

#include <vector>

namespace OB {

// Copies files, symbolic links and folders between local folders with byte
// progress and, for a move across drives, deletes each source once its copy is
// complete. Nothing is lost on the way: an existing target is replaced only by
// a complete new item, and a source is deleted only after a copy of the same
// size is in place; a folder's source goes only when everything in it went.
// A folder is made no more open than its source and gets the source's mode and
// times once its last item is in, as `cp -a` does.
class CopyItemsJob : public AbstractJob
{
public:
    // `infos` in pre-order: every folder directly followed by the items below it.
    CopyItemsJob(AbstractTask* task, const TransferInfos& infos, bool deleteSource);

    void execute() override;

private:
    bool doExecute(int& index);
    bool copyFile(TransferInfo& info);
    bool copySymLink(TransferInfo& info);

    // How the target folder of a folder's copy came to be.
    struct MadeDir
    {
        // Made by this job, not merged into; it takes the source's mode and
        // times once its content is in.
        bool made = false;
        // Set when the folder replaces an item: its content goes there first.
        Path staging;
        // The staging folder's, while it has not taken its place; for a new
        // folder filled under its own name, its name, while it is filled.
        LeftoverJournal::Entry record;
        FileSystem::DirAttributes source;
        // The folder its contents go into, held open.
        FileSystem::TargetFolder folder;
    };
    bool makeDir(TransferInfo& info, MadeDir& dir);
    bool handleSingleItemConflict(TransferInfo& info);
    // An answer to replace the target holds only for what the user was
    // shown; false when the item is left out or the task was aborted.
    bool confirmReplacing(TransferInfo& info);
    bool deleteSourceAfterCopy(const TransferInfo& info);

    // The new item was made under a temporary name beside the target; it takes
    // the target's place, and only then is the old item deleted. The answer
    // to replace is looked at again first: Canceled when the item is left out
    // on a new answer or the task was aborted, the temporary item gone.
    ErrorCode moveIntoPlace(const Path& temporary, TransferInfo& info);
    // Moves the new item to the target's name, replacing what is there on an
    // answer that covers it; tells what a replacement left of the old item.
    FileSystem::Replacement putInPlace(const Path& item, const TransferInfo& info);
    ErrorCode copyFileReplacing(TransferInfo& info);
    ErrorCode copySymLinkReplacing(TransferInfo& info);
    bool finishStagedDir(const Path& staging, TransferInfo& info, bool complete);
    // The deletions held back while staged folders were filled; false when
    // any source stays.
    bool deleteDeferredSources();
    // `lookError` takes the system's error number when the source or the
    // copy cannot be looked at, which says nothing of the copy.
    bool copyIsComplete(const TransferInfo& info, int& lookError) const;
    // The items below a folder whose target changed go below its new target.
    void retargetContents(int from, const Path& oldTarget, const Path& newTarget);
    bool reportProgress(qint64 done, qint64 total);
    // The open folder an item goes into: that of the folder being filled, or
    // for a top item the target folder, opened by its path.
    FileSystem::TargetFolder* folderOf(const Path& item);
    // The folder being filled moved away, or another item took its name:
    // said, with where what was copied is; counted as failed when `counted`.
    void tellFolderMoved(const TransferInfo& info, const FileSystem::TargetFolder& folder, bool counted);

    TransferInfos m_infos;
    bool m_deleteSource;
    QList<qint64> m_itemWeights;
    qint64 m_weightBefore = 0;
    qint64 m_currentItemWeight = 0;
    // How many staged folders the current item lies in, and the sources
    // whose deletion waits for them (contents before their folders).
    int m_stagingDepth = 0;
    QList<TransferInfo> m_deferredDeletions;
    // How many new folders filled under their own names the current item
    // lies in: only the outermost is named after an abrupt end.
    int m_fillingDepth = 0;
    // The folder of the last top item copied, opened once for all the top
    // files, not for each of them.
    FileSystem::TargetFolder m_targetFolder;
    // The folders the current item lies in, each opened through the one
    // above it when the job made or found it.
    std::vector<FileSystem::TargetFolder> m_folders;
    // Why the current step's last replacement did not take place, when it
    // found that itself (a folder of the old item that cannot be read).
    QString m_replaceReason;
};

}
