#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/tasks/abstracttask.h"

#include <QHash>
#include <QList>

namespace OB {

// Deletes items or moves them to the trash: one job for each run of local
// items and one for the items of each archive, in the order of the sorted
// paths. The trash cannot hold items inside archives: the user is asked
// before they are deleted for good.
class DeleteItemsTask : public AbstractTask
{
    Q_OBJECT

public:
    DeleteItemsTask(const Paths& paths, bool moveToTrash);
    // Sends changes to `broadcastTarget` and times by `clock`; for tests.
    DeleteItemsTask(const Paths& paths, bool moveToTrash, Broadcast* broadcastTarget,
                    const StopWatch::Clock& clock = {});

    bool prepare() override;
    // A deletion always runs at once.
    bool isQueueable() const override { return false; }
    // Up to ten files or links, none inside an archive.
    bool isTrivial() const override;
    QString title() const override;

    // Sorted, without items that lie below another one.
    const Paths& paths() const { return m_paths; }

    // The user was told already that the items inside archives are deleted
    // for good, not moved to the Trash: the task does not ask again.
    void setArchivedDeletionConfirmed(bool confirmed) { m_archivedDeletionConfirmed = confirmed; }

    // Each of these items goes only while it still has its stamp: one that
    // changed, was replaced or went since it was looked at is left alone,
    // asked about and announced by itemKept(). Set before the task starts.
    void setExpectedStamps(const QHash<Path, FileSystem::Stamp>& stamps) { m_expectedStamps = stamps; }
    const QHash<Path, FileSystem::Stamp>& expectedStamps() const { return m_expectedStamps; }

    // A file with the content of an item to delete that stays, with its
    // stamp from when it was found equal; never one of the task's paths.
    struct KeptCopy
    {
        Path path;
        FileSystem::Stamp stamp;
    };
    using KeptCopies = QList<KeptCopy>;
    // Each of these items goes only while one of its kept copies still has
    // its stamp and is another file than the item, not a second name of it:
    // the user let it go for that copy. Else the item stays, asked about, and
    // each of its copies that no longer counts is announced by
    // keptCopyChanged(). Set before the task starts.
    void setKeptCopies(const QHash<Path, KeptCopies>& copies) { m_keptCopies = copies; }

    // On the task's thread.
    void keepItem(const Path& path) { emit itemKept(path); }
    void announceKeptCopyChanged(const Path& path) { emit keptCopyChanged(path); }

signals:
    // An item with an expected stamp that was not as expected and stays.
    void itemKept(const OB::Path& path);
    // A kept copy that changed, was replaced or went since it was found, or
    // that is the item's own file under another name.
    void keptCopyChanged(const OB::Path& path);

private:
    void setPaths(const Paths& paths);
    bool confirmPermanentArchiveDeletion();
    // Notes the listing of the archive that the deletion of its items was
    // chosen from, for the job that deletes them.
    void noteListing(const Path& archive);

    Paths m_paths;
    QHash<Path, FileSystem::Stamp> m_expectedStamps;
    QHash<Path, KeptCopies> m_keptCopies;
    bool m_moveToTrash;
    bool m_archivedDeletionConfirmed = false;
    bool m_skipAllMissing = false;
};

}
