#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/transferinfo.h"

#include <QList>
#include <QtGlobal>

namespace OB {

class AbstractTask;

// Looking at a plan of transfers. A plan is in pre-order: every folder's
// transfer is directly followed by the transfers of the items below it, which
// are the transfers that follow it while their sources lie below its source.
//
// A folder conflict is a real folder onto an existing real folder; a file
// conflict is anything else onto anything else but a real folder. Both count
// only on transfers not marked skip.
namespace TransferUtils {

// --- The checks the transfer task runs while it plans; false means aborted ---

// Asks once for all folder conflicts (not at all while existing folders are
// merged automatically) and applies the answer to each of them. A folder to
// be replaced is marked overwrite.
bool checkDirConflicts(AbstractTask* task, TransferInfos& infos);
// One file conflict is asked as a single conflict without "Apply to all",
// several as one question over the whole plan, whose marks it edits.
bool checkFileConflicts(AbstractTask* task, TransferInfos& infos);
// Links with an absolute target cannot go into an archive: they are marked
// skip, and the user is asked whether to go on without them.
bool checkCompressSymlinks(AbstractTask* task, TransferInfos& infos);

// --- Cutting a plan and picking what the jobs need ---

// The transfer at `start` with the transfers after it that come from below
// its source folder and go below its target folder.
TransferInfos getTransferInfoGroup(const TransferInfos& infos, int start);
// The unskipped files, and the unskipped folders with nothing planned
// directly below them.
TransferInfos getFilesAndEmptyDirs(const TransferInfos& infos);
// What moves as whole items: a folder with nothing skipped below it moves
// whole, otherwise what below it can.
TransferInfos getActualMoveTransferInfos(const TransferInfos& infos);
// The transfers a move by renaming carries out: unskipped ones, where a
// merged folder counts only when everything below it can be moved too, and
// the contents of a folder that moves whole are left out.
TransferInfos getMovableTransferInfos(const TransferInfos& infos);
// A real folder planned onto an existing real folder.
bool isDirOntoDir(const TransferInfo& info);
// Such a folder that is merged item by item; one marked overwrite replaces
// the existing folder instead.
bool isMergedDir(const TransferInfo& info);

// Of the unskipped transfers, in order.
Paths getSources(const TransferInfos& infos);
Paths getTargets(const TransferInfos& infos);
// The existing targets that are replaced; merged folders stay.
Paths getConflicts(const TransferInfos& infos);
qint64 getConflictsSize(const TransferInfos& infos);
// What a move by copying deletes afterwards, every item after everything
// below it; a folder with anything skipped below it stays.
Paths getSourcesToDelete(const TransferInfos& infos);

// Whether the local item (every link on its way followed) is the folder or
// lies inside it under any of the folder's names: a link to it, a bind mount
// of it, or one of a folder inside it, which a walk up from the item never
// passes (FileSystem::folderViews()).
bool isSameOrInside(const Path& item, const Path& folder);

// --- Transfers onto names that other transfers of the plan free ---

// One name in one folder: the folders are compared by identity where their
// local paths differ (another path to the same folder).
bool isSameEntry(const Path& a, const Path& b);
// For each transfer, the index of the other transfer whose source has the
// name that its target takes, or -1.
QList<int> findTargetHolders(const TransferInfos& infos);
// A transfer onto the source of a skipped transfer would have to replace an
// item of its own task: it is marked skip too, also along chains. Returns
// how many it marked.
int skipTransfersOntoStayingSources(TransferInfos& infos);
// Puts every whole item (a transfer and everything planned below it) after
// the one that frees the name it takes, among the items of one folder that
// follow each other. A cycle starts with its first member in plan order,
// which then has to wait under a temporary name; its other members follow
// from the one that takes that member's name.
void orderByFreedNames(TransferInfos& infos);

// Appends the transfer of `items[index]` (pre-ordered infos), its target
// rebased from `sourceBase` onto `targetBase`, then those of the items below
// it; `index` ends after them. With `checkTargets` the existing targets are
// looked up, below a target folder that does not exist no more.
void generateTransferInfos(const Path& sourceBase, const Path& targetBase, const PathInfos& items,
                           bool checkTargets, int& index, TransferInfos& out);

}

}
