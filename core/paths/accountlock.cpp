#include "core/paths/accountlock.h"

#include "core/paths/filenamecodec.h"

#include <QCoreApplication>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB {

namespace {

// How often a file that its last holder removed meanwhile is made again
// before the lock counts as busy.
constexpr int reopenLimit = 16;

QString notAFile(const QString& shown, mode_t type)
{
    if (S_ISLNK(type))
        return QCoreApplication::translate("QObject", "%1 is a symbolic link, not a lock file.").arg(shown);
    if (S_ISDIR(type))
        return QCoreApplication::translate("QObject", "%1 is a folder, not a lock file.").arg(shown);
    return QCoreApplication::translate("QObject", "%1 is not a lock file.").arg(shown);
}

}

AccountLock::AccountLock(const QString& name)
    : m_name(name)
{
}

AccountLock::~AccountLock()
{
    unlock();
}

QString AccountLock::filePath() const
{
    return folder() + QLatin1Char('/') + m_name;
}

AccountLock::Outcome AccountLock::tryLock()
{
    if (m_fd >= 0)
        return Outcome::Locked;
    m_error.clear();
    if (!makeFolder(&m_error))
        return Outcome::Unavailable;
    const QString file = filePath();
    const QString shown = FileNameCodec::displayText(file);
    const QByteArray path = FileNameCodec::encode(file);
    for (int attempt = 0; attempt < reopenLimit; ++attempt) {
        // Never through a link, and never waiting on a pipe.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            const int error = errno;
            struct stat there;
            if (::lstat(path.constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
                m_error = notAFile(shown, there.st_mode);
                return Outcome::Refused;
            }
            m_error = QCoreApplication::translate("QObject", "%1 cannot be opened: %2").arg(shown, qt_error_string(error));
            return Outcome::Unavailable;
        }
        struct stat own;
        if (::fstat(fd, &own) != 0) {
            const int error = errno;
            ::close(fd);
            m_error = QCoreApplication::translate("QObject", "%1 cannot be read: %2").arg(shown, qt_error_string(error));
            return Outcome::Unavailable;
        }
        if (!S_ISREG(own.st_mode)) {
            ::close(fd);
            m_error = notAFile(shown, own.st_mode);
            return Outcome::Refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Outcome::Busy;
            m_error = QCoreApplication::translate("QObject", "%1 cannot be locked: %2").arg(shown, qt_error_string(error));
            return Outcome::Unavailable;
        }
        // The holder before removes the file before it lets go: a lock on a
        // file that is no longer at the path locks nothing.
        struct stat there;
        if (::lstat(path.constData(), &there) == 0 && there.st_dev == own.st_dev && there.st_ino == own.st_ino) {
            m_fd = fd;
            return Outcome::Locked;
        }
        ::close(fd);
    }
    return Outcome::Busy;
}

void AccountLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while held, so that whoever opens the name from now on makes a
    // new file, and whoever waits on this one finds it gone.
    const QByteArray path = FileNameCodec::encode(filePath());
    struct stat own;
    struct stat there;
    if (::fstat(m_fd, &own) == 0 && ::lstat(path.constData(), &there) == 0 && there.st_dev == own.st_dev
        && there.st_ino == own.st_ino)
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}

QString AccountLock::folder()
{
    const uid_t uid = ::geteuid();
    // Made by the system for the account's sessions, and the account's alone.
    const QString runtime = QStringLiteral("/run/user/%1").arg(uid);
    struct stat status;
    if (::lstat(FileNameCodec::encode(runtime).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == uid && (status.st_mode & 077) == 0)
        return runtime + QStringLiteral("/ombrix-locks");
    return QStringLiteral("/tmp/ombrix-locks-%1").arg(uid);
}

bool AccountLock::makeFolder(QString* error)
{
    const QString dir = folder();
    const QString shown = FileNameCodec::displayText(dir);
    const QByteArray path = FileNameCodec::encode(dir);
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QCoreApplication::translate("QObject", "The folder %1 cannot be made: %2")
                        .arg(shown, qt_error_string(errno)));
    // In a folder that everyone may write to, another user could have made it first.
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return fail(QCoreApplication::translate("QObject", "The folder %1 cannot be read: %2")
                        .arg(shown, qt_error_string(errno)));
    if (!S_ISDIR(status.st_mode))
        return fail(QCoreApplication::translate("QObject", "%1 is not a folder.").arg(shown));
    if (status.st_uid != ::geteuid())
        return fail(QCoreApplication::translate("QObject", "The folder %1 belongs to another user.").arg(shown));
    if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return fail(QCoreApplication::translate("QObject", "The folder %1 cannot be made private: %2")
                        .arg(shown, qt_error_string(errno)));
    return true;
}

}
