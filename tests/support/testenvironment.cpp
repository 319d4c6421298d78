#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace OB::Test {

namespace {

QString& privateRoot()
{
    static QString root;
    return root;
}

pid_t& ownerPid()
{
    static pid_t pid = 0;
    return pid;
}

void removePrivateRoot()
{
    // Forked children exit through here too; only the process that made the folder removes it.
    if (!privateRoot().isEmpty() && getpid() == ownerPid())
        QDir(privateRoot()).removeRecursively();
}

void setEnv(const char* name, const QString& value)
{
    setenv(name, QFile::encodeName(value).constData(), 1);
}

}

void prepareEnvironment()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();

    QByteArray templ = QDir::tempPath().toLocal8Bit() + "/ob-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        qFatal("Cannot create the private test folder");
    privateRoot() = QString::fromLocal8Bit(templ);
    ownerPid() = getpid();
    std::atexit(removePrivateRoot);
    // Pieces of a test run as another user: they pass through, and they may
    // make their own items in the temporary folder, as in the system's one.
    QFile::setPermissions(privateRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    const QString temp = privateRoot() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    ::chmod(QFile::encodeName(temp).constData(), 01777);

    const QString home = privateRoot() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/.config"));
    QDir().mkpath(home + QStringLiteral("/.local/share"));
    QDir().mkpath(home + QStringLiteral("/.local/state"));
    QDir().mkpath(home + QStringLiteral("/.cache"));
    QDir().mkpath(privateRoot() + QStringLiteral("/runtime"));
    QFile::setPermissions(privateRoot() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    setEnv("HOME", home);
    setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setEnv("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    setEnv("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setEnv("XDG_RUNTIME_DIR", privateRoot() + QStringLiteral("/runtime"));
    // Temporary items of the test and of the program (the instance folders)
    // go with the private folder, never into the machine's shared one.
    setEnv("TMPDIR", temp);
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));
}

QString homeDir()
{
    return privateRoot() + QStringLiteral("/home");
}

QString privateDir()
{
    return privateRoot();
}

bool linkSystemMimeDatabase(const QString& dataDir)
{
    const QString cache = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/mime.cache"));
    return !cache.isEmpty() && QDir().mkpath(dataDir)
        && QFile::link(QFileInfo(cache).absolutePath(), dataDir + QStringLiteral("/mime"));
}

}
