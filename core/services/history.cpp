#include "core/services/history.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/services/corepreferences.h"
#include "core/services/sharedlistslock.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <utility>

namespace OB {

namespace {

const std::array<QString, History::typeCount> fileNames = {
    QStringLiteral("history-dirs-used"),    QStringLiteral("history-programs-run"),
    QStringLiteral("history-files-opened"), QStringLiteral("history-files-edited"),
    QStringLiteral("history-files-viewed"), QStringLiteral("history-items-used"),
    QStringLiteral("history-dirs-visited"),
};

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The time of the last clear of each list, by the list's file name.
const QString clearTimesFileName = QStringLiteral("history-cleared");

bool isRecorded(int type)
{
    return type >= 0 && type < History::typeCount && type != History::ItemsUsed;
}

QString clearTimesPath()
{
    return PathUtils::configDir() + QLatin1Char('/') + clearTimesFileName;
}

// Lines of a text and a time after the last ";": the history files and the
// clear times. Missing or unreadable files read as empty.
template <typename Add>
void readHistoryLines(const QString& fileName, Add add)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        // The time never holds a ";", a path may.
        const qsizetype separator = line.lastIndexOf(';');
        if (separator <= 0)
            continue;
        add(line.left(separator), QString::fromUtf8(line.mid(separator + 1)));
    }
}

// Written aside and renamed over the old file, so a crash or a full disk
// while saving leaves the previous content rather than half of it.
bool writeHistoryLines(const QString& fileName, const QList<QByteArray>& lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    bool written = true;
    for (const QByteArray& line : lines)
        written = written && file.write(line) == line.size();
    // The data waits in a buffer: only a flush tells whether it reached the disk.
    if (written && file.flush())
        return file.commit();
    file.cancelWriting();
    return false;
}

QList<HistoryItem> readHistoryFile(const QString& fileName)
{
    QList<HistoryItem> items;
    readHistoryLines(fileName, [&](const QByteArray& path, const QString& time) {
        items.append(HistoryItem{Path(FileNameCodec::decode(path.constData(), path.size())),
                                 QDateTime::fromString(time, timeFormat)});
    });
    return items;
}

void writeHistoryFile(const QString& fileName, const QList<HistoryItem>& items)
{
    QList<QByteArray> lines;
    for (const HistoryItem& item : items) {
        const QString text = item.path.asString();
        // A line break inside a path would read back as other paths.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            continue;
        if (!FileSystem::exists(item.path.toString()))
            continue;
        // The path as the file system names it, so that a name that is not
        // UTF-8 reads back as the same item.
        lines.append(FileNameCodec::encode(text) + ';' + item.time.toString(timeFormat).toUtf8() + '\n');
    }
    writeHistoryLines(fileName, lines);
}

QHash<QString, QDateTime> readClearTimes()
{
    QHash<QString, QDateTime> times;
    readHistoryLines(clearTimesPath(), [&](const QByteArray& name, const QString& time) {
        times.insert(QString::fromUtf8(name), QDateTime::fromString(time, Qt::ISODateWithMs));
    });
    return times;
}

void writeClearTimes(const QHash<QString, QDateTime>& times)
{
    QList<QByteArray> lines;
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        // In UTC with milliseconds: a use just after a clear is not before it.
        lines.append(it.key().toUtf8() + ';' + it.value().toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n');
    }
    writeHistoryLines(clearTimesPath(), lines);
}

bool isNewer(const QDateTime& time, const QDateTime& than)
{
    return time.isValid() && (!than.isValid() || time > than);
}

}

History::History(QObject* parent, Clock clock)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // Not waited for: the files are replaced whole, so they read whole
    // without it, and what another instance writes meanwhile is merged with
    // at the end all the same.
    const SharedListsLock lock(SharedListsLock::Wait::No);
    const QHash<QString, QDateTime> clearTimes = readClearTimes();
    for (int type = 0; type < typeCount; ++type)
        loadItems(type, clearTimes);
}

History::~History()
{
    // Clears that waited for another instance's lock come first.
    for (const QDateTime& clearTime : m_clearTimes)
        SharedListsLock::flush(&clearTime);
    const SharedListsLock lock;
    const QHash<QString, QDateTime> clearTimes = readClearTimes();
    for (int type = 0; type < typeCount; ++type)
        saveItems(type, clearTimes);
}

QString History::filePath(Type type)
{
    return PathUtils::configDir() + QLatin1Char('/') + fileNames[size_t(type)];
}

QList<HistoryItem> History::items(Type type) const
{
    if (!isRecorded(type))
        return {};
    QMutexLocker lock(&m_mutex);
    return m_lists[size_t(type)];
}

