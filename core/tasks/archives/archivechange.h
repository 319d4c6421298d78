#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/path.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace OB {

class AccountLock;
class SevenZipArchiver;

// One change of an archive file, made so that the file is at every moment
// exactly the old archive or the new one. 7-Zip replaces an archive by
// deleting it and renaming its new version into place, which an abort or a
// crash can cut in two, so it never runs on the user's file:
// - the change works in a private folder beside the archive's real file (links
//   followed; a link stays a link), recorded in the leftover journal while it
//   exists, so that the start after a crash removes it; what the change
//   stages for the archive (members extracted from another, encrypted one)
//   lies in there too;
// - the archiver runs on another name of the file there, a symbolic link to
//   it (or a copy where the file system has none): the archiver reads the
//   archive through it and replaces the link, never the archive, whose
//   change time stays as it was;
// - commit() gives the new file the old one's mode, owner, group and extended
//   attributes and renames it over the real file in one step, and only while
//   that is still the file the change began with (its identity, size,
//   modification and change time), so that another program's change, or
//   another instance's, is never undone.
// Changes of one archive wait for each other, in the program and across its
// instances on the account (a lock of the account, AccountLock, keyed like
// the turn), from before the archive is looked at to the rename; abort,
// failure and crash leave the old archive. While a change runs, the driver it
// was made with runs every operation on the archive on the work file; what
// fails leaves its reason in the driver's status.
class ArchiveChange
{
public:
    enum class Kind {
        Update,   // the archive exists and changes
        Create,   // a new archive; an item that appears under its name meanwhile stays
        Replace,  // a new archive in the place of the file there, if any
    };

    ArchiveChange(SevenZipArchiver& archiver, const Path& archiveFile, Kind kind);
    // A change that was not committed leaves the archive as it was.
    ~ArchiveChange();
    ArchiveChange(const ArchiveChange&) = delete;
    ArchiveChange& operator=(const ArchiveChange&) = delete;

    // Gives the digest of the archive's content as a member was taken out of
    // it (originDigest()); may wait until it is known, or until `stop` says
    // so, and then gives none.
    using OriginDigest = std::function<QByteArray(const std::function<bool()>& stop)>;
    // The archive must still be the one that was looked at when a member was
    // taken out of it (originOf()), or what this program's own changes made of
    // it since; for the write-back of an edited member. Where only its change
    // time moved (its mode, owner, attributes or names changed, or it was
    // renamed away and back), the same content by `digest` will do.
    void setOrigin(const FileSystem::Stamp& origin, OriginDigest digest = {})
    {
        m_origin = origin;
        m_originDigest = std::move(digest);
    }
    // Fails at once (Result::ArchiveBusy) instead of waiting while another
    // change of the archive runs: for work that holds the user's input
    // meanwhile.
    void setWaits(bool waits) { m_waits = waits; }

    // Waits until no other change of the archive runs, in the program or in
    // another instance (the driver's callback is told, and may abort
    // meanwhile), then readies the work file.
    bool begin();
    // Puts the new archive in place. After a failure the archive is as it was.
    bool commit();

    const Path& archiveFile() const { return m_archive; }
    // The archive's real file as the change found it once it had its turn:
    // what it acts on (null for a new archive).
    const FileSystem::Stamp& foundVersion() const { return m_stamp; }
    // After commit(): the file it put in place, or the one it found when it
    // changed nothing.
    const FileSystem::Stamp& madeVersion() const { return m_made; }
    // What the archiver runs on while the change is under way.
    const Path& workFile() const { return m_workFile; }
    // A new folder inside the change's private work folder, gone with it,
    // also after a crash: for what the change stages on the way into the
    // archive. Null before begin() and when it cannot be made (errno tells).
    Path makeStagingDir() const;

    // What the write-back keeps of the archive a member was taken from.
    static FileSystem::Stamp originOf(const Path& archiveFile);
    // The SHA-256 digest of the content of the archive at `archiveFile` (links
    // followed) while it has the stamp `origin`, before and after the
    // reading; empty when it has another one, cannot be read, or `stop` said
    // so. Reads the whole file: never on the GUI thread.
    static QByteArray originDigest(const Path& archiveFile, const FileSystem::Stamp& origin,
                                   const std::function<bool()>& stop = {});
    enum class Origin {
        Same,      // the file it was, or what this program's own changes made of it
        Touched,   // the file it was, of its size and times, whose change time
                   // alone moved: the same content only if its digest says so
        Gone,      // nothing there: moved, renamed or deleted
        Replaced,  // another file took its name
        Changed,   // the file it was, its content changed by another program
    };
    // Without reading the file.
    static Origin compareOrigin(const Path& archiveFile, const FileSystem::Stamp& origin);

    // For tests: told when a change starts to wait for another one of the
    // same archive. Set while no change runs; an empty function removes it.
    static void setWaitHook(std::function<void(const Path& archiveFile)> hook);
    // For tests: called between the last look at the archive and the rename
    // that puts the new one in place, where a stalled process may stop.
    static void setBeforeRenameHook(std::function<void(const Path& archiveFile)> hook);
    // The lock that changes of the archive at `realFile` hold across
    // instances; empty when its folder cannot be looked at.
    static QString lockFilePath(const Path& realFile);

private:
    // The lock's file name in the account's folder of locks; empty when the
    // archive's folder cannot be looked at.
    static QString lockName(const Path& realFile);
    bool fail(const QString& reason);
    // The same with the system's words for `error`.
    bool fail(const QString& reason, int error);
    bool takeTurn();
    bool takeInstanceLock();
    // Tells that the change waits, once.
    void startWaiting();
    void stopWaiting();
    bool busy();
    void releaseTurn();
    bool makeWorkFile();
    bool copyIntoWork();
    // Removes the work folder and lets the next change of the archive run.
    void end();

    SevenZipArchiver& m_archiver;
    Path m_archive;
    Kind m_kind;
    FileSystem::Stamp m_origin;
    OriginDigest m_originDigest;
    bool m_waits = true;

    // The archive's real file and the stamp it had when the change began
    // (null for a new archive).
    Path m_realFile;
    FileSystem::Stamp m_stamp;
    FileSystem::Stamp m_made;
    // Whose turn it is is told by the real file's folder and name: the file's
    // own identity changes with every change.
    FileSystem::Identity m_folder;
    QString m_name;
    bool m_hasTurn = false;
    std::unique_ptr<AccountLock> m_instanceLock;
    bool m_waiting = false;
    Path m_workDir;
    Path m_workFile;
    LeftoverJournal::Entry m_journal;
    bool m_begun = false;
};

}
