#pragma once

#include "core/paths/path.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace OB {

// Items that a run makes beside the user's files and removes or renames
// before it ends: the partial file of a copy, the work folder of an archive
// change. While one exists, a record of it stands in the instance's
// temporary folder, so that when the instance ends abruptly the next start
// removes what it left (cleanUp()), and only that: an item is removed only
// while it is still the one that was made (device and inode).
class LeftoverJournal
{
public:
    LeftoverJournal() = delete;

    // Where records are kept: the instance's temporary folder, asked on each
    // record (it is made on demand). Without one nothing is recorded.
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
        // The item has gone or has its final name: the record goes.
        void release();

    private:
        friend class LeftoverJournal;
        QString m_item;
        QString m_record;
    };

    // Records `item` (a path to be made, file or folder) before it is made.
    static Entry record(const QString& item);

    // A pattern of free names (see FileSystem::generateUniqueName) for
    // temporary files in `folder`, however many: the folder is recorded
    // once a run with its identity, and the names carry this run's own mark,
    // so that the next start removes the files left under them after an
    // abrupt end. A record for each file would cost more than the copy of a
    // small one. Without a journal, `stem` followed by the number.
    static QString filePattern(const Path& folder, const QString& stem);

    // What a dead instance's journal held.
    struct Outcome
    {
        QStringList removed;
        // Still there and not removed: made but never recorded as made, or
        // not removable; the user is told of these.
        QStringList left;
    };
    // Removes what the journal in `instanceDir`, the temporary folder of an
    // instance that has ended, names and what is still the item recorded, and
    // the files under a recorded folder's pattern while the folder is still
    // the one recorded. Items replaced since (another identity) are the
    // user's and stay unnamed.
    static Outcome cleanUp(const Path& instanceDir);

    // The journal's folder inside an instance's temporary folder.
    static QString dirName();
};

}
