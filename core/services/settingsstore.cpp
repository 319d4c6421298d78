#include "core/services/settingsstore.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/paths/path.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimerEvent>

#include <cerrno>
#include <unistd.h>

namespace OB {

SettingsStore::SettingsStore(QObject* parent)
    : QSettings(parent)
{
}

SettingsStore::~SettingsStore()
{
    // The last write: too late to ask the user.
    sync();
    if (status() == AccessError) {
        const QString reason = obstacle();
        if (!reason.isEmpty())
            Logger::warning(QStringLiteral("The settings could not be saved to \"%1\": %2").arg(fileName(), reason));
    }
}

bool SettingsStore::save()
{
    sync();
    return checkSaved();
}

QString SettingsStore::failureReason() const
{
    const QString reason = obstacle();
    return reason.isEmpty() ? tr("The file could not be written.") : reason;
}

bool SettingsStore::event(QEvent* event)
{
    // The toolkit's own write after changes, a turn later.
    if (event->type() == QEvent::UpdateRequest) {
        if (!m_writeTimer.isActive())
            m_writeTimer.start(0, this);
        return true;
    }
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_writeTimer.timerId()) {
        m_writeTimer.stop();
        save();
        return true;
    }
    return QSettings::event(event);
}

QString SettingsStore::obstacle() const
{
    const QFileInfo file(fileName());
    // The folder is made at the first write: the nearest one there is takes it.
    QString folder = file.absolutePath();
    while (!QFileInfo::exists(folder) && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    // A new file is written beside the old one, which takes its place.
    QStringList places{folder};
    if (file.exists())
        places.append(file.absoluteFilePath());
    for (const QString& place : places) {
        if (::access(FileNameCodec::encode(place).constData(), W_OK) != 0)
            return FileSystem::errorText(errno);
    }
    const qint64 available = FileSystem::bytesAvailable(Path::fromString(folder, true));
    if (available >= 0 && available <= file.size())
        return FileSystem::errorText(ENOSPC);
    return QString();
}

bool SettingsStore::checkSaved()
{
    // The toolkit keeps the first failure only: told once a run.
    if (status() != AccessError)
        return true;
    if (!m_failureTold.exchange(true))
        emit saveFailed(fileName(), failureReason());
    return false;
}

}
