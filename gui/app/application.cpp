#include "gui/app/application.h"

#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"

#include <QDebug>

namespace OB {

QString Application::platform()
{
    return QStringLiteral("linux-appimage");
}

QString Application::versionSuffix()
{
    return QString();
}

void Application::cleanupStaleTempDirs()
{
    const Path common = CorePreferences::commonTemporaryDir();
    if (common.isNull())
        return;
    // Only the kinds: a dead instance's folder may hold many items, a live one's is left alone anyway.
    const PathInfos entries = FileSystem::getChildPathKinds(common);
    for (const PathInfo& entry : entries) {
        // Hidden folders are instance folders still being made, never a dead one's.
        if (!entry.isRealDir() || entry.path.name().startsWith(QLatin1Char('.')))
            continue;
        const Path& dir = entry.path;
        if (!DirLock::isFree(dir))
            continue;
        if (FileSystem::forceDeleteDir(dir.toString()))
            qInfo() << "deleted stale temporary folder" << dir.toString();
        else
            qWarning() << "cannot delete stale temporary folder" << dir.toString();
    }
}

void Application::createLockFile()
{
    const Path dir = CorePreferences::temporaryDir();
    if (dir.isNull()) {
        m_tempDirLock.reset();
        qWarning() << "failed to create a lock file" << CorePreferences::commonTemporaryDir().toString();
        return;
    }
    // The lock taken while the folder was made, when nobody took it before.
    std::unique_ptr<DirLock> lock = CorePreferences::takeTemporaryDirLock();
    if (!lock) {
        m_tempDirLock.reset();
        lock = std::make_unique<DirLock>(dir);
        lock->tryLock();
    }
    if (!lock->isLocked())
        qWarning() << "failed to create a lock file" << dir.childFile(DirLock::fileName()).toString();
    m_tempDirLock = std::move(lock);
}

}
