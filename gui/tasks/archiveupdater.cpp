#include "gui/tasks/archiveupdater.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/taskinfo.h"
#include "core/tasks/taskoutcome.h"
#include "core/tasks/transferitemstask.h"
#include "cpputils/qtut.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/taskmanager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimerEvent>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

#include <sys/stat.h>

namespace OB {

namespace {

// In the instance's temporary folder, one line per event: a copy registered,
// or written back. The last line of a copy says what its archive holds; a
// line cut short by a crash is passed over.
const QString recordName = QStringLiteral("archive-edits");

// Names go into the record as their bytes, so that any name comes back as it was.
QString toRecord(const QString& text)
{
    return QString::fromLatin1(FileNameCodec::encode(text).toPercentEncoding());
}

QString fromRecord(const QJsonValue& value)
{
    return FileNameCodec::decode(QByteArray::fromPercentEncoding(value.toString().toLatin1()));
}

QString memberPath(const Path& archivedPath)
{
    return archivedPath.relativeArchivePart().parts().join('/');
}

QJsonArray stampToRecord(const ArchiveUpdater::Stamp& stamp)
{
    return {QString::number(stamp.seconds), QString::number(stamp.nanoseconds), QString::number(stamp.size),
            QString::number(stamp.inode)};
}

ArchiveUpdater::Stamp stampFromRecord(const QJsonValue& value)
{
    const QJsonArray parts = value.toArray();
    if (parts.size() != 4)
        return ArchiveUpdater::Stamp();
    return ArchiveUpdater::Stamp{parts.at(0).toString().toLongLong(), parts.at(1).toString().toLongLong(),
                                 parts.at(2).toString().toLongLong(), parts.at(3).toString().toULongLong()};
}

QString archiveName(const Path& archivedPath)
{
    return FileNameCodec::displayText(archivedPath.archiveFile().name());
}

QString memberName(const Path& archivedPath)
{
    return FileNameCodec::displayText(memberPath(archivedPath));
}

// The kept-edits folder, private to the user: the edits were as private in
// the temporary folder, and many come from encrypted archives. One that an
// earlier run left open is closed, for the copies it holds as well.
bool makeKeptCopiesDir(const Path& root)
{
    if (root.isNull() || !FileSystem::makePrivateDir(root.toString()))
        return false;
    const int bits = FileSystem::permissionBits(root);
    return bits >= 0 && ((bits & 077) == 0 || FileSystem::setPermissionBits(root, 0700));
}

// A copy of the file in a new folder of its own below the kept-edits folder,
// named after the archive, both private to the user; the null path when that
// fails.
Path keepCopy(const QString& archive, const Path& copy)
{
    const Path root = ArchiveUpdater::keptCopiesDir();
    const Path dir =
        makeKeptCopiesDir(root) ? FileSystem::makeUniqueDir(root, archive + QStringLiteral(" {}"), 0700) : Path();
    if (dir.isNull())
        return Path();
    // The copy takes the bits of its source; its folder, private from its
    // making, keeps everyone else out until it is private itself.
    const Path kept = dir.childFile(copy.name());
    if (FileSystem::copyFile(copy, kept, false, {}) != ErrorCode::Success
        || !FileSystem::setPermissionBits(kept, 0600)) {
        FileSystem::forceDeleteDir(dir.toString());
        return Path();
    }
    return kept;
}

QString listOf(const ArchiveUpdater::KeptCopies& copies, bool withLocation)
{
    QStringList lines;
    for (const ArchiveUpdater::KeptCopy& copy : copies) {
        QString line = copy.archive + QStringLiteral(": ") + copy.member;
        if (withLocation)
            line += QLatin1Char('\n') + FileNameCodec::displayText(copy.location.toNativePath());
        lines.append(line);
    }
    return lines.join(withLocation ? QStringLiteral("\n\n") : QStringLiteral("\n"));
}

enum class ExitAnswer { Keep, Delete };

ExitAnswer askKeepAtExit(const ArchiveUpdater::KeptCopies& copies)
{
    MessageBox box(MessageBox::Question, Navigator::promptParent());
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(ArchiveUpdater::tr("These files extracted from archives were changed, but the changes are not in "
                                   "the archives:")
                + QStringLiteral("\n\n") + listOf(copies, false) + QStringLiteral("\n\n")
                + ArchiveUpdater::tr("Do you want to keep them in \"%1\"? Otherwise they are deleted now.")
                      .arg(FileNameCodec::displayText(ArchiveUpdater::keptCopiesDir().toNativePath())));
    auto* keep = new PushButton(ArchiveUpdater::tr("Keep"), &box);
    auto* drop = new PushButton(Texts::get(Texts::Id::Delete), &box);
    ExitAnswer answer = ExitAnswer::Keep;
    QtUt::connect(keep, &PushButton::clicked, &box, &MessageBox::accept);
    QtUt::connect(drop, &PushButton::clicked, &box, [&answer, &box] {
        answer = ExitAnswer::Delete;
        box.accept();
    });
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box.createButtonBox(keep, drop));
    box.setButtons(row);
    keep->setDefault(true);
    keep->setFocus();
    // Closing the box deletes nothing.
    box.exec();
    return answer;
}

// Gone with the application object, whose child it is when made here.
QPointer<ArchiveUpdater> s_archiveUpdater;

}

