#include "core/tasks/archives/archivechange.h"

#include "core/paths/accountlock.h"
#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/logger.h"
#include "core/paths/result.h"
#include "core/paths/sha256.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace OB {

namespace {

// How long a change that waits for another one sleeps before it asks whether
// to stop.
constexpr int turnWaitSliceMs = 100;

struct Turns
{
    QMutex mutex;
    QWaitCondition released;
    // The thread of each archive's running change.
    QHash<std::pair<FileSystem::Identity, QString>, Qt::HANDLE> holders;
    std::function<void(const Path&)> waitHook;
    std::function<void(const Path&)> beforeRenameHook;
};

Turns& turns()
{
    static Turns instance;
    return instance;
}

// What tells one version of an archive file from another, as a change
// compares the file.
struct Version
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    explicit Version(const FileSystem::Stamp& stamp)
        : device(stamp.identity.device)
        , inode(stamp.identity.inode)
        , size(stamp.size)
        , seconds(stamp.modifiedSeconds)
        , nanoseconds(stamp.modifiedNanoseconds)
        , changedSeconds(stamp.changedSeconds)
        , changedNanoseconds(stamp.changedNanoseconds)
    {
    }
    friend bool operator==(const Version&, const Version&) = default;
    friend size_t qHash(const Version& v, size_t seed = 0)
    {
        return qHashMulti(seed, v.device, v.inode, v.size, v.seconds, v.nanoseconds, v.changedSeconds,
                          v.changedNanoseconds);
    }
};

// The versions that this program's own changes made of archives, each under
// the one it replaced: a member taken out of an archive may still go back into
// what the program made of it since.
struct Successors
{
    QMutex mutex;
    QHash<Version, FileSystem::Stamp> next;
};

Successors& successors()
{
    static Successors instance;
    return instance;
}

QString changedMeanwhile()
{
    return QCoreApplication::translate(
        "QObject", "The archive was changed by another program meanwhile. This change was not saved, and the "
                   "archive stays as the other program left it.");
}

// What a write-back that is refused says of the archive it was to go into.
QString originRefusal(ArchiveChange::Origin origin)
{
    switch (origin) {
    case ArchiveChange::Origin::Gone:
        return QCoreApplication::translate(
            "QObject", "The archive the file was taken from is not there any more: it was moved, renamed or deleted.");
    case ArchiveChange::Origin::Replaced:
        return QCoreApplication::translate(
            "QObject", "This is not the archive the file was taken from any more: another file took its name, such "
                       "as a new version another program wrote.");
    default:
        return QCoreApplication::translate(
            "QObject", "The archive the file was taken from was changed by another program since: what it holds "
                       "is not what it held.");
    }
}

bool isRegularFile(const FileSystem::Stamp& stamp)
{
    return !stamp.isNull() && stamp.type == S_IFREG;
}

QString busyText()
{
    return QCoreApplication::translate("QObject", "The archive is being changed by a task, or by another run of the "
                                                  "program. Try again once that has ended.");
}

// How `now` stands to the version of an archive that a member was taken
// from, `origin`, and what this program's own changes made of it since.
ArchiveChange::Origin originState(const FileSystem::Stamp& now, const FileSystem::Stamp& origin);

QString fileDetail(const Path& file)
{
    return QStringLiteral("\n\n")
        + QCoreApplication::translate("QObject", "File: %1").arg(FileNameCodec::displayText(file.toFormattedPath()));
}

// The path of the archive's real file: links followed, also those to its
// folder; a new archive's by its folder's.
Path realFileOf(const Path& archive, bool exists)
{
    if (exists) {
        const QString resolved = FileSystem::resolvedPath(archive.toString());
        return resolved.isEmpty() ? Path() : Path::fromString(resolved, false);
    }
    const QString folder = FileSystem::resolvedPath(archive.parent().toString());
    return folder.isEmpty() ? Path() : Path::fromString(folder, true).childFile(archive.name());
}

}

