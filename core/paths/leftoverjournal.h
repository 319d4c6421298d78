#pragma once

#include "core/paths/path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace OB {

// Items that a run makes beside the user's files and removes or renames
// before it ends: the partial file of a copy, the work folder of an archive
// change, the old item a replacement sets aside. While one exists, a record
// of it stands in the run's own folder, so that when the run ends abruptly
// the next start removes what it left (cleanUp()), and only that: an item is
// removed only while it is still the one that was made (device and inode, at
// the path recorded).
class LeftoverJournal
{
public:
    LeftoverJournal() = delete;

    // Where records are kept: the run's folder (the journal is a folder
    // inside it), asked on each record (it is made on demand). It lies where
    // a reboot does not empty it. Without one nothing is recorded.
    using DirProvider = std::function<Path()>;
    static void setDirProvider(DirProvider provider);

    // The record of one item, from before it is made until it has gone or
    // taken its final name. Removing the record is the owner's last step.
    class Entry
    {
    public:
        Entry() = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        // Whether a record was written; without one the item is not removed
        // after an abrupt end, though its name still tells what it is.
        bool isRecorded() const { return !m_record.isEmpty(); }
        // Records the identity of the item now at the path (links not
        // followed); call once it is made. False when it cannot be recorded.
        bool made();
        // Of a replacement: the old item was looked at and is to go. Until
        // then the start after an abrupt end puts it back; from then on it
        // finishes the replacement. False when it cannot be recorded.
        bool oldItemChecked();
        // The item has gone or has its final name: the record goes.
        void release();
        // The item stays as it is: the record outlives the entry, for the
        // next start to settle.
        void keep();

    private:
        friend class LeftoverJournal;
        QString m_item;
        QString m_record;
        // Of a replacement: the record once its old item was checked.
        QByteArray m_checkedContent;
    };

    // Records `item` (a path to be made, file or folder) before it is made.
    static Entry record(const QString& item);
    // Makes a new folder in `parent` (made first where missing) under a free
    // name of `pattern`, whose "{}" becomes a number drawn at random, with
    // `mode`: recorded before it is made, so that no end of the run leaves
    // it unnamed. `entry` receives the record, to be released once the folder
    // has gone. Null, errno telling why, when none can be made.
    static Path makeDir(const Path& parent, const QString& pattern, int mode, Entry& entry);

    // A pattern of free names (see FileSystem::generateUniqueName) for
    // temporary files in `folder`, however many: the folder is recorded
    // once a run with its identity, and the names carry this run's own mark,
    // so that the next start removes the files left under them after an
    // abrupt end. A record for each file would cost more than the copy of a
    // small one. Without a journal, `stem` followed by the number.
    static QString filePattern(const Path& folder, const QString& stem);
    // A pattern of free names that carry this run's mark, `stem` first,
    // without a record of their folder.
    static QString runPattern(const QString& stem);

    // Records a replacement before it starts: `replacing` is to take the
    // name of `target`, whose item goes to `aside` until it is deleted (or,
    // where the two swap names, first to the name of `replacing`). The
    // identities of both items as they are now go with their paths. After an
    // abrupt end, the next start gives each item its name back, the old one
    // the target's and the new one its own, until the old item was checked
    // (Entry::oldItemChecked()); from then on it removes the old item,
    // wherever of the two names it is, once the replacement is in place.
    // Where a name is taken, it names the old item where it is and removes
    // nothing.
    static Entry recordReplacement(const Path& target, const Path& replacing, const Path& aside);

    // What a dead instance's journal held.
    struct Outcome
    {
        QStringList removed;
        // Still there and not removed: made but never recorded as made, or
        // not removable; the user is told of these.
        QStringList left;
        // Replacements that had not gone so far that the old item was to
        // go: each old item is whole under its name again.
        QStringList restored;
        // Old items of replacements that could not get their names back, at
        // the names they are kept under.
        QStringList keptAside;
    };
    // Removes what the journal in `instanceDir`, the folder of a run that has
    // ended, names and what is still the item recorded, and the files under a
    // recorded folder's pattern while the folder is still the one recorded.
    // Items replaced since (another identity) are the user's and stay
    // unnamed.
    static Outcome cleanUp(const Path& instanceDir);
    // Settles the journals of all runs in `runsDir` that have ended (nobody
    // holds their folder's lock), as cleanUp() does, and deletes their
    // folders.
    static Outcome cleanUpEndedRuns(const Path& runsDir);

    // The journal's folder inside an instance's temporary folder.
    static QString dirName();
};

}
