#include "core/paths/filetype.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include <QIODevice>

#include <sys/stat.h>
#include <unistd.h>

namespace OB {

namespace {

// The file, opened only once the database reads from it: a name that tells
// the type by itself (one pattern fits it) costs no opening, as with the
// toolkit's own look. Regular files only, never waited for.
class LazyFile : public QIODevice
{
public:
    explicit LazyFile(const QByteArray& path)
        : m_path(path)
    {
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_opened) {
            m_opened = true;
            m_handle = FileHandle::openRegularFile(m_path);
        }
        return m_handle.isValid() ? m_handle.read(data, maxSize) : -1;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_path;
    FileHandle m_handle;
    bool m_opened = false;
};

}

QMimeType FileType::of(const QString& path, QMimeDatabase::MatchMode mode)
{
    QMimeDatabase database;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray bytes = FileNameCodec::encode(path);
    struct stat status {};
    const bool exists = ::stat(bytes.constData(), &status) == 0;
    if (exists) {
        if (S_ISDIR(status.st_mode))
            return database.mimeTypeForName(QStringLiteral("inode/directory"));
        if (S_ISCHR(status.st_mode))
            return database.mimeTypeForName(QStringLiteral("inode/chardevice"));
        if (S_ISBLK(status.st_mode))
            return database.mimeTypeForName(QStringLiteral("inode/blockdevice"));
        if (S_ISFIFO(status.st_mode))
            return database.mimeTypeForName(QStringLiteral("inode/fifo"));
        if (S_ISSOCK(status.st_mode))
            return database.mimeTypeForName(QStringLiteral("inode/socket"));
    }
    if (mode == QMimeDatabase::MatchExtension)
        return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // A file that cannot be read is told by its name alone, as the toolkit
    // does with a device it cannot open.
    LazyFile device(bytes);
    if (exists && S_ISREG(status.st_mode) && ::access(bytes.constData(), R_OK) == 0)
        device.open(QIODevice::ReadOnly);
    if (mode == QMimeDatabase::MatchContent)
        return database.mimeTypeForData(&device);
    return database.mimeTypeForFileNameAndData(name, &device);
}

}