ArchiveChange::ArchiveChange(SevenZipArchiver& archiver, const Path& archiveFile, Kind kind)
    : m_archiver(archiver)
    , m_archive(archiveFile)
    , m_kind(kind)
{
}

ArchiveChange::~ArchiveChange()
{
    end();
}

void ArchiveChange::setWaitHook(std::function<void(const Path&)> hook)
{
    Turns& all = turns();
    QMutexLocker locker(&all.mutex);
    all.waitHook = std::move(hook);
}

void ArchiveChange::setBeforeRenameHook(std::function<void(const Path&)> hook)
{
    Turns& all = turns();
    QMutexLocker locker(&all.mutex);
    all.beforeRenameHook = std::move(hook);
}

QString ArchiveChange::lockName(const Path& realFile)
{
    // Keyed by the archive's identity, never by the path typed: every name of
    // the archive leads to the same lock.
    const FileSystem::Identity folder = FileSystem::identity(realFile.parent().toString());
    if (folder.isNull())
        return QString();
    Sha256 name;
    name.addData(FileNameCodec::encode(realFile.name()));
    return QStringLiteral("archive-%1-%2-%3.lock")
        .arg(folder.device)
        .arg(folder.inode)
        .arg(QString::fromLatin1(name.result().toHex()));
}

QString ArchiveChange::lockFilePath(const Path& realFile)
{
    const QString name = lockName(realFile);
    return name.isEmpty() ? QString() : AccountLock::folder() + QLatin1Char('/') + name;
}

bool ArchiveChange::fail(const QString& reason, int error)
{
    return fail(reason.arg(qt_error_string(error)));
}

bool ArchiveChange::fail(const QString& reason)
{
    m_archiver.m_status = Result(Result::ArchiverFailed, reason + fileDetail(m_archive));
    end();
    return false;
}

bool ArchiveChange::begin()
{
    const bool exists = FileSystem::presence(m_archive.toString()) != FileSystem::Presence::Absent;
    if (!m_origin.isNull() && !exists)
        return fail(originRefusal(Origin::Gone));
    if (m_kind == Kind::Update && !exists) {
        m_archiver.m_status = Result(Result::PathDoesNotExist, m_archive.toFormattedPath());
        return false;
    }
    const bool replacing = m_kind == Kind::Update || (m_kind == Kind::Replace && exists);
    m_realFile = realFileOf(m_archive, replacing);
    if (m_realFile.isNull()) {
        m_archiver.m_status = Result(Result::PathDoesNotExist, m_archive.toFormattedPath());
        return false;
    }
    m_folder = FileSystem::identity(m_realFile.parent().toString());
    m_name = m_realFile.name();
    const bool hasTurn = takeTurn();
    stopWaiting();
    if (!hasTurn)
        return false;

    // Looked at once this change has its turn: an earlier one may have
    // replaced the file.
    if (replacing) {
        m_stamp = FileSystem::stamp(m_realFile);
        if (m_stamp.isNull()) {
            m_archiver.m_status = Result(Result::PathDoesNotExist, m_archive.toFormattedPath());
            end();
            return false;
        }
        if (!isRegularFile(m_stamp))
            return fail(QCoreApplication::translate("QObject", "The archive is not a file."));
    }
    if (!m_origin.isNull()) {
        // The archive as the name given finds it: a link to it may have been
        // pointed elsewhere meanwhile.
        const FileSystem::Stamp now = originOf(m_archive);
        Origin origin = originState(now, m_origin);
        if (replacing && origin != Origin::Gone && !(now == m_stamp))
            origin = Origin::Replaced;
        if (origin == Origin::Touched) {
            // Its mode, owner, attributes or names changed, or it was written
            // over with its size and times kept: the content tells.
            ArchiverCallback* callback = m_archiver.callback();
            const auto stop = [callback] { return callback && callback->isAborted(); };
            const QByteArray then = m_originDigest ? m_originDigest(stop) : QByteArray();
            origin = !then.isEmpty() && originDigest(m_archive, now, stop) == then ? Origin::Same : Origin::Changed;
            if (stop()) {
                m_archiver.m_status = Result(Result::CanceledByUser);
                end();
                return false;
            }
        }
        if (origin != Origin::Same)
            return fail(originRefusal(origin));
    }
    // The new file is one name: others would keep the old content. No other
    // change's work file counts here: those are symbolic links, and no
    // other change runs now.
    const qint64 names = replacing ? FileSystem::hardLinkCount(m_realFile.toString()) : 1;
    if (names > 1) {
        ArchiverCallback* callback = m_archiver.callback();
        if (!callback || !callback->allowLeavingOtherNames(m_archive, names - 1)) {
            if (callback && callback->isAborted()) {
                m_archiver.m_status = Result(Result::CanceledByUser);
                end();
                return false;
            }
            return fail(QCoreApplication::translate(
                "QObject", "The archive has other names (hard links), which a change would leave with the old "
                           "content."));
        }
    }
    if (!makeWorkFile())
        return false;
    m_archiver.m_change = this;
    m_begun = true;
    return true;
}

