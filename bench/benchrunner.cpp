#include "benchrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OB::Bench {

namespace {

struct SpawnResult
{
    qint64 nanoseconds = -1;
    qint64 peakKib = 0;
    QString error;
};

// Spawns `argv` with its standard output on /dev/null (standard error stays,
// so a failing tool says why) and reaps it with its resource usage.
SpawnResult spawnAndWait(const QStringList& argv)
{
    SpawnResult result;
    if (argv.isEmpty()) {
        result.error = QStringLiteral("no program");
        return result;
    }
    std::vector<QByteArray> storage;
    storage.reserve(argv.size());
    for (const QString& arg : argv)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char*> args;
    for (QByteArray& arg : storage)
        args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    // A new program starts with the peak memory of the process it was
    // started from; this one has made the data and may have been big. Its
    // peak is brought down to what it holds now, so the child's peak is the
    // child's own.
    ::malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = QStringLiteral("cannot start %1: %2").arg(argv.first(), QString::fromLocal8Bit(strerror(spawned)));
        return result;
    }
    int status = 0;
    struct rusage usage = {};
    pid_t reaped;
    do {
        reaped = ::wait4(pid, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    result.nanoseconds = timer.nsecsElapsed();
    result.peakKib = usage.ru_maxrss;
    if (reaped < 0)
        result.error = QStringLiteral("lost %1").arg(argv.first());
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.error = QStringLiteral("%1 failed (status %2)").arg(argv.first()).arg(status);
    return result;
}

}

Measurement BenchRunner::runTool(const QStringList& argv)
{
    const SpawnResult spawned = spawnAndWait(argv);
    Measurement m;
    m.nanoseconds = spawned.nanoseconds;
    m.peakKib = spawned.peakKib;
    m.error = spawned.error;
    return m;
}

Measurement BenchRunner::runProject(const QStringList& arguments)
{
    Measurement m;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        m.error = QStringLiteral("no scratch folder");
        return m;
    }
    const QString resultFile = scratch.filePath(QStringLiteral("time"));
    QStringList argv{QCoreApplication::applicationFilePath()};
    argv << arguments << QStringLiteral("--result") << resultFile;
    const SpawnResult spawned = spawnAndWait(argv);
    m.peakKib = spawned.peakKib;
    if (!spawned.error.isEmpty()) {
        m.error = spawned.error;
        return m;
    }
    QFile file(resultFile);
    bool ok = false;
    if (file.open(QIODevice::ReadOnly))
        m.nanoseconds = file.readAll().trimmed().toLongLong(&ok);
    if (!ok)
        m.error = QStringLiteral("the case wrote no time");
    return m;
}

qint64 BenchRunner::median(QList<qint64> values)
{
    values.removeIf([](qint64 v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}
