#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace OB::Test {

// A small tmpfs mounted on a temporary folder, for disk-full and cross-device
// cases. Mounting needs root (or a mount namespace); when it is not allowed the
// volume is not mounted and reason() says why, so the test can skip through
// OB_SKIP_WITHOUT_MOUNT. When mounts are required (mountsRequired()), a volume
// that cannot be mounted fails the running test at once, whatever the test
// does next.
class SmallVolume
{
public:
    enum class Kind {
        Tmpfs,
        // A ramfs: no room can be reserved on it (fallocate is not supported),
        // as on NFS and many FUSE mounts; it has no size limit.
        NoReservation,
    };

    explicit SmallVolume(qint64 bytes = 1024 * 1024, Kind kind = Kind::Tmpfs);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString root() const { return m_dir.path(); }   // without a trailing '/'
    QString path(const QString& rel) const { return root() + QLatin1Char('/') + rel; }
    // Makes the volume read-only, so that even root cannot change what is on
    // it (deletions fail): for failures that permission bits cannot make.
    bool remountReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

// An existing folder mounted again on a temporary folder (a bind mount): the
// same items under another path, on what looks like another drive. Needs
// root like SmallVolume; reason() says why it is not mounted, and when mounts
// are required that fails the running test at once too.
class BindMount
{
public:
    explicit BindMount(const QString& folder);
    // Mounted on `mountPoint`, an existing folder (inside another tree, say),
    // instead of a temporary one.
    BindMount(const QString& folder, const QString& mountPoint);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString root() const { return m_mountPoint; }
    QString path(const QString& rel) const { return root() + QLatin1Char('/') + rel; }

private:
    void mount(const QString& folder);

    QTemporaryDir m_dir;
    QString m_mountPoint;
    bool m_mounted = false;
    QString m_reason;
};

// Whether a case that cannot mount what it needs fails rather than skips:
// set by OB_REQUIRE_MOUNTS=1 in the environment, as CI does, so that a run
// never passes without its disk-full, read-only and other-drive cases.
bool mountsRequired();

}

// Skips the current test for want of a mount, or fails it when mounts are
// required (unless the volume or bind mount already failed it).
#define OB_SKIP_WITHOUT_MOUNT(reason)                                                              \
    do {                                                                                           \
        if (OB::Test::mountsRequired()) {                                                          \
            if (!QTest::currentTestFailed())                                                       \
                QFAIL(qPrintable(QStringLiteral("OB_REQUIRE_MOUNTS is set: %1").arg(reason)));      \
            return;                                                                                \
        }                                                                                          \
        QSKIP(qPrintable(reason));                                                                 \
    } while (false)