bool ArchiveChange::takeTurn()
{
    Turns& all = turns();
    const auto key = std::pair(m_folder, m_name);
    const Qt::HANDLE self = QThread::currentThreadId();
    for (;;) {
        {
            QMutexLocker locker(&all.mutex);
            const auto holder = all.holders.constFind(key);
            if (holder == all.holders.cend()) {
                all.holders.insert(key, self);
                m_hasTurn = true;
                break;
            }
            if (*holder == self) {
                // The same thread would wait for itself for ever.
                m_archiver.m_status = Result(Result::ArchiverFailed,
                    QCoreApplication::translate("QObject", "The archive is being changed already.")
                        + fileDetail(m_archive));
                return false;
            }
            if (!m_waits)
                return busy();
            if (m_waiting)
                all.released.wait(&all.mutex, QDeadlineTimer(turnWaitSliceMs));
        }
        startWaiting();
        // Asked without the lock: a paused task waits here.
        ArchiverCallback* callback = m_archiver.callback();
        if (callback && callback->isAborted()) {
            m_archiver.m_status = Result(Result::CanceledByUser);
            return false;
        }
    }
    if (takeInstanceLock())
        return true;
    releaseTurn();
    return false;
}

// Other instances on the account take the same lock for the same archive. A
// lock whose holder has ended is free, however it ended and whatever its file
// holds; anything else in its place stops the change, saying so.
bool ArchiveChange::takeInstanceLock()
{
    const QString name = lockName(m_realFile);
    if (name.isEmpty()) {
        Logger::warning(QStringLiteral("Changing %1 without the lock that other instances honour: its folder "
                                       "cannot be looked at")
                            .arg(m_realFile.toString()));
        return true;
    }
    m_instanceLock = std::make_unique<AccountLock>(name);
    for (;;) {
        switch (m_instanceLock->tryLock()) {
        case AccountLock::Outcome::Locked:
            return true;
        case AccountLock::Outcome::Unavailable:
            Logger::warning(QStringLiteral("Changing %1 without the lock that other instances honour: %2")
                                .arg(m_realFile.toString(), m_instanceLock->errorString()));
            m_instanceLock.reset();
            return true;
        case AccountLock::Outcome::Refused: {
            const QString reason = m_instanceLock->errorString();
            m_instanceLock.reset();
            return fail(QCoreApplication::translate("QObject", "The lock that keeps other runs of the program from "
                                                               "changing the archive meanwhile cannot be taken: %1 "
                                                               "Remove it, then try again.")
                            .arg(reason));
        }
        case AccountLock::Outcome::Busy:
            break;
        }
        if (!m_waits) {
            m_instanceLock.reset();
            return busy();
        }
        startWaiting();
        ArchiverCallback* callback = m_archiver.callback();
        if (callback && callback->isAborted()) {
            m_instanceLock.reset();
            m_archiver.m_status = Result(Result::CanceledByUser);
            return false;
        }
        QThread::msleep(turnWaitSliceMs);
    }
}

bool ArchiveChange::busy()
{
    m_archiver.m_status = Result(Result::ArchiveBusy, busyText() + fileDetail(m_archive));
    return false;
}

