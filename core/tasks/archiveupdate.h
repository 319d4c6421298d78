#pragma once

#include "core/paths/path.h"
#include "core/tasks/archives/archiveitem.h"
#include "core/tasks/archives/sevenziparchiver.h"

#include <QString>
#include <QStringList>

namespace OB {

// Adds entries to an archive, or moves entries inside it, so that no entry is
// lost on the way. Every archiver run changes the archive whole or not at
// all; the steps in between are arranged so that each can be undone:
// 1. the entries that new ones replace, and a top-level entry that stands
//    where the archiver first stores the new ones, are renamed into a folder
//    of a unique name (set aside);
// 2. the caller adds the new entries (compress) or moves entries;
// 3. the new entries are renamed to their targets, in the same run that brings
//    back what only stood in the way;
// 4. what was set aside is deleted.
// After a failed or aborted step 2 or 3, rollBack() takes out what was added
// and puts back what was set aside; inside a change of the archive
// (ArchiveChange), which is dropped whole, there is nothing to take back. The
// driver keeps what it learned (the archive's password) from one step to the
// next.
class ArchiveUpdate
{
public:
    ArchiveUpdate(SevenZipArchiver& archiver, const Path& archiveFile);

    // Reads what the archive holds (nothing when it does not exist yet) and
    // picks the name of the folder that holds set-aside entries. False when
    // the archive cannot be listed; the driver's status tells why.
    bool begin();
    bool archiveExisted() const { return m_existed; }
    // What begin() read: the archive's records as they are now.
    const ArchiveItems& entries() const { return m_entries; }

    // New entries of an archive that holds encrypted ones get its password:
    // the one that opened the listing, a remembered one, or one the user gives
    // through the driver's callback, tried on an entry first. Options that
    // carry a password of their own are kept. False when none is given or it
    // is wrong.
    bool encryptLikeArchive(CompressOptions& options);

    // Step 1. `inTheWay` are the first names of where the archiver stores the
    // new entries before they are renamed; none when they go straight to
    // their targets.
    bool setAside(const Paths& replaced, const QStringList& inTheWay);
    // Step 3: `stored[i]` becomes `targets[i]`; what else the archiver stored
    // below the first names of step 1 goes with the set-aside entries.
    bool putInPlace(const Paths& stored, const Paths& targets);
    // Steps 1 to 3 for entries already in the archive, in one run: `sources[i]`
    // becomes `targets[i]` and the replaced entries are set aside.
    bool moveInto(const Paths& sources, const Paths& targets, const Paths& replaced);
    // Step 4, together with `alsoDelete`.
    bool finish(const Paths& alsoDelete = Paths());
    // After a failed or aborted step: `added` are entries that the caller's
    // step put straight at their targets. Runs without the caller's abort.
    void rollBack(const Paths& added = Paths());

private:
    // A path of the archive moved below the set-aside folder `part` ("r" for
    // replaced entries, "k" for the entry in the way, "n" for leftovers).
    Path aside(const Path& path, const QString& part) const;
    bool rename(const Paths& from, const Paths& to);
    void clearTheWay(Paths& from, Paths& to) const;

    SevenZipArchiver& m_archiver;
    Path m_archiveFile;
    Path m_root;
    ArchiveItems m_entries;
    bool m_existed = false;
    Path m_asideDir;
    Paths m_replaced;
    // Where the new entries are stored first, and which of those places held
    // entries of the archive (now set aside).
    Paths m_inTheWay;
    Paths m_inTheWayKept;
    // Whether the set-aside folder may hold anything.
    bool m_asideUsed = false;
};

}
