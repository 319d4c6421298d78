#include "smallvolume.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace OB::Test {

namespace {

// Where mounts are required, the test that wanted one fails here, whether it
// then skips through OB_SKIP_WITHOUT_MOUNT, keeps the reason for later,
// returns or goes on without the mount.
void failWhenRequired(const char* what, const QString& reason)
{
    if (!mountsRequired())
        return;
    const QByteArray message = QStringLiteral("OB_REQUIRE_MOUNTS is set, and the %1 is not mounted: %2")
                                   .arg(QLatin1String(what), reason)
                                   .toUtf8();
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

}

SmallVolume::SmallVolume(qint64 bytes, Kind kind)
{
    const char* type = kind == Kind::Tmpfs ? "tmpfs" : "ramfs";
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (!m_dir.isValid())
        m_reason = QStringLiteral("no temporary folder");
    else if (::mount(type, QFile::encodeName(m_dir.path()).constData(), type, MS_NOSUID | MS_NODEV,
                     options.constData())
             != 0)
        m_reason = QStringLiteral("cannot mount a %1: %2")
                       .arg(QLatin1String(type), QString::fromLocal8Bit(std::strerror(errno)));
    else
        m_mounted = true;
    if (!m_mounted)
        failWhenRequired("small volume", m_reason);
}

bool SmallVolume::remountReadOnly()
{
    return m_mounted
        && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

SmallVolume::~SmallVolume()
{
    // Detaching never fails on a busy volume; the folder is removed afterwards.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

BindMount::BindMount(const QString& folder)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        failWhenRequired("bind mount", m_reason);
        return;
    }
    m_mountPoint = m_dir.path();
    mount(folder);
}

BindMount::BindMount(const QString& folder, const QString& mountPoint)
    : m_mountPoint(mountPoint)
{
    m_dir.remove();
    mount(folder);
}

void BindMount::mount(const QString& folder)
{
    if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(m_mountPoint).constData(), nullptr,
                MS_BIND, nullptr)
        != 0) {
        m_reason = QStringLiteral("cannot bind a folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        failWhenRequired("bind mount", m_reason);
        return;
    }
    m_mounted = true;
}

BindMount::~BindMount()
{
    // Unmounted before the temporary folder goes, so that its removal never
    // reaches the folder mounted on it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

bool mountsRequired()
{
    return qEnvironmentVariable("OB_REQUIRE_MOUNTS") == QLatin1String("1");
}

}
