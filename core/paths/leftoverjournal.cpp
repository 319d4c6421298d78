#include "core/paths/leftoverjournal.h"

#include "core/paths/dirlock.h"
#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace OB {

namespace {

QMutex journalProviderMutex;
LeftoverJournal::DirProvider journalProvider;
// The folders recorded for file patterns with the provider now set, by
// identity and path together: a file system gives a deleted folder's inode to
// the next one made, which is another folder for the journal.
QSet<QPair<FileSystem::Identity, QString>> patternFolders;

// This run's mark in the names of its temporary files: another run, dead or
// alive, draws another.
const QString& runMark()
{
    static const QString mark = [] {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QString text;
        for (int i = 0; i < 8; ++i)
            text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        return text;
    }();
    return mark;
}

// Only names the program draws are taken from a record.
bool isFilePrefix(const QString& prefix)
{
    return prefix.startsWith(QLatin1String(".ombrix-")) && prefix.size() > 16 && !prefix.contains(QLatin1Char('/'));
}

// Writes what the folder holds to the disk, so that a name made or changed in
// it outlives a crash.
bool syncFolder(const QString& dir)
{
    const FileHandle folder(::open(FileNameCodec::encode(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.isValid() && ::fsync(folder.fd()) == 0;
}

// Empty without one; `kept` tells whether a journal is kept at all (none is
// without the core's objects, as in tests of file operations alone).
QString journalDir(bool* kept)
{
    LeftoverJournal::DirProvider provider;
    {
        QMutexLocker locker(&journalProviderMutex);
        provider = journalProvider;
    }
    *kept = bool(provider);
    const Path instanceDir = provider ? provider() : Path();
    if (instanceDir.isNull())
        return QString();
    const QString dir = instanceDir.childDir(LeftoverJournal::dirName()).toString();
    if (FileSystem::isDir(dir))
        return dir;
    if (!FileSystem::makeDir(dir))
        return QString();
    // Its name reaches the disk with the first record in it.
    syncFolder(instanceDir.toString());
    return dir;
}

QByteArray identityText(const FileSystem::Identity& id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode);
}

// "<device> <inode>\n" and the item's path as the system spells it; a null
// identity while the item is not made yet. A folder of a file pattern has
// the files' common start after its identity.
QByteArray recordContent(const QString& item, const FileSystem::Identity& id, const QString& prefix = QString())
{
    QByteArray content = identityText(id);
    if (!prefix.isEmpty())
        content += ' ' + FileNameCodec::encode(prefix);
    return content + '\n' + FileNameCodec::encode(item);
}

const QByteArray replacementWord = "replace";
// Of a replacement whose old item was looked at and is to go.
const QByteArray checkedReplacementWord = "replaced";

// "replace <old device> <old inode> <new device> <new inode>\n" and the
// paths of the target, the replacing item and the aside name, each ended by
// a null byte, which no path holds. "replaced" once the old item is to go.
QByteArray replacementContent(const Path& target, const FileSystem::Identity& oldId, const Path& replacing,
                              const FileSystem::Identity& newId, const Path& aside, bool checked = false)
{
    QByteArray content = (checked ? checkedReplacementWord : replacementWord) + ' ' + identityText(oldId) + ' '
        + identityText(newId) + '\n';
    for (const Path& path : {target, replacing, aside})
        content += FileNameCodec::encode(path.toString()) + '\0';
    return content;
}

// Writes a new record under a free name in the journal; its path, or empty.
// The record, and with `syncName` its name in the journal, are on the disk
// when it returns: a crash in the step it protects finds it.
QString writeRecord(const QString& dir, const QByteArray& content, bool syncName = true)
{
    const Path folder = Path::fromString(dir, true);
    const QString name = FileSystem::generateUniqueName(folder, QStringLiteral("{}"));
    const QString path = folder.childFile(name).toString();
    FileHandle file(::open(FileNameCodec::encode(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!file.isValid())
        return QString();
    if (!file.writeAll(content.constData(), content.size()) || ::fdatasync(file.fd()) != 0 || !file.close()
        || (syncName && !syncFolder(dir))) {
        ::unlink(FileNameCodec::encode(path).constData());
        return QString();
    }
    return path;
}

// Gives the record new content in one step: a crash leaves the old or the
// new one. Only the name it ends under needs to reach the disk.
bool rewriteRecord(const QString& record, const QByteArray& content)
{
    const QString next = writeRecord(Path::fromString(record, false).parent().toString(), content, false);
    if (next.isEmpty())
        return false;
    if (std::rename(FileNameCodec::encode(next).constData(), FileNameCodec::encode(record).constData()) != 0) {
        ::unlink(FileNameCodec::encode(next).constData());
        return false;
    }
    return syncFolder(Path::fromString(record, false).parent().toString());
}

// Notes one item an ended instance left: removed, or named as staying.
void noteLeftover(const QString& path, bool removed, LeftoverJournal::Outcome& outcome)
{
    if (removed) {
        qInfo() << "removed what an ended instance left" << path;
        outcome.removed << path;
    } else {
        qWarning() << "cannot remove what an ended instance left" << path;
        outcome.left << path;
    }
}

// The files left in `folder` under names that start with `prefix`.
void removeFilesOfPattern(const Path& folder, const QString& prefix, LeftoverJournal::Outcome& outcome)
{
    const PathInfos children = FileSystem::getChildPathKinds(folder);
    for (const PathInfo& child : children) {
        // Unlinked, never emptied: a folder that took the name since the
        // listing is not one of the run's files.
        if (child.isRealFile() && child.path.name().startsWith(prefix)) {
            const QString path = child.path.toString();
            noteLeftover(path, FileSystem::forceDeleteFile(path), outcome);
        }
    }
}

// One record as read back.
struct JournalRecord
{
    enum class Kind { Item, Pattern, Replacement };
    Kind kind = Kind::Item;
    // The item; for a pattern its folder, for a replacement the target.
    QString item;
    // Its identity; for a replacement, the old item's.
    FileSystem::Identity id;
    QString prefix;
    // Of a replacement.
    QString replacing;
    QString aside;
    FileSystem::Identity newId;
    bool checked = false;
};

bool readIdentity(const QByteArray& device, const QByteArray& inode, FileSystem::Identity* id)
{
    bool deviceOk = false;
    bool inodeOk = false;
    id->device = device.toULongLong(&deviceOk);
    id->inode = inode.toULongLong(&inodeOk);
    return deviceOk && inodeOk;
}

bool readReplacement(const QList<QByteArray>& numbers, const QByteArray& paths, JournalRecord* record)
{
    const QList<QByteArray> parts = paths.split('\0');
    // Three paths, each ended by a null byte: a record cut short is no record.
    if (numbers.size() != 5 || parts.size() != 4 || !parts.at(3).isEmpty())
        return false;
    record->kind = JournalRecord::Kind::Replacement;
    record->item = FileNameCodec::decode(parts.at(0));
    record->replacing = FileNameCodec::decode(parts.at(1));
    record->aside = FileNameCodec::decode(parts.at(2));
    return readIdentity(numbers[1], numbers[2], &record->id) && readIdentity(numbers[3], numbers[4], &record->newId)
        && !record->id.isNull() && !record->newId.isNull() && !record->item.isEmpty()
        && !record->replacing.isEmpty() && !record->aside.isEmpty();
}

bool readRecord(const QString& path, JournalRecord* record)
{
    struct stat st;
    FileHandle file = FileHandle::openRegularFile(FileNameCodec::encode(path), &st);
    if (!file.isValid())
        return false;
    QByteArray content(st.st_size, Qt::Uninitialized);
    if (file.read(content.data(), content.size()) != content.size())
        return false;
    const qsizetype lineEnd = content.indexOf('\n');
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> numbers = content.left(lineEnd).split(' ');
    if (numbers.first() == replacementWord || numbers.first() == checkedReplacementWord) {
        record->checked = numbers.first() == checkedReplacementWord;
        return readReplacement(numbers, content.mid(lineEnd + 1), record);
    }
    if (numbers.size() != 2 && numbers.size() != 3)
        return false;
    record->prefix = numbers.size() == 3 ? FileNameCodec::decode(numbers[2]) : QString();
    if (numbers.size() == 3 && !isFilePrefix(record->prefix))
        return false;
    record->kind = numbers.size() == 3 ? JournalRecord::Kind::Pattern : JournalRecord::Kind::Item;
    record->item = FileNameCodec::decode(content.mid(lineEnd + 1));
    return readIdentity(numbers[0], numbers[1], &record->id) && !record->item.isEmpty();
}

bool exchangeNames(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, FileNameCodec::encode(a).constData(), AT_FDCWD, FileNameCodec::encode(b).constData(),
                       RENAME_EXCHANGE)
        == 0;
}

bool renameToFree(const QString& from, const QString& to)
{
    return FileSystem::moveItem(Path::fromString(from, false), Path::fromString(to, false));
}

// Gives the old item at `old` the target's name back, and the new item its
// own; false when a name is taken.
bool putBack(const JournalRecord& record, const QString& old)
{
    const FileSystem::Identity atTarget = FileSystem::identity(record.item);
    if (atTarget.isNull())
        return renameToFree(old, record.item);
    if (atTarget != record.newId)
        return false;
    if (old == record.replacing)
        return exchangeNames(record.replacing, record.item);
    if (!renameToFree(record.item, record.replacing))
        return false;
    if (renameToFree(old, record.item))
        return true;
    // As it was found.
    renameToFree(record.replacing, record.item);
    return false;
}

// A replacement that did not end. Until its old item was looked at and
// found to be what was to go, each item gets its name back: the old one is
// whole under the target's name, and a new one under its own (a temporary
// one, which its own record removes, or the source of a move). From then on
// the old item goes once the new one has the target's name, wherever of its
// two names it is. Where a name is taken, the old item is named where it is
// and nothing is removed.
void settleReplacement(const JournalRecord& record, LeftoverJournal::Outcome& outcome)
{
    QString old;
    for (const QString& name : {record.replacing, record.aside}) {
        if (FileSystem::identity(name) == record.id)
            old = name;
    }
    if (old.isEmpty())
        return;
    if (record.checked && FileSystem::identity(record.item) == record.newId) {
        noteLeftover(old, FileSystem::forceDeletePath(old), outcome);
        return;
    }
    if (!record.checked && putBack(record, old)) {
        qInfo() << "put back what an ended instance was replacing" << record.item;
        outcome.restored << record.item;
        return;
    }
    qWarning() << "an ended instance left a replaced item aside" << old << "for" << record.item;
    outcome.keptAside << old;
}

}

void LeftoverJournal::setDirProvider(DirProvider provider)
{
    QMutexLocker locker(&journalProviderMutex);
    journalProvider = std::move(provider);
    patternFolders.clear();
}

QString LeftoverJournal::dirName()
{
    return QStringLiteral("leftovers");
}

LeftoverJournal::Entry LeftoverJournal::record(const QString& item)
{
    Entry entry;
    entry.m_item = item;
    bool kept = false;
    const QString dir = journalDir(&kept);
    if (!dir.isEmpty())
        entry.m_record = writeRecord(dir, recordContent(item, FileSystem::Identity()));
    if (entry.m_record.isEmpty() && kept)
        qWarning() << "cannot record a temporary item" << item;
    return entry;
}

Path LeftoverJournal::makeDir(const Path& parent, const QString& pattern, int mode, Entry& entry)
{
    if (parent.isNull() || !FileSystem::makeDir(parent.toString()))
        return Path();
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QString name = pattern;
        name.replace(QStringLiteral("{}"), QStringLiteral("%1").arg(random.bounded(1000000u), 6, 10, QLatin1Char('0')));
        const Path candidate = parent.childDir(name);
        entry = record(candidate.toString());
        const ErrorCode made = FileSystem::makeNewDir(candidate, mode);
        if (made == ErrorCode::Success) {
            entry.made();
            return candidate;
        }
        const int error = errno;
        entry.release();
        errno = error;
        if (made != ErrorCode::TargetExists)
            return Path();
    }
    errno = EEXIST;
    return Path();
}

QString LeftoverJournal::filePattern(const Path& folder, const QString& stem)
{
    const QString plain = stem + QStringLiteral("{}");
    const FileSystem::Identity id = FileSystem::identity(folder.toString());
    if (id.isNull())
        return plain;
    const QString prefix = stem + runMark() + QLatin1Char('-');
    const QPair<FileSystem::Identity, QString> key(id, folder.toString());
    {
        QMutexLocker locker(&journalProviderMutex);
        if (!journalProvider)
            return plain;
        if (patternFolders.contains(key))
            return prefix + QStringLiteral("{}");
    }
    bool kept = false;
    const QString dir = journalDir(&kept);
    if (dir.isEmpty() || writeRecord(dir, recordContent(folder.toString(), id, prefix)).isEmpty()) {
        if (kept)
            qWarning() << "cannot record a folder of temporary files" << folder.toString();
        return plain;
    }
    QMutexLocker locker(&journalProviderMutex);
    patternFolders.insert(key);
    return prefix + QStringLiteral("{}");
}

QString LeftoverJournal::runPattern(const QString& stem)
{
    return stem + runMark() + QStringLiteral("-{}");
}

LeftoverJournal::Entry LeftoverJournal::recordReplacement(const Path& target, const Path& replacing, const Path& aside)
{
    Entry entry;
    entry.m_item = target.toString();
    const FileSystem::Identity oldId = FileSystem::identity(target.toString());
    const FileSystem::Identity newId = FileSystem::identity(replacing.toString());
    if (oldId.isNull() || newId.isNull())
        return entry;
    bool kept = false;
    const QString dir = journalDir(&kept);
    if (!dir.isEmpty())
        entry.m_record = writeRecord(dir, replacementContent(target, oldId, replacing, newId, aside));
    entry.m_checkedContent = replacementContent(target, oldId, replacing, newId, aside, true);
    if (entry.m_record.isEmpty() && kept)
        qWarning() << "cannot record a replacement" << target.toString();
    return entry;
}

LeftoverJournal::Entry::Entry(Entry&& other) noexcept
    : m_item(std::move(other.m_item))
    , m_record(std::exchange(other.m_record, QString()))
    , m_checkedContent(std::move(other.m_checkedContent))
{
}

LeftoverJournal::Entry& LeftoverJournal::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        release();
        m_item = std::move(other.m_item);
        m_record = std::exchange(other.m_record, QString());
        m_checkedContent = std::move(other.m_checkedContent);
    }
    return *this;
}

