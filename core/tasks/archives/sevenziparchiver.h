#pragma once

#include "core/paths/passwordmasking.h"
#include "core/paths/path.h"
#include "core/paths/result.h"
#include "core/tasks/archives/archiveitem.h"
#include "core/tasks/archives/archivelistingparser.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

class QFile;
class QProcess;

namespace OB {

class ArchiveChange;

// What the archiver driver asks of whoever started a run: whether to stop,
// where progress stands and the password of an archive. Called on the
// driver's thread; an implementation that needs the user arranges the round
// trip to the GUI thread itself. The base never aborts, ignores progress and
// has no password.
class ArchiverCallback
{
public:
    virtual ~ArchiverCallback();

    virtual bool isAborted() const;
    // 0 to 100.
    virtual void setProgress(int percent);
    // Masked with the process-wide password masking; empty when there is none.
    virtual QByteArray getPassword(const Path& archive);
    // The archiver called the password that getPassword() gave wrong, in a
    // run that wrote nothing. True when the next getPassword() asks again,
    // saying so; false leaves the run failed. The base asks nobody.
    virtual bool passwordRefused(const Path& archive);
    // A change of the archive makes it a new file; its `otherNames` other
    // names (hard links) would keep the old content. True goes on; the base
    // refuses.
    virtual bool allowLeavingOtherNames(const Path& archive, qint64 otherNames);
    // A change of the archive waits for another one, of this program or of
    // another instance, to end: told when the wait begins (true) and when it
    // ends (false). The base tells nobody.
    virtual void waitingForOtherChange(const Path& archive, bool waiting);
};

// How items are added to an archive.
struct CompressOptions
{
    // Masked with PasswordMasking::obfuscatePassword; empty means no encryption.
    // Only 7z and zip archives can hold a password.
    QByteArray password;
    // 7z targets: encrypt the archive's structure as well.
    bool encryptHeaders = true;
    // zip targets: "ZipCrypto" or "AES-256"; empty leaves the archiver's default.
    QString zipEncryptionMethod;
};

// Runs the external 7-Zip program once per operation and turns what it prints
// and how it ends into records and an outcome. A plain object on the caller's
// stack; every operation blocks its thread until the program has ended.
class SevenZipArchiver
{
public:
    explicit SevenZipArchiver(ArchiverCallback* callback);
    SevenZipArchiver(const SevenZipArchiver&) = delete;
    SevenZipArchiver& operator=(const SevenZipArchiver&) = delete;

    void setExecutable(const QString& program);
    Result status() const { return m_status; }
    // Who is asked from now on; a rollback after an abort goes on with one
    // that does not abort.
    void setCallback(ArchiverCallback* callback) { m_callback = callback; }
    ArchiverCallback* callback() const { return m_callback; }

    // The archive's password as the driver holds it (masked): learned at a
    // prompt, or given. A given one answers the prompts of later runs.
    QByteArray password() const { return m_password; }
    void setPassword(const QByteArray& masked) { m_password = masked; }
    // Whether the last listing had to be opened with a password: the archive's
    // names are encrypted too.
    bool listingNeededPassword() const { return m_listingNeededPassword; }
    // The file that a run on the archive works on: the work file of the
    // change under way on it (ArchiveChange), else the archive itself.
    Path fileToRun(const Path& archive) const;
    // Whether a change of the archive is under way with this driver.
    bool isChanging(const Path& archive) const;

    // "7z" in the application folder; when that folder has none, 7zz or 7z on PATH.
    static QString defaultArchiverPath();
    // Drivers without a program of their own run this one instead (empty:
    // the default again); set before any driver runs, for tests that need
    // the archiver to misbehave at a known place.
    static void setDefaultProgram(const QString& program);
    // The same search for any folder.
    static QString findArchiver(const QString& applicationDir);

    // Records of the technical listing, used for most formats; empty on failure.
    ArchiveItems loadArchiveItems(const Path& archive);
    // Records of the columnar listing, used for single-stream compressed files.
    ArchiveItems loadArchiveItemsSimple(const Path& archive);

    // A link that the archiver refused to write, and its own words why.
    struct RefusedLink
    {
        QString path;    // below the archive root
        QString reason;
    };
    using RefusedLinks = QList<RefusedLink>;
    // An item the archiver could not make (a name or path too long for the
    // disk, a folder that may not be written), and its own words why.
    using UnwrittenItems = QList<RefusedLink>;

    // Succeeds also when the archiver refused links (leading out of their
    // folder, through another link, or to an absolute path) and wrote
    // everything else: those are in refusedLinks(), and what the archiver
    // left in their place is removed. So it does when the archiver could not
    // make some items, each named with the system's reason, and wrote
    // everything else: those are in unwrittenItems(). Encrypted entries have their password
    // tested before anything is written (see prepareExtraction()).
    bool extractItems(const Path& archive, const Paths& items, const Path& targetDir);
    // The part of extractItems() that writes nothing: the names are checked,
    // the archive's records read and, when the items hold encrypted entries,
    // the password learnt on the smallest with content, asked again for as long as
    // the archiver calls it wrong and the callback asks. A caller that makes
    // its target folder only once the password is known calls it first;
    // extractItems() of the same items then goes on from there.
    bool prepareExtraction(const Path& archive, const Paths& items);
    // The links refused by the last extraction.
    const RefusedLinks& refusedLinks() const { return m_refusedLinks; }
    // The items the last extraction could not make.
    const UnwrittenItems& unwrittenItems() const { return m_unwritten; }
    // Whether the last extraction left anything out, links or items.
    bool leftOutAny() const { return !m_refusedLinks.isEmpty() || !m_unwritten.isEmpty(); }
    // The refused links and the items not made as one failure, for callers
    // that cannot leave an item out.
    Result refusedLinksStatus() const;
    bool compressItems(const Path& archive, const Paths& items, const Path& baseDir, const CompressOptions& options);
    bool moveItems(const Path& archive, const Paths& oldPaths, const Paths& newPaths);
    bool deleteItems(const Path& archive, const Paths& items);
    // Reads the items as an extraction would, writing nothing: a wrong
    // password fails.
    bool testItems(const Path& archive, const Paths& items);
    // compressItems(), moveItems() and deleteItems() never let the archiver
    // change the user's file itself: outside a change that the caller began
    // (ArchiveChange), each makes its run one change of its own.