ArchiveUpdater* ArchiveUpdater::instance()
{
    if (!s_archiveUpdater)
        s_archiveUpdater = new ArchiveUpdater(QCoreApplication::instance());
    return s_archiveUpdater;
}

ArchiveUpdater* ArchiveUpdater::setInstance(ArchiveUpdater* updater)
{
    ArchiveUpdater* previous = s_archiveUpdater;
    s_archiveUpdater = updater;
    return previous;
}

struct ArchiveUpdater::OriginDigest
{
    Path archive;
    FileSystem::Stamp origin;
    std::atomic<bool> stopped = false;
    mutable QMutex mutex;
    mutable QWaitCondition ready;
    bool done = false;
    QByteArray value;

    void take()
    {
        const QByteArray digest = ArchiveChange::originDigest(archive, origin, [this] { return stopped.load(); });
        const QMutexLocker locker(&mutex);
        value = digest;
        done = true;
        ready.wakeAll();
    }

    // Waits for the digest until `stop` says so; then there is none.
    QByteArray wait(const std::function<bool()>& stop) const
    {
        QMutexLocker locker(&mutex);
        while (!done) {
            if (stop && stop())
                return QByteArray();
            ready.wait(&mutex, QDeadlineTimer(100));
        }
        return value;
    }

    QByteArray taken() const
    {
        const QMutexLocker locker(&mutex);
        return value;
    }
};

ArchiveUpdater::ArchiveUpdater(QObject* parent)
    : QObject(parent)
    , m_digestThreads(std::make_unique<QThreadPool>())
{
    // One archive read at a time, beside the user's work.
    m_digestThreads->setMaxThreadCount(1);
    m_timer.start(1000, this);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ArchiveUpdater::checkBeforeExit);
}

ArchiveUpdater::~ArchiveUpdater()
{
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.originDigest)
            entry.originDigest->stopped = true;
    }
    m_digestThreads->waitForDone();
}

std::shared_ptr<ArchiveUpdater::OriginDigest> ArchiveUpdater::digestOf(const Path& archivedPath,
                                                                       const FileSystem::Stamp& origin)
{
    if (origin.isNull())
        return nullptr;
    const Path archive = archivedPath.archiveFile();
    // Another member of the same version shares its digest.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->originDigest && it->originDigest->archive == archive && it->originDigest->origin == origin)
            return it->originDigest;
    }
    auto digest = std::make_shared<OriginDigest>();
    digest->archive = archive;
    digest->origin = origin;
    m_digestThreads->start([digest] { digest->take(); });
    return digest;
}

ArchiveUpdater::Stamp ArchiveUpdater::readStamp(const Path& file)
{
    struct stat status {};
    if (file.isNull() || ::lstat(FileNameCodec::encode(file.toString()).constData(), &status) != 0)
        return Stamp();
    return Stamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size, status.st_ino};
}

void ArchiveUpdater::registerFile(const Path& archivedPath, const Path& temporaryFile,
                                  const FileSystem::Stamp& archiveOrigin)
{
    const Stamp stamp = readStamp(temporaryFile);
    m_entries.append({archivedPath, temporaryFile, archiveOrigin, digestOf(archivedPath, archiveOrigin), stamp, stamp});
    record(m_entries.constLast());
}

QByteArray ArchiveUpdater::originDigest(const Path& temporaryFile) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->temporaryFile == temporaryFile)
            return it->originDigest ? it->originDigest->taken() : QByteArray();
    }
    return QByteArray();
}

QList<std::pair<Path, Path>> ArchiveUpdater::registeredFiles() const
{
    QList<std::pair<Path, Path>> files;
    for (const Entry& entry : m_entries)
        files.append({entry.archivedPath, entry.temporaryFile});
    return files;
}

void ArchiveUpdater::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        checkFiles();
    else
        QObject::timerEvent(event);
}

void ArchiveUpdater::checkFiles()
{
    // A question runs a nested event loop: ticks meanwhile must not start a
    // second check over the same entries.
    if (m_checking)
        return;
    m_checking = true;
    const qsizetype count = m_entries.size();
    for (qsizetype i = 0; i < count; ++i)
        checkEntry(i);
    m_checking = false;
}

