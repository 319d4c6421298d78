#include "core/paths/dirlock.h"

#include "core/paths/filenamecodec.h"

#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace OB {

DirLock::DirLock(const Path& dir)
    : m_filePath(dir.childFile(fileName()).toString())
{
    const QByteArray native = FileNameCodec::encode(dir.toString());
    m_dirFd = ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Through the descriptor's entry in /proc the path follows the folder
    // wherever it is renamed to.
    m_lock = std::make_unique<QLockFile>(QStringLiteral("/proc/self/fd/%1/%2").arg(m_dirFd).arg(fileName()));
    m_lock->setStaleLockTime(0);
}

DirLock::~DirLock()
{
    // The descriptor must outlive the release, which removes the file through it.
    m_lock.reset();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

bool DirLock::tryLock()
{
    return m_dirFd >= 0 && (m_lock->isLocked() || m_lock->tryLock(0));
}

bool DirLock::isLocked() const
{
    return m_lock->isLocked();
}

bool DirLock::isFree(const Path& dir)
{
    // Taking a lock writes its file out to the disk, which is all the time
    // a clean-up of many folders takes: where no file is, or the process it
    // names has ended on this host, nobody holds the folder. Anything else
    // is asked of the lock itself.
    const QString file = dir.childFile(fileName()).toString();
    struct stat status;
    if (::lstat(FileNameCodec::encode(file).constData(), &status) != 0)
        return errno == ENOENT;
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (QLockFile(file).getLockInfo(&pid, &hostName, &application) && pid > 0 && hostName == QSysInfo::machineHostName()
        && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    DirLock probe(dir);
    return probe.tryLock();
}

QString DirLock::fileName()
{
    return QStringLiteral("lock");
}

}
