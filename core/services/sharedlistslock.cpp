#include "core/services/sharedlistslock.h"

#include "core/paths/pathutils.h"
#include "core/services/coreservices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRecursiveMutex>
#include <QSettings>

#include <memory>

namespace OB {

namespace {

// Far more than any read, merge and write of a few small lists takes.
constexpr int sharedListsLockWaitMs = 10000;

// The lock file is taken once per process: a second QLockFile on it, even in
// this process, would wait for the first.
struct SharedListsProcessLock
{
    QRecursiveMutex mutex;
    int depth = 0;
    std::unique_ptr<QLockFile> file;
};

SharedListsProcessLock& sharedListsProcessLock()
{
    static SharedListsProcessLock lock;
    return lock;
}

}

SharedListsLock::SharedListsLock()
{
    SharedListsProcessLock& lock = sharedListsProcessLock();
    lock.mutex.lock();
    if (lock.depth++ > 0)
        return;
    const QString path = filePath();
    // The first change of a first run may come before the folder exists.
    QDir().mkpath(QFileInfo(path).path());
    lock.file = std::make_unique<QLockFile>(path);
    if (!lock.file->tryLock(sharedListsLockWaitMs)) {
        qWarning() << "writing the shared lists without their lock:" << path;
        lock.file.reset();
    }
}

SharedListsLock::~SharedListsLock()
{
    SharedListsProcessLock& lock = sharedListsProcessLock();
    if (--lock.depth == 0)
        lock.file.reset();
    lock.mutex.unlock();
}

void SharedListsLock::updateSetting(const QString& key, const std::function<QVariant(const QVariant& stored)>& merge)
{
    QSettings* settings = CoreServices::settings();
    const SharedListsLock lock;
    // Reads the file again when another instance wrote it since.
    settings->sync();
    settings->setValue(key, merge(settings->value(key)));
    // On disk before the lock goes, for the next instance to read.
    settings->sync();
}

QString SharedListsLock::filePath()
{
    return PathUtils::configDir() + QStringLiteral("/lists.lock");
}

}