void ArchiveUpdater::checkBeforeExit()
{
    checkFiles();
    // The copies are read from the temporary folder, which goes right after this.
    const auto writing = [this] {
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) { return entry.writing; });
    };
    while (writing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const QList<qsizetype> unwritten = unwrittenEntries();
    if (unwritten.isEmpty())
        return;
    KeptCopies copies;
    for (const qsizetype index : unwritten) {
        const Entry& entry = m_entries.at(index);
        copies.append({archiveName(entry.archivedPath), memberName(entry.archivedPath), entry.temporaryFile});
    }
    if (askKeepAtExit(copies) == ExitAnswer::Delete)
        return;
    KeptCopies left;
    for (const KeptCopy& copy : std::as_const(copies)) {
        if (keepCopy(copy.archive, copy.location).isNull())
            left.append(copy);
    }
    if (!left.isEmpty()) {
        // They stay where they are, and the next start offers them again.
        CorePreferences::keepTemporaryDir();
        MessageBox::execPlain(MessageBox::Warning, Navigator::promptParent(), QString(),
                              tr("These files could not be copied to \"%1\" and stay where they are:")
                                      .arg(FileNameCodec::displayText(keptCopiesDir().toNativePath()))
                                  + QStringLiteral("\n\n") + listOf(left, true));
    }
}

QList<qsizetype> ArchiveUpdater::unwrittenEntries() const
{
    QList<qsizetype> unwritten;
    QSet<QString> seen;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        const Stamp now = readStamp(entry.temporaryFile);
        if (now.isNull() || now == entry.written || seen.contains(entry.temporaryFile.toString()))
            continue;
        seen.insert(entry.temporaryFile.toString());
        unwritten.append(i);
    }
    return unwritten;
}

void ArchiveUpdater::checkEntry(qsizetype index)
{
    if (m_entries.at(index).writing)
        return;
    const Stamp now = readStamp(m_entries.at(index).temporaryFile);
    if (now.isNull() || now == m_entries.at(index).stamp)
        return;
    // The entry is copied: registrations during the question may move the list.
    const Entry entry = m_entries.at(index);
    const Path archive = entry.archivedPath.archiveFile();

    MessageBox box(MessageBox::Question, Navigator::promptParent());
    box.setWindowTitle(QCoreApplication::applicationName());
    if (!CorePreferences::isWritableArchiveFormat(archive)) {
        // Nothing can be written back: say where the changes are kept, once per change.
        box.setText(tr("Temporary file extracted from archive has been changed, but this archive format cannot be "
                       "updated. The changed file is kept until the program ends."));
        box.setDetails({{Texts::get(Texts::Id::Archive), archiveName(entry.archivedPath)},
                        {Texts::get(Texts::Id::File), FileNameCodec::displayText(entry.temporaryFile.toNativePath())}});
        box.setOkButton();
        box.exec();
        m_entries[index].stamp = readStamp(entry.temporaryFile);
        return;
    }
    const ArchiveChange::Origin origin = entry.archiveOrigin.isNull()
        ? ArchiveChange::Origin::Same
        : ArchiveChange::compareOrigin(archive, entry.archiveOrigin);
    // Where only its change time moved, the write-back compares the content.
    if (origin != ArchiveChange::Origin::Same && origin != ArchiveChange::Origin::Touched) {
        // Never into another file that took the archive's name: say what
        // became of it and where the changes are, once per change.
        QString what;
        switch (origin) {
        case ArchiveChange::Origin::Gone:
            what = tr("the archive it came from was moved, renamed or deleted since.");
            break;
        case ArchiveChange::Origin::Replaced:
            what = tr("another file has taken the name of the archive it came from since.");
            break;
        default:
            what = tr("the archive it came from was changed by another program since.");
            break;
        }
        box.setText(tr("Temporary file extracted from archive has been changed, but %1 The changed file is kept "
                       "until the program ends.")
                        .arg(what));
        box.setDetails({{Texts::get(Texts::Id::Archive), archiveName(entry.archivedPath)},
                        {Texts::get(Texts::Id::File), FileNameCodec::displayText(entry.temporaryFile.toNativePath())}});
        box.setOkButton();
        box.exec();
        m_entries[index].writeBackFailed = false;
        m_entries[index].stamp = readStamp(entry.temporaryFile);
        return;
    }
    box.setText(entry.writeBackFailed
                    ? tr("The changed file extracted from the archive could not be written back into it. Do you "
                         "want to try again?")
                    : tr("Temporary file extracted from archive has been changed. Do you want to update the "
                         "archive?"));
    box.setDetails({{Texts::get(Texts::Id::Archive), archiveName(entry.archivedPath)},
                    {Texts::get(Texts::Id::File), memberName(entry.archivedPath)}});
    box.setYesNoButtons(true);
    const bool yes = box.exec() == QDialog::Accepted;

    m_entries[index].writeBackFailed = false;
    if (yes)
        startWriteBack(index);
    // No declines only this change: the next one asks again.
    m_entries[index].stamp = readStamp(entry.temporaryFile);
}

