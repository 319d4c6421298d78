/*
 * Helpers for directory listing tests: they flatten listings to names in listing order, and create
 * or zero out files with a controlled modification time.
 */
#include "dirlisttesting.h"

#include "archivertesthelpers.h"

#include "gui/dirlist/dirlistitem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <utime.h>

namespace OB::Test {

namespace {

bool setFileTime(const QString& file, qint64 time)
{
    // Sets access and modification time alike, in whole seconds since the epoch.
    utimbuf times{time, time};
    return ::utime(QFile::encodeName(file).constData(), &times) == 0;
}

}

Path dirPath(const QString& text)
{
    return Path::fromString(text, true);
}

QStringList namesOf(const QList<DirListItem>& items)
{
    QStringList names;
    for (const DirListItem& item : items)
        names.append(item.pathInfo.path.name());
    return names;
}

QStringList namesOf(const PathInfos& infos)
{
    QStringList names;
    for (const PathInfo& info : infos)
        names.append(info.path.name());
    return names;
}

bool makeArchive(const QString& archive, const QString& workDir, const QStringList& items, qint64 time)
{
    // The "a" command would add to a leftover archive, keeping its old entries.
    QFile::remove(archive);
    return runArchiver(QStringList{QStringLiteral("a"), QStringLiteral("-bd"), archive} + items, workDir) == 0
        && setFileTime(archive, time);
}

bool spoilKeepingSizeAndTime(const QString& file)
{
    struct stat before;
    if (::stat(QFile::encodeName(file).constData(), &before) != 0)
        return false;
    // ReadWrite doesn't truncate, so a 100-byte file gets 100 zeros in place.
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(f.size(), '\0')) != before.st_size)
        return false;
    // Closing flushes buffered zeros first; a later write would update the time again.
    f.close();
    return setFileTime(file, before.st_mtime);
}

}
