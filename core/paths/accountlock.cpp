#include "core/paths/accountlock.h"

#include "core/paths/filenamecodec.h"

#include <QCoreApplication>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace OB {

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