void ArchiveChange::startWaiting()
{
    if (m_waiting)
        return;
    m_waiting = true;
    std::function<void(const Path&)> hook;
    {
        Turns& all = turns();
        QMutexLocker locker(&all.mutex);
        hook = all.waitHook;
    }
    if (ArchiverCallback* callback = m_archiver.callback())
        callback->waitingForOtherChange(m_archive, true);
    if (hook)
        hook(m_archive);
}

void ArchiveChange::stopWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (ArchiverCallback* callback = m_archiver.callback())
        callback->waitingForOtherChange(m_archive, false);
}

void ArchiveChange::releaseTurn()
{
    // The other instances' turn first: a change of this program that waits
    // takes both.
    m_instanceLock.reset();
    if (!m_hasTurn)
        return;
    m_hasTurn = false;
    Turns& all = turns();
    QMutexLocker locker(&all.mutex);
    all.holders.remove(std::pair(m_folder, m_name));
    all.released.wakeAll();
}

bool ArchiveChange::makeWorkFile()
{
    // Beside the real file, on its volume, so that the new archive takes the
    // old one's place by a rename; private to the user, as the archive may be.
    // Recorded before it is made, so that no crash leaves it unnamed.
    m_workDir = LeftoverJournal::makeDir(m_realFile.parent(), QStringLiteral(".ombrix-archive-{}"), 0700, m_journal);
    if (m_workDir.isNull())
        return fail(QCoreApplication::translate("QObject", "A work folder cannot be made beside the archive: %1."),
                    errno);
    // The archiver tells the format by the name's extension.
    m_workFile = m_workDir.childFile(m_archive.name());
    // A new archive starts empty, also one that replaces the file there.
    if (m_stamp.isNull() || m_kind == Kind::Replace)
        return true;
    // Relative: it leads to the file beside the work folder wherever that is.
    // A hard link would do as well but for the archive's change time, which
    // moves when the archiver removes the link.
    if (FileSystem::makeSymLink(m_workFile, QStringLiteral("../") + m_realFile.name()))
        return true;
    return copyIntoWork();
}

Path ArchiveChange::makeStagingDir() const
{
    if (m_workDir.isNull())
        return Path();
    return FileSystem::makeUniqueDir(m_workDir, QStringLiteral(".ombrix-temp-{}"), 0700);
}

// Where the file system has no symbolic links, the archiver works on a copy.
bool ArchiveChange::copyIntoWork()
{
    ArchiverCallback* callback = m_archiver.callback();
    const ErrorCode copied = FileSystem::copyFile(m_realFile, m_workFile, false,
        [callback](qint64, qint64) { return !callback || !callback->isAborted(); });
    if (copied == ErrorCode::Success)
        return true;
    if (copied == ErrorCode::Canceled) {
        m_archiver.m_status = Result(Result::CanceledByUser);
        end();
        return false;
    }
    return fail(QCoreApplication::translate("QObject", "The archive cannot be copied into its work folder: %1."),
                errno);
}

