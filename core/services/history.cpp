#include "core/services/history.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/services/corepreferences.h"

#include <QFile>
#include <QSaveFile>

namespace OB {

namespace {

const std::array<QString, History::typeCount> fileNames = {
    QStringLiteral("history-dirs-used"),    QStringLiteral("history-programs-run"),
    QStringLiteral("history-files-opened"), QStringLiteral("history-files-edited"),
    QStringLiteral("history-files-viewed"), QStringLiteral("history-items-used"),
    QStringLiteral("history-dirs-visited"),
};

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

bool isRecorded(int type)
{
    return type >= 0 && type < History::typeCount && type != History::ItemsUsed;
}

}

History::History(QObject* parent)
    : QObject(parent)
{
    for (int type = 0; type < typeCount; ++type)
        loadItems(type);
}

History::~History()
{
    for (int type = 0; type < typeCount; ++type)
        saveItems(type);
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
    updated.append(HistoryItem{path, QDateTime::currentDateTime()});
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
    QMutexLocker lock(&m_mutex);
    m_lists[size_t(type)].clear();
    // On disk at once: a run that ends without saving must not bring it back.
    saveItems(type);
}

void History::clear()
{
    QMutexLocker lock(&m_mutex);
    for (int type = 0; type < typeCount; ++type) {
        m_lists[size_t(type)].clear();
        saveItems(type);
    }
}

void History::loadItems(int type)
{
    if (!isRecorded(type))
        return;
    QFile file(filePath(Type(type)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QList<HistoryItem>& list = m_lists[size_t(type)];
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        // The time never holds a ";", a path may.
        const qsizetype separator = line.lastIndexOf(';');
        if (separator <= 0)
            continue;
        const QString path = FileNameCodec::decode(line.constData(), separator);
        const QString time = QString::fromUtf8(line.mid(separator + 1));
        list.append(HistoryItem{Path(path), QDateTime::fromString(time, timeFormat)});
    }
}

void History::saveItems(int type) const
{
    if (!isRecorded(type))
        return;
    // Written aside and renamed over the old file, so a crash or a full disk
    // while saving leaves the previous history rather than half of it.
    QSaveFile file(filePath(Type(type)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    bool written = true;
    for (const HistoryItem& item : m_lists[size_t(type)]) {
        const QString text = item.path.asString();
        // A line break inside a path would read back as other paths.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            continue;
        if (!FileSystem::exists(item.path.toString()))
            continue;
        // The path as the file system names it, so that a name that is not
        // UTF-8 reads back as the same item.
        const QByteArray line = FileNameCodec::encode(text) + ';' + item.time.toString(timeFormat).toUtf8() + '\n';
        written = written && file.write(line) == line.size();
    }
    // The data waits in a buffer: only a flush tells whether it reached the disk.
    if (written && file.flush())
        file.commit();
    else
        file.cancelWriting();
}

}