LeftoverJournal::Entry::~Entry()
{
    release();
}

bool LeftoverJournal::Entry::made()
{
    if (m_record.isEmpty())
        return false;
    const FileSystem::Identity id = FileSystem::identity(m_item);
    if (id.isNull())
        return false;
    return rewriteRecord(m_record, recordContent(m_item, id));
}

bool LeftoverJournal::Entry::oldItemChecked()
{
    return !m_record.isEmpty() && !m_checkedContent.isEmpty() && rewriteRecord(m_record, m_checkedContent);
}

void LeftoverJournal::Entry::release()
{
    if (m_record.isEmpty())
        return;
    ::unlink(FileNameCodec::encode(m_record).constData());
    m_record.clear();
}

void LeftoverJournal::Entry::keep()
{
    m_record.clear();
}

LeftoverJournal::Outcome LeftoverJournal::cleanUp(const Path& instanceDir)
{
    Outcome outcome;
    const Path dir = instanceDir.childDir(dirName());
    // Most instances never wrote a record.
    if (FileSystem::presence(dir.toString()) != FileSystem::Presence::Present)
        return outcome;
    const PathInfos entries = FileSystem::getChildPathKinds(dir);
    QList<JournalRecord> records;
    for (const PathInfo& entry : entries) {
        JournalRecord record;
        if (entry.isRealFile() && readRecord(entry.path.toString(), &record))
            records.append(record);
    }
    // Replacements first: the new item of one put back has its own name
    // again, where its own record finds it.
    std::stable_partition(records.begin(), records.end(), [](const JournalRecord& record) {
        return record.kind == JournalRecord::Kind::Replacement;
    });
    for (const JournalRecord& record : std::as_const(records)) {
        if (record.kind == JournalRecord::Kind::Replacement) {
            settleReplacement(record, outcome);
            continue;
        }
        const QString& item = record.item;
        if (FileSystem::presence(item) == FileSystem::Presence::Absent)
            continue;
        if (record.kind == JournalRecord::Kind::Pattern) {
            if (!record.id.isNull() && FileSystem::identity(item) == record.id)
                removeFilesOfPattern(Path::fromString(item, true), record.prefix, outcome);
            continue;
        }
        if (record.id.isNull()) {
            outcome.left << item;
            continue;
        }
        if (FileSystem::identity(item) == record.id)
            noteLeftover(item, FileSystem::forceDeletePath(item), outcome);
    }
    return outcome;
}

LeftoverJournal::Outcome LeftoverJournal::cleanUpEndedRuns(const Path& runsDir)
{
    Outcome outcome;
    // None before the first run that kept a record.
    if (runsDir.isNull() || FileSystem::presence(runsDir.toString()) != FileSystem::Presence::Present)
        return outcome;
    const PathInfos runs = FileSystem::getChildPathKinds(runsDir);
    for (const PathInfo& run : runs) {
        // Hidden folders are runs' folders still being made.
        if (!run.isRealDir() || run.path.name().startsWith(QLatin1Char('.')) || !DirLock::isFree(run.path))
            continue;
        const Outcome ended = cleanUp(run.path);
        outcome.removed += ended.removed;
        outcome.left += ended.left;
        outcome.restored += ended.restored;
        outcome.keptAside += ended.keptAside;
        if (!FileSystem::forceDeleteDir(run.path.toString()))
            qWarning() << "cannot delete the folder of an ended run" << run.path.toString();
    }
    return outcome;
}

}
