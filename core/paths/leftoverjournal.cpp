#include "core/paths/leftoverjournal.h"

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

#include <cstdio>
#include <utility>

namespace OB {

namespace {

QMutex journalProviderMutex;
LeftoverJournal::DirProvider journalProvider;
// The folders recorded for file patterns with the provider now set.
QSet<QPair<quint64, quint64>> patternFolders;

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
    const Path dir = instanceDir.childDir(LeftoverJournal::dirName());
    return FileSystem::makeDir(dir.toString()) ? dir.toString() : QString();
}

// "<device> <inode>\n" and the item's path as the system spells it; a null
// identity while the item is not made yet. A folder of a file pattern has
// the files' common start after its identity.
QByteArray recordContent(const QString& item, const FileSystem::Identity& id, const QString& prefix = QString())
{
    QByteArray content = QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode);
    if (!prefix.isEmpty())
        content += ' ' + FileNameCodec::encode(prefix);
    return content + '\n' + FileNameCodec::encode(item);
}

// Writes a new record under a free name in the journal; its path, or empty.
QString writeRecord(const QString& dir, const QByteArray& content)
{
    const Path folder = Path::fromString(dir, true);
    const QString name = FileSystem::generateUniqueName(folder, QStringLiteral("{}"));
    const QString path = folder.childFile(name).toString();
    FileHandle file(::open(FileNameCodec::encode(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!file.isValid())
        return QString();
    if (!file.writeAll(content.constData(), content.size()) || !file.close()) {
        ::unlink(FileNameCodec::encode(path).constData());
        return QString();
    }
    return path;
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

bool readRecord(const QString& path, QString* item, FileSystem::Identity* id, QString* prefix)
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
    if (numbers.size() != 2 && numbers.size() != 3)
        return false;
    *prefix = numbers.size() == 3 ? FileNameCodec::decode(numbers[2]) : QString();
    if (numbers.size() == 3 && !isFilePrefix(*prefix))
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    id->device = numbers[0].toULongLong(&deviceOk);
    id->inode = numbers[1].toULongLong(&inodeOk);
    *item = FileNameCodec::decode(content.mid(lineEnd + 1));
    return deviceOk && inodeOk && !item->isEmpty();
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

QString LeftoverJournal::filePattern(const Path& folder, const QString& stem)
{
    const QString plain = stem + QStringLiteral("{}");
    const FileSystem::Identity id = FileSystem::identity(folder.toString());
    if (id.isNull())
        return plain;
    const QString prefix = stem + runMark() + QLatin1Char('-');
    const QPair<quint64, quint64> key(id.device, id.inode);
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

LeftoverJournal::Entry::Entry(Entry&& other) noexcept
    : m_item(std::move(other.m_item))
    , m_record(std::exchange(other.m_record, QString()))
{
}

LeftoverJournal::Entry& LeftoverJournal::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        release();
        m_item = std::move(other.m_item);
        m_record = std::exchange(other.m_record, QString());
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
    const QString dir = Path::fromString(m_record, false).parent().toString();
    const QString next = writeRecord(dir, recordContent(m_item, id));
    if (next.isEmpty())
        return false;
    // Replaces the record in one step: a crash leaves the old or the new one.
    if (std::rename(FileNameCodec::encode(next).constData(), FileNameCodec::encode(m_record).constData()) != 0) {
        ::unlink(FileNameCodec::encode(next).constData());
        return false;
    }
    return true;
}

void LeftoverJournal::Entry::release()
{
    if (m_record.isEmpty())
        return;
    ::unlink(FileNameCodec::encode(m_record).constData());
    m_record.clear();
}

LeftoverJournal::Outcome LeftoverJournal::cleanUp(const Path& instanceDir)
{
    Outcome outcome;
    const Path dir = instanceDir.childDir(dirName());
    // Most instances never wrote a record.
    if (FileSystem::presence(dir.toString()) != FileSystem::Presence::Present)
        return outcome;
    const PathInfos records = FileSystem::getChildPathKinds(dir);
    for (const PathInfo& record : records) {
        QString item;
        FileSystem::Identity id;
        QString prefix;
        if (!record.isRealFile() || !readRecord(record.path.toString(), &item, &id, &prefix))
            continue;
        if (FileSystem::presence(item) == FileSystem::Presence::Absent)
            continue;
        if (!prefix.isEmpty()) {
            if (!id.isNull() && FileSystem::identity(item) == id)
                removeFilesOfPattern(Path::fromString(item, true), prefix, outcome);
            continue;
        }
        if (id.isNull()) {
            outcome.left << item;
            continue;
        }
        if (FileSystem::identity(item) == id)
            noteLeftover(item, FileSystem::forceDeletePath(item), outcome);
    }
    return outcome;
}

}
