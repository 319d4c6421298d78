#include "core/services/sharedlistslock.h"

#include "core/paths/pathutils.h"
#include "core/services/coreservices.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace OB {

namespace {

// Far more than any read, merge and write of a few small lists takes.
constexpr int sharedListsLockWaitMs = 10000;
// How often a kept write looks for the lock again.
constexpr int keptWriteRetryMs = 200;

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

std::unique_ptr<QLockFile> sharedListsLockFile()
{
    const QString path = SharedListsLock::filePath();
    // The first change of a first run may come before the folder exists.
    QDir().mkpath(QFileInfo(path).path());
    return std::make_unique<QLockFile>(path);
}

// Writes waiting for the lock, GUI thread only.
struct KeptWrite
{
    const void* owner = nullptr;
    SharedListsLock::Write write;
};

struct KeptWrites
{
    QList<KeptWrite> writes;
    // The application's child, so that it goes with it.
    QPointer<QTimer> retry;
};

KeptWrites& keptWrites()
{
    static KeptWrites kept;
    return kept;
}

bool onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void queueRetry();

// The kept writes, in order, when the lock can be had now; else later.
void writeKept()
{
    KeptWrites& kept = keptWrites();
    if (kept.writes.isEmpty())
        return;
    const SharedListsLock lock(SharedListsLock::Wait::No);
    if (!lock.isHeld()) {
        queueRetry();
        return;
    }
    // A write may keep another one (nested): it is taken here too.
    while (!kept.writes.isEmpty())
        kept.writes.takeFirst().write();
}

void queueRetry()
{
    KeptWrites& kept = keptWrites();
    if (!kept.retry) {
        kept.retry = new QTimer(QCoreApplication::instance());
        kept.retry->setSingleShot(true);
        kept.retry->setInterval(keptWriteRetryMs);
        QObject::connect(kept.retry, &QTimer::timeout, kept.retry, &writeKept);
    }
    if (!kept.retry->isActive())
        kept.retry->start();
}

}

SharedListsLock::SharedListsLock()
    : m_held(true)
{
    SharedListsProcessLock& lock = sharedListsProcessLock();
    lock.mutex.lock();
    if (lock.depth++ > 0)
        return;
    lock.file = sharedListsLockFile();
    if (!lock.file->tryLock(sharedListsLockWaitMs)) {
        qWarning() << "writing the shared lists without their lock:" << filePath();
        lock.file.reset();
    }
}

SharedListsLock::SharedListsLock(Wait)
{
    SharedListsProcessLock& lock = sharedListsProcessLock();
    // Another thread of this process holds it: that is a wait too.
    if (!lock.mutex.tryLock())
        return;
    if (lock.depth > 0) {
        ++lock.depth;
        m_held = true;
        return;
    }
    std::unique_ptr<QLockFile> file = sharedListsLockFile();
    if (!file->tryLock(0)) {
        lock.mutex.unlock();
        return;
    }
    lock.file = std::move(file);
    lock.depth = 1;
    m_held = true;
}

SharedListsLock::~SharedListsLock()
{
    if (!m_held)
        return;
    SharedListsProcessLock& lock = sharedListsProcessLock();
    if (--lock.depth == 0)
        lock.file.reset();
    lock.mutex.unlock();
}

void SharedListsLock::write(const void* owner, Write write)
{
    if (!onGuiThread()) {
        const SharedListsLock lock;
        write();
        return;
    }
    QList<KeptWrite>& writes = keptWrites().writes;
    const auto it = std::find_if(writes.begin(), writes.end(),
                                 [owner](const KeptWrite& kept) { return kept.owner == owner; });
    if (it != writes.end())
        it->write = std::move(write);
    else
        writes.append(KeptWrite{owner, std::move(write)});
    writeKept();
}

void SharedListsLock::flush(const void* owner)
{
    QList<KeptWrite>& writes = keptWrites().writes;
    const auto it = std::find_if(writes.cbegin(), writes.cend(),
                                 [owner](const KeptWrite& kept) { return kept.owner == owner; });
    if (it == writes.cend())
        return;
    const Write kept = it->write;
    writes.erase(it);
    const SharedListsLock lock;
    kept();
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