bool ArchiveChange::commit()
{
    if (!m_begun)
        return false;
    const bool replacing = !m_stamp.isNull();
    const FileSystem::Stamp work = FileSystem::stamp(m_workFile);
    if (work.isNull())
        return fail(QCoreApplication::translate("QObject", "The archiver left no archive."));
    // Still the link to the archive: no run replaced it, so nothing changed.
    if (replacing && work.type == S_IFLNK) {
        m_made = m_stamp;
        end();
        return true;
    }
    if (!FileSystem::prepareReplacement(m_workFile, replacing ? m_realFile : Path()))
        return fail(QCoreApplication::translate("QObject", "The changed archive cannot be made ready: %1."), errno);
    if (replacing) {
        // As late as can be: nothing between this look and the rename waits
        // (but a process may be held up, which the lock covers).
        if (!(FileSystem::stamp(m_realFile) == m_stamp))
            return fail(changedMeanwhile());
        std::function<void(const Path&)> hook;
        {
            Turns& all = turns();
            QMutexLocker locker(&all.mutex);
            hook = all.beforeRenameHook;
        }
        if (hook)
            hook(m_archive);
        if (!FileSystem::replaceItem(m_workFile, m_realFile))
            return fail(
                QCoreApplication::translate("QObject", "The changed archive cannot take the place of the old one: %1."),
                errno);
    } else if (!FileSystem::moveItem(m_workFile, m_realFile)) {
        if (errno == EEXIST)
            return fail(QCoreApplication::translate(
                "QObject", "Another item appeared under the new archive's name meanwhile. It was left alone."));
        return fail(QCoreApplication::translate("QObject", "The new archive cannot be put in place: %1."), errno);
    }

    const FileSystem::Stamp made = FileSystem::stamp(m_realFile);
    m_made = made;
    if (m_kind == Kind::Update && !made.isNull() && !(made.identity == m_stamp.identity)) {
        Successors& all = successors();
        QMutexLocker locker(&all.mutex);
        all.next.insert(Version(m_stamp), made);
    }
    // The archive's password stays remembered, now with the new file's size
    // and time; a listing of the old file is out of date.
    ArchiveManager* manager = CoreObjects::archiveManager();
    if (m_kind == Kind::Update && !m_archiver.password().isEmpty())
        manager->setPassword(m_archive, m_archiver.password());
    manager->forgetArchive(m_archive);
    manager->forgetArchive(m_realFile);
    end();
    return true;
}

void ArchiveChange::end()
{
    if (m_archiver.m_change == this)
        m_archiver.m_change = nullptr;
    m_begun = false;
    if (!m_workDir.isNull()) {
        // Only the work folder's own names go: the archive's other name there
        // is a link, never the archive.
        if (!FileSystem::forceDeleteDir(m_workDir.toString()))
            Logger::warning(QStringLiteral("Cannot remove the work folder %1").arg(m_workDir.toString()));
        m_workDir = Path();
    }
    m_journal.release();
    releaseTurn();
}

FileSystem::Stamp ArchiveChange::originOf(const Path& archiveFile)
{
    return FileSystem::stamp(archiveFile.toString(), true);
}

QByteArray ArchiveChange::originDigest(const Path& archiveFile, const FileSystem::Stamp& origin,
                                       const std::function<bool()>& stop)
{
    if (origin.isNull() || !(originOf(archiveFile) == origin))
        return QByteArray();
    struct stat status;
    const FileHandle file = FileHandle::openRegularFile(FileNameCodec::encode(archiveFile.toString()), &status);
    if (!file.isValid() || status.st_dev != origin.identity.device || status.st_ino != origin.identity.inode)
        return QByteArray();
    const QByteArray digest = Digest::ofFile(file, Digest::Algorithm::Sha256, stop);
    // Written meanwhile, the content read may be neither version.
    if (digest.isEmpty() || !(originOf(archiveFile) == origin))
        return QByteArray();
    return digest;
}

ArchiveChange::Origin ArchiveChange::compareOrigin(const Path& archiveFile, const FileSystem::Stamp& origin)
{
    return originState(originOf(archiveFile), origin);
}

namespace {

ArchiveChange::Origin originState(const FileSystem::Stamp& now, const FileSystem::Stamp& origin)
{
    using Origin = ArchiveChange::Origin;
    if (now.isNull())
        return Origin::Gone;
    Successors& all = successors();
    QMutexLocker locker(&all.mutex);
    FileSystem::Stamp version = origin;
    bool sameFile = false;
    // Each step leads to a newer version; the count only guards against a loop.
    for (qsizetype step = 0; step <= all.next.size(); ++step) {
        if (now == version)
            return Origin::Same;
        sameFile = sameFile || now.identity == version.identity;
        const auto next = all.next.constFind(Version(version));
        if (next == all.next.cend())
            break;
        version = *next;
    }
    // Only the version the member was taken from has a digest to tell its content by.
    if (now.isSameContent(origin))
        return Origin::Touched;
    return sameFile ? Origin::Changed : Origin::Replaced;
}

}

}