void History::addPath(const Path& path, Type type)
{
    if (!isRecorded(type) || path.isNull() || path.isArchived())
        return;
    // A maximum below 1 (only possible by editing the settings) still keeps
    // the item just used.
    const qsizetype maxCount = std::max(1, CorePreferences::historyItemMaxCount.value());
    QList<HistoryItem> updated;
    QMutexLocker lock(&m_mutex);
    const QList<HistoryItem>& old = m_lists[size_t(type)];
    updated.reserve(std::min(old.size() + 1, maxCount));
    updated.append(HistoryItem{path, m_clock()});
    for (const HistoryItem& item : old) {
        if (updated.size() >= maxCount)
            break;
        if (item.path != path)
            updated.append(item);
    }
    m_lists[size_t(type)] = std::move(updated);
}

void History::addPaths(const Paths& paths, Type type)
{
    for (const Path& path : paths)
        addPath(path, type);
}

void History::addUsedDir(const Path& path)
{
    addPath(path, DirsUsed);
}

void History::addUsedDirs(const Paths& paths)
{
    for (const Path& path : paths)
        addUsedDir(path);
}

void History::clear(Type type)
{
    if (type < 0 || type >= typeCount)
        return;
    clearTypes({type});
}

void History::clear()
{
    QList<int> types;
    for (int type = 0; type < typeCount; ++type)
        types.append(type);
    clearTypes(types);
}

void History::clearTypes(const QList<int>& types)
{
    const QDateTime now = m_clock();
    QList<int> recorded;
    {
        QMutexLocker locker(&m_mutex);
        for (const int type : types) {
            m_lists[size_t(type)].clear();
            m_storedLists[size_t(type)].clear();
            if (!isRecorded(type))
                continue;
            m_clearTimes[size_t(type)] = now;
            recorded.append(type);
        }
    }
    // On disk at once, or once another instance lets go of the lock: a run
    // that ends without saving must not bring it back, nor may another
    // instance that ends later.
    for (const int type : std::as_const(recorded)) {
        SharedListsLock::write(&m_clearTimes[size_t(type)], [type, now] {
            QHash<QString, QDateTime> clearTimes = readClearTimes();
            clearTimes.insert(fileNames[size_t(type)], now);
            writeHistoryFile(filePath(Type(type)), {});
            writeClearTimes(clearTimes);
        });
    }
}

void History::loadItems(int type, const QHash<QString, QDateTime>& clearTimes)
{
    if (!isRecorded(type))
        return;
    m_lists[size_t(type)] = readHistoryFile(filePath(Type(type)));
    m_storedLists[size_t(type)] = m_lists[size_t(type)];
    m_clearTimes[size_t(type)] = clearTimes.value(fileNames[size_t(type)]);
}

void History::saveItems(int type, const QHash<QString, QDateTime>& clearTimes) const
{
    if (!isRecorded(type))
        return;
    // The uses of this instance: what it did not read from the file.
    QHash<Path, QList<QDateTime>> read;
    for (const HistoryItem& item : m_storedLists[size_t(type)])
        read[item.path].append(item.time);
    // A clear by another instance since this one read the file takes the
    // uses before it with it.
    const QDateTime clearTime = clearTimes.value(fileNames[size_t(type)]);
    const bool clearedSince = clearTime.isValid() && clearTime != m_clearTimes[size_t(type)];
    QList<HistoryItem> uses;
    for (const HistoryItem& item : m_lists[size_t(type)]) {
        if (read.value(item.path).contains(item.time))
            continue;
        if (clearedSince && !isNewer(item.time, clearTime))
            continue;
        uses.append(item);
    }

    // Both newest first; an item on both sides keeps its latest use.
    const QList<HistoryItem> stored = readHistoryFile(filePath(Type(type)));
    QList<HistoryItem> merged;
    QSet<Path> taken;
    qsizetype u = 0;
    qsizetype s = 0;
    while (u < uses.size() || s < stored.size()) {
        const bool takeUse = s >= stored.size() || (u < uses.size() && !isNewer(stored.at(s).time, uses.at(u).time));
        const HistoryItem& item = takeUse ? uses.at(u++) : stored.at(s++);
        if (!taken.contains(item.path)) {
            taken.insert(item.path);
            merged.append(item);
        }
    }
    // Cut as adding cuts, when this instance added; a list another instance
    // left long stays so.
    if (!uses.isEmpty())
        merged = merged.mid(0, std::max(1, CorePreferences::historyItemMaxCount.value()));
    writeHistoryFile(filePath(Type(type)), merged);
}

}
