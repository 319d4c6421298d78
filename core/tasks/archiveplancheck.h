#pragma once

#include "core/paths/path.h"
#include "core/paths/result.h"
#include "core/tasks/archives/archiveitem.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/transferinfo.h"

namespace OB {

class AbstractTask;
class ArchiveChange;

// For a job whose change of an archive has just taken its turn
// (ArchiveChange::begin()): whether the task's plan still holds for the
// archive as the change found it, and where another change came first (in
// this program or another run of it), the plan made again from the archive
// as it is now. What the plan saw of an item and what the answers about it
// were given on count, nothing else: an item that came, went or changed
// meanwhile is settled again, an answer to replace or delete it holds no
// longer, and nothing is replaced or deleted that the user has not seen.
class ArchivePlanCheck
{
public:
    ArchivePlanCheck(AbstractTask* task, const ArchiveChange& change);

    // Whether the archive file is the version the plan was made from, or
    // what the task's own changes made of it: then nothing needs a look.
    bool holds() const;

    // Transfers into the archive, planned from the listing of the archive,
    // checked against `now`, its records as the change found them. A
    // transfer whose target is not what the plan saw is a conflict of its
    // own: settled by the answers for all that leave it alone, else asked
    // about on its own (saying that an answer to replace it was about
    // another item). A folder that came where a folder goes is merged when
    // the plan has its items; a target that went is free. With
    // `sourcesInside` the sources lie in the same archive (a move or a rename
    // in it) and must still be there as the kind of item planned, else the
    // job is refused. True goes on with the plan as it now stands; false
    // when the user cancelled or the plan is refused (status() tells).
    bool settleTransfers(TransferInfos& infos, const ArchiveItems& now, bool sourcesInside);
    // Deletions of items of the archive: an item that went needs nothing;
    // any other one that is not as it was (a file in a folder that came
    // meanwhile) is deleted only as it is now when the user says so, asked
    // once for all of them; No ends the task. `paths` keeps what is to go.
    bool settleDeletions(Paths& paths, const ArchiveItems& now);

    // Why a settling did not go on: cancelled by the user, or the refusal.
    const Result& status() const { return m_status; }

    // After the change committed: the task's later changes of the archive
    // start from what this one made.
    static void committed(AbstractTask* task, const ArchiveChange& change);

private:
    AbstractTask* m_task;
    Path m_archiveFile;
    bool m_holds = true;
    // What the plan was made from, sorted by path; empty when the plan took
    // no listing of the archive.
    ArchiveItems m_planned;
    bool m_hasPlanned = false;
    Result m_status{Result::Success};
};

}
