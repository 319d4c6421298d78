#include "core/paths/filetype.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include <QFile>

#include <sys/stat.h>

namespace OB {

QMimeType FileType::of(const QString& path, QMimeDatabase::MatchMode mode)
{
    QMimeDatabase database;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray bytes = FileNameCodec::encode(path);
    struct stat status {};
    if (::stat(bytes.constData(), &status) == 0) {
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
    const FileHandle handle = FileHandle::openRegularFile(bytes);
    QFile device;
    if (handle.isValid())
        device.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    if (mode == QMimeDatabase::MatchContent)
        return database.mimeTypeForData(&device);
    return database.mimeTypeForFileNameAndData(name, &device);
}

}
