#include "testfiles.h"

#include "waittimeout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool untilChangeTimeMoves(const QString& path, const timespec& before, const std::function<bool()>& step)
{
    const QDeadlineTimer deadline(waitTimeoutMs);
    do {
        if (!step())
            return false;
    } while (sameTime(changeTime(path), before) && !deadline.hasExpired());
    return !sameTime(changeTime(path), before);
}

bool rewriteUnseen(const QString& path, const QByteArray& content, bool replace)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (!statusOf(path, before) || before.st_size != content.size())
        return false;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const auto putTimesBack = [&] { return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0; };
    const auto rewrite = [&] {
        if (replace) {
            return writeFile(path + QStringLiteral(".new"), content) &&
                   ::rename((name + ".new").constData(), name.constData()) == 0 && putTimesBack();
        }
        const int fd = ::open(name.constData(), O_WRONLY);
        const bool written = fd >= 0 && ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size();
        if (fd >= 0)
            ::close(fd);
        return written && putTimesBack();
    };
    struct stat after {};
    return rewrite() && untilChangeTimeMoves(path, before.st_ctim, putTimesBack) && statusOf(path, after) &&
           after.st_size == before.st_size && sameTime(after.st_mtim, before.st_mtim);
}

}
