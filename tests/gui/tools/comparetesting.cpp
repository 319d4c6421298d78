/*
 * Helps the comparison tests: it turns entries into short texts, builds entries by hand and makes
 * folders whose path is longer than a system call takes. The long paths come about by going down
 * through open folder descriptors and naming one level at a time.
 */
#include "comparetesting.h"

#include "core/paths/filenamecodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB::Test {

QString describeEntry(const SynchronizeFoldersEntry& entry)
{
    return entry.relativePath + QLatin1Char(' ') + QLatin1String(compareFilterFlagName(entry.state));
}

QStringList describePairs(const QList<SynchronizeFoldersEntry>& entries)
{
    QStringList described;
    // Index 0 is the base entry and is skipped; an empty list, as an aborted run gives, yields an
    // empty result.
    for (qsizetype i = 1; i < entries.size(); ++i)
        described.append(describeEntry(entries.at(i)));
    return described;
}

SynchronizeFoldersEntry makeEntry(int index, const QString& relativePath, const PathInfo& left,
                                  const PathInfo& right, CompareFilterFlag state, SynchronizeAction action)
{
    SynchronizeFoldersEntry entry;
    entry.index = index;
    entry.relativePath = relativePath;
    entry.left = left;
    entry.right = right;
    entry.leftStamp = FileSystem::stamp(left.path);
    entry.rightStamp = FileSystem::stamp(right.path);
    entry.state = state;
    entry.action = action;
    return entry;
}

QString makeFolderOfLength(const QString& base, qsizetype length)
{
    const QByteArray level(200, 'l');
    QString path = base;
    int fd = ::open(FileNameCodec::encode(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A pass adds 201 characters and must leave room for a slash and at least one more. With a
    // base of 50 and a length of 4080, 20 passes reach 4070 and the tail gets the remaining 9
    // after its slash.
    while (fd >= 0 && path.size() + 1 + level.size() + 2 <= length) {
        const int next = ::mkdirat(fd, level.constData(), 0755) == 0
            ? ::openat(fd, level.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
        ::close(fd);
        fd = next;
        path += QLatin1Char('/') + QString::fromLatin1(level);
    }
    if (fd < 0)
        return QString();
    const QByteArray tail(int(length - path.size() - 1), 't');
    const bool made = !tail.isEmpty() && ::mkdirat(fd, tail.constData(), 0755) == 0;
    ::close(fd);
    return made ? path + QLatin1Char('/') + QString::fromLatin1(tail) : QString();
}

bool makeFolderIn(const QString& parent, const QString& name)
{
    const int fd = ::open(FileNameCodec::encode(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool made = ::mkdirat(fd, FileNameCodec::encode(name).constData(), 0755) == 0;
    ::close(fd);
    return made;
}

}
