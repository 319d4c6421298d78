#pragma once

#include "core/paths/dirlock.h"

#include <QApplication>

#include <memory>

class QNetworkAccessManager;

namespace OB {

class ArchiveUpdater;
class ShortcutManager;

// The process's application object: owns the process-wide GUI services and
// hands them out through static accessors.
class Application : public QApplication
{
    Q_OBJECT

public:
    // The key-shortcut table; null before the services exist.
    static ShortcutManager* shortcutManager();
    // The write-back of edited archive members, made on the first call.
    static ArchiveUpdater* archiveUpdater();
    // The one network access manager, with the proxy set up as preferred.
    static QNetworkAccessManager* networkAccessManager();
    // The identifier of this installation, sent with the service's requests.
    static QString uuid();
    // The system type named in the service's requests.
    static QString platform();
    // Text added to the version in the start-up log and the service's requests.
    static QString versionSuffix();

    // Deletes the temporary folders of instances that no longer run. A folder
    // whose lock a running instance holds, and a hidden one, stays.
    static void cleanupStaleTempDirs();
    // Holds the lock of this instance's temporary folder, made when missing.
    void createLockFile();

private:
    std::unique_ptr<DirLock> m_tempDirLock;
};

}
