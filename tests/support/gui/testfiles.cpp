/*
 * Writes, reads and stats files for tests. A program can set a file's modification time but not
 * its change time, so rewriteUnseen() repeats its rewrite through untilChangeTimeMoves() until the
 * system has stamped a different one. Failures come back as false, empty bytes or a zero time.
 */
#include "testfiles.h"

#include "temptree.h"
#include "waittimeout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace OB::Test {

namespace {

bool statusOf(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

timespec changeTime(const QString& path)
{
    struct stat status {};
    return statusOf(path, status) ? status.st_ctim : timespec{};
}

// The step runs at least once, and the deadline is looked at only between steps, so a slow step is
// not cut short.
bool untilChangeTimeMoves(const QString& path, const timespec& before, const std::function<bool()>& step)
{
    const QDeadlineTimer deadline(waitTimeoutMs);
    do {
        if (!step())
            return false;
    } while (sameTime(changeTime(path), before) && !deadline.hasExpired());
    // Read afresh, since the loop may also have ended on the deadline.
    return !sameTime(changeTime(path), before);
}

bool rewriteUnseen(const QString& path, const QByteArray& content, bool replace)
{
    struct stat before {};
    // A different size is refused before the file is touched.
    if (!statusOf(path, before) || before.st_size != content.size())
        return false;
    // Again, with the times put back again, until the change time has moved.
    struct stat after {};
    // A moved change time is not enough: size and modification time must still equal those read
    // before the first rewrite.
    return untilChangeTimeMoves(path, before.st_ctim, [&] { return rewriteKeepingTimes(path, content, replace); })
           && statusOf(path, after) && after.st_size == before.st_size && sameTime(after.st_mtim, before.st_mtim);
}

}