void ArchiveUpdater::startWriteBack(qsizetype index)
{
    const Entry& entry = m_entries.at(index);
    const PathInfo info = FileSystem::getPathInfo(entry.temporaryFile);
    if (info.isNull())
        return;
    // What the task takes; a save after this is a change of its own.
    const Stamp sent = readStamp(entry.temporaryFile);
    auto* task = new TransferItemsTask(TransferItemsTask::Copy, Path(), PathInfos{info}, QString(),
                                       entry.archivedPath.parent(), false);
    task->setAlwaysOverwrite(true);
    ArchiveChange::OriginDigest digest;
    if (const std::shared_ptr<OriginDigest> taken = entry.originDigest)
        digest = [taken](const std::function<bool()>& stop) { return taken->wait(stop); };
    task->setArchiveOrigin(entry.archiveOrigin, digest);
    m_entries[index].writing = true;
    // Entries are never removed, so the index stays this entry's.
    TaskOutcome::whenEnded(task, this,
                           [this, index, sent](const TaskInfo& last) { onWriteBackEnded(index, sent, last); });
    TaskManager::startTask(task, Navigator::promptParent());
}

void ArchiveUpdater::onWriteBackEnded(qsizetype index, const Stamp& sent, const TaskInfo& last)
{
    Entry& entry = m_entries[index];
    entry.writing = false;
    // A skipped item (a password not given) did not reach the archive either.
    if (last.finishedCleanly() && last.skippedCount == 0) {
        entry.written = sent;
        record(entry);
        return;
    }
    // Offered again at the next check.
    entry.writeBackFailed = true;
    entry.stamp = entry.written;
}

void ArchiveUpdater::record(const Entry& entry) const
{
    // Without the core objects (no temporary folder of an instance) there is
    // no next start to tell.
    const Path dir = CorePreferences::instance() ? CorePreferences::temporaryDir() : Path();
    if (dir.isNull())
        return;
    const QJsonObject fields{
        {QStringLiteral("archive"), toRecord(entry.archivedPath.archiveFile().name())},
        {QStringLiteral("member"), toRecord(memberPath(entry.archivedPath))},
        {QStringLiteral("copy"), toRecord(entry.temporaryFile.toString())},
        {QStringLiteral("written"), stampToRecord(entry.written)},
    };
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    QFile file(dir.childFile(recordName).toString());
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(line) == line.size()
                         && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        qWarning() << "cannot write the record of archive edits" << file.fileName();
}

Path ArchiveUpdater::keptCopiesDir()
{
    // Absolute only: a relative data home would put the copies below
    // whatever folder the program was started from.
    const QString data = PathUtils::dataHome();
    if (data.isEmpty())
        return Path();
    return Path::fromString(data + QLatin1Char('/') + QCoreApplication::applicationName()
                                + QStringLiteral("/kept archive edits"),
                            true);
}

ArchiveUpdater::KeptCopies ArchiveUpdater::keepUnwrittenCopies(const Path& instanceDir, bool* complete)
{
    *complete = true;
    QFile file(instanceDir.childFile(recordName).toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last line of each copy, in the order the copies came.
    QStringList order;
    QHash<QString, QJsonObject> last;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        const QString copy = entry.value(QStringLiteral("copy")).toString();
        if (copy.isEmpty())
            continue;
        if (!last.contains(copy))
            order.append(copy);
        last.insert(copy, entry);
    }
    KeptCopies copies;
    for (const QString& key : std::as_const(order)) {
        const QJsonObject& entry = last[key];
        const Path copy = Path::fromString(fromRecord(entry.value(QStringLiteral("copy"))), false);
        const Stamp now = readStamp(copy);
        if (now.isNull() || now == stampFromRecord(entry.value(QStringLiteral("written"))))
            continue;
        const QString archive = FileNameCodec::displayText(fromRecord(entry.value(QStringLiteral("archive"))));
        const QString member = FileNameCodec::displayText(fromRecord(entry.value(QStringLiteral("member"))));
        Path location = keepCopy(archive, copy);
        if (location.isNull()) {
            *complete = false;
            location = copy;
        }
        copies.append({archive, member, location});
    }
    return copies;
}

void ArchiveUpdater::showKeptCopies(const KeptCopies& copies, QWidget* parent)
{
    MessageBox::execPlain(MessageBox::Information, parent, QString(), keptCopiesText(copies));
}

QString ArchiveUpdater::keptCopiesText(const KeptCopies& copies)
{
    return tr("The previous run ended before these changed files extracted from archives were written back into "
              "them. They have been kept:")
        + QStringLiteral("\n\n") + listOf(copies, true);
}

}
