#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

class QThreadPool;
class QWidget;

namespace OB {

class TaskInfo;

// Watches files extracted from archives for editing and offers to write a
// changed one back into its archive. An edit counts as written back only once
// the task that writes it has finished cleanly; a failed one is offered again.
// What the archives hold is also noted in a record in the instance's temporary
// folder, so that a run that ends without its exit check (a crash) leaves the
// next start enough to keep the edits that never reached their archives.
class ArchiveUpdater : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveUpdater(QObject* parent);
    // Stops the digests still being taken and waits for them.
    ~ArchiveUpdater() override;

    // The process's updater, made on first use as a child of the application
    // object.
    static ArchiveUpdater* instance();
    // The updater instance() hands out from now on (null: one made on the next
    // use); returns the one it replaces.
    static ArchiveUpdater* setInstance(ArchiveUpdater* updater);

    // `archiveOrigin` is the archive file as it was looked at before the
    // member was taken out (ArchiveChange::originOf()): the write-back goes
    // into that archive, or what this program's own changes made of it, and
    // into no other file that took its name. Without one, into the file there.
    // The digest of the archive's content is taken meanwhile on a thread of
    // the updater's own, so that an archive whose change time alone moved
    // since (its mode, owner, attributes or names changed) is told by it.
    void registerFile(const Path& archivedPath, const Path& temporaryFile,
                      const FileSystem::Stamp& archiveOrigin = FileSystem::Stamp());
    // One look at every file registered before it began; a check that is
    // already running makes this a no-op. A file whose write-back still runs
    // waits for the next look.
    void checkFiles();
    // The last look before the temporary folder goes away at the end of the
    // run: asks about changes, waits for the write-backs, then lists the
    // copies whose changes are not in their archives and keeps them in the
    // kept-edits folder unless the user lets them go.
    void checkBeforeExit();
    // Archived path and temporary file of each registration, oldest first.
    QList<std::pair<Path, Path>> registeredFiles() const;
    // The digest of the archive's content taken for the latest registration
    // of the copy; empty while it is being taken, and when it could not be.
    QByteArray originDigest(const Path& temporaryFile) const;

    // What tells a change: a save within the same second, or one that
    // replaces the file, still differs here.
    struct Stamp
    {
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = -1;
        quint64 inode = 0;

        bool isNull() const { return size < 0; }
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    // The file's own stamp (links not followed); null when it cannot be read.
    static Stamp readStamp(const Path& file);

    // An edited copy that did not reach its archive, and where it is now.
    struct KeptCopy
    {
        QString archive;  // the archive file's name
        QString member;   // the member's path inside it
        Path location;
    };
    using KeptCopies = QList<KeptCopy>;

    // The folder kept copies go to, below the user's data folder.
    static Path keptCopiesDir();
    // The copies of the ended instance whose temporary folder this is that
    // were changed and never written back, each copied into the kept-edits
    // folder. One that cannot be copied there is listed where it is and
    // `complete` turns false: the folder must then stay.
    static KeptCopies keepUnwrittenCopies(const Path& instanceDir, bool* complete);
    // Says where kept copies are: in a box, or as the plain text of one.
    static void showKeptCopies(const KeptCopies& copies, QWidget* parent);
    static QString keptCopiesText(const KeptCopies& copies);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The digest of one archive's content as a member was taken out of it,
    // shared by the registrations of that version and the write-backs that
    // need it.
    struct OriginDigest;

    struct Entry
    {
        Path archivedPath;
        Path temporaryFile;
        FileSystem::Stamp archiveOrigin;
        std::shared_ptr<OriginDigest> originDigest;
        // As last seen: at registration, or when last asked about.
        Stamp stamp;
        // What the archive holds: the extracted copy, or the last write-back
        // that finished cleanly.
        Stamp written;
        bool writing = false;
        bool writeBackFailed = false;
    };

    void checkEntry(qsizetype index);
    void startWriteBack(qsizetype index);
    void onWriteBackEnded(qsizetype index, const Stamp& sent, const TaskInfo& last);
    // The registrations whose copies hold changes their archives lack, one
    // per copy.
    QList<qsizetype> unwrittenEntries() const;
    // Notes in the instance's record what the entry's archive holds.
    void record(const Entry& entry) const;

    // Takes an origin digest of the archive of `archivedPath`.
    std::shared_ptr<OriginDigest> digestOf(const Path& archivedPath, const FileSystem::Stamp& origin);

    QList<Entry> m_entries;
    QBasicTimer m_timer;
    std::unique_ptr<QThreadPool> m_digestThreads;
    bool m_checking = false;
};

}
