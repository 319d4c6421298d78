/*
 * Puts a known set of entries into the history files in the callback given to the session's
 * restart, and reads the lists back as plain path texts.
 */
#include "historytesting.h"

#include "guisession.h"

#include "core/tasks/coreobjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace OB::Test {

bool restartWithHistory(GuiSession& session, const QList<HistoryEntry>& entries)
{
    bool written = true;
    session.restart([&] {
        std::array<QByteArray, History::typeCount> files;
        // An entry becomes one line, "path;2026-03-01 09:00:00", added at the end of its type's
        // text, so the list order is the file order.
        for (const HistoryEntry& entry : entries)
            files[size_t(entry.type)] +=
                QFile::encodeName(entry.path) + ';' + entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8()
                + '\n';
        for (int type = 0; type < History::typeCount; ++type) {
            const QString path = History::filePath(History::Type(type));
            QFile file(path);
            if (files[size_t(type)].isEmpty()) {
                // A type without entries loses its file, so that nothing from an earlier run stays
                // in that list.
                file.remove();
                continue;
            }
            const QByteArray& content = files[size_t(type)];
            // A fresh home has no configuration folder yet.
            written = written && QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
                      && file.write(content) == content.size();
        }
    });
    return written;
}

QDateTime useTime(int hour)
{
    // An hour outside 0 to 23 makes an invalid QTime, which QDateTime turns into midnight.
    return QDateTime(QDate(2026, 3, 1), QTime(hour, 0));
}

QStringList historyPaths(History::Type type)
{
    QStringList paths;
    for (const HistoryItem& item : CoreObjects::history()->items(type))
        paths.append(item.path.toString());
    return paths;
}

}
