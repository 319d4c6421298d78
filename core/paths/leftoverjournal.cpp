#include "core/paths/leftoverjournal.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace OB {

namespace {

QMutex journalProviderMutex;
LeftoverJournal::DirProvider journalProvider;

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
// identity while the item is not made yet.
QByteArray recordContent(const QString& item, const FileSystem::Identity& id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + '\n' + FileNameCodec::encode(item);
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

bool readRecord(const QString& path, QString* item, FileSystem::Identity* id)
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
    if (numbers.size() != 2)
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
        if (!record.isRealFile() || !readRecord(record.path.toString(), &item, &id))
            continue;
        if (FileSystem::presence(item) == FileSystem::Presence::Absent)
            continue;
        if (id.isNull()) {
            outcome.left << item;
            continue;
        }
        if (FileSystem::identity(item) != id)
            continue;
        if (FileSystem::forceDeletePath(item)) {
            qInfo() << "removed what an ended instance left" << item;
            outcome.removed << item;
        } else {
            qWarning() << "cannot remove what an ended instance left" << item;
            outcome.left << item;
        }
    }
    return outcome;
}

}