    // The percent that one chunk of progress output reports, or -1. Only the
    // first '%' that follows a line start or backspaces and three digits counts.
    static int progressFromChunk(const QByteArray& chunk);

private:
    friend class ArchiveChange;

    enum class Operation { Extract, Compress, Rename, Delete, Test };

    // What one run needs to know beyond its process.
    struct Run
    {
        Operation operation = Operation::Extract;
        Path archive;
        QByteArray compressPassword;            // masked; answers the prompt of "-p"
        bool reportsProgress = true;            // a run the caller does not count tells nothing
    };

    enum class WaitOutcome { Output, Finished, Aborted };

    QString program() const;
    bool startProcess(QProcess& process, const QString& command, const Path& archive,
                      const QStringList& extraArguments);
    // False, with the status set, when a text holds bytes that are not UTF-8.
    bool namesAreText(const QStringList& texts);
    bool namesFitListFile(const QStringList& names);
    QString listFileName(const QStringList& names);
    bool fillListFile(QFile& file, const QStringList& names);
    QStringList listNames(const Paths& paths, const Path& base) const;
    // Writes the list file, runs the program with it and reads its output to
    // the end. The names in `excluded` are left out whatever else matches.
    bool runWithListFile(Run& run, const QString& command, const QStringList& names, const QStringList& arguments,
                         const QString& workDir = QString(), const QStringList& excluded = QStringList());
    // The archive's records, as the technical listing gives them.
    bool readRecords(const Path& archive, ArchiveItems& records);
    // True when the archiver's errors are all refused links or items it
    // could not make, which it then records.
    bool takeRefusedLinks(const QByteArray& errors);
    // Removes the empty files that the archiver wrote in their stead.
    void removePlaceholders();
    // The archiver writes a link to an absolute path as one to the same path
    // below the folder it extracts into: not what the archive holds, and
    // leading into a folder that may be temporary. Such links are left out
    // as refused ones.
    void leaveOutRedirectedLinks();
    bool runOutputLoop(Run& run, QProcess& process);
    WaitOutcome waitForReadyRead(QProcess& process) const;
    QByteArray gatherListing(const Path& archive, QProcess& process, bool answerPrompts, bool& ok,
                             ArchiveListingParser::TechnicalReader* reader = nullptr);
    void handleProgress(const QByteArray& chunk);
    bool handlePassword(const Path& archive, QProcess& process, const QByteArray& compressPassword = QByteArray());
    bool handleAbort(QProcess& process);
    // False when the program had ended on its own before it could be stopped.
    bool abortProcess(QProcess& process);
    void waitForEnd(QProcess& process) const;
    bool checkArchiveExists(const Path& archive);
    // Runs `run` inside the change under way on the archive, or as a change
    // of its own.
    bool changeArchive(const Path& archive, bool creates, const std::function<bool()>& run);
    // `reportDone` tells the callback that the run's work is complete.
    bool finalizeProcess(const Path& archive, QProcess& process, bool reportDone = true);
    // Drops the records that could reach outside the archive; a warning status
    // when any were, its detail naming them one per line.
    ArchiveItems removeUnsafe(ArchiveItems items);
    static Result noItemsListed();
    // Runs the plain listing; false when the run failed.
    bool runPlainListing(const Path& archive, bool reportDone, ArchiveItems& items);
    // Names the records that the technical listing left nameless as the plain listing does.
    void takePlainNames(const Path& archive, const QList<qsizetype>& nameless, ArchiveItems& items);
    ArchiveItems readArchiveItems(const Path& archive);
    bool readRecordsOnce(const Path& archive, ArchiveItems& records);
    bool runTest(const Path& archive, const Paths& items, bool reportsProgress);
    // After a failed run that wrote nothing: true when the archiver called
    // the password given wrong and the callback will ask again, which the
    // next prompt then does, passing over the remembered password.
    bool askAgainAfterWrongPassword(const Path& archive);
    // Tests the smallest encrypted file with content of the records that the
    // names cover, when no password is known yet.
    bool learnPassword(const Path& archive, const QStringList& names, const ArchiveItems& records);

    QString m_program;
    ArchiverCallback* m_callback = nullptr;
    Result m_status{Result::UnknownError};
    QByteArray m_password;  // masked; kept for the driver's later runs
    // The last password was wrong: the next prompt asks the callback.
    bool m_passwordRefused = false;
    bool m_listingNeededPassword = false;
    // What prepareExtraction() found, for the extraction of the same items.
    struct PreparedExtraction
    {
        Path archive;
        Paths items;
        QStringList names;
        // Entries left out by name: those the listing leaves out.
        QStringList excluded;
        ArchiveItems records;
    };
    std::optional<PreparedExtraction> m_prepared;
    // What an extraction that runs may refuse links of, and where it writes.
    struct Extraction
    {
        const ArchiveItems& records;
        Path targetDir;
    };
    const Extraction* m_extraction = nullptr;
    RefusedLinks m_refusedLinks;
    UnwrittenItems m_unwritten;
    ArchiveChange* m_change = nullptr;
};

}
