/*
 * Starts tools and the project's cases as child processes and brings back their times and peak
 * memory. runTool() and runProject() start this program anew with "--launch"; launch() then forks
 * the real program, waits for it and writes both figures to a file that readFigures() reads back.
 * Standard output goes to /dev/null, so results travel through files in a scratch folder that
 * lives as long as the call. For a case, runChild() works at the far end and writes the time of
 * the work and the answer into two more files. Spread sums up the figures of several runs.
 */
#include "benchrunner.h"

#include "casechecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <fcntl.h>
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
    // `storage` owns the encoded arguments and `args` points into them, so it must outlive the
    // spawn and be filled completely before the pointers are taken.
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

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp() returns the error number itself, so the message is made from that and not
    // from errno.
    if (spawned != 0) {
        result.error = QStringLiteral("cannot start %1: %2").arg(argv.first(), QString::fromLocal8Bit(strerror(spawned)));
        return result;
    }
    int status = 0;
    struct rusage usage = {};
    pid_t reaped;
    // A signal may interrupt the wait; giving up then would lose the figures and leave the child
    // unreaped.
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

namespace {

// The figures a run wrote, separated by blanks; empty when it wrote none.
QList<qint64> readFigures(const QString& resultFile)
{
    QFile file(resultFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<qint64> figures;
    for (const QByteArray& text : file.readAll().simplified().split(' ')) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // One word that is no number discards them all, so a malformed or empty file gives an
        // empty list, which the callers' test for two figures catches.
        if (!ok)
            return {};
        figures << value;
    }
    return figures;
}

// Runs `argv` through the launcher; its figures are wall time and peak memory.
SpawnResult launchAndWait(const QString& resultFile, const QStringList& argv, QList<qint64>& figures)
{
    // A small launcher starts the program, so that its peak memory is its
    // own and not the size of this process (a new program inherits the peak
    // of the process that started it), and so that both sides are timed
    // from the same point.
    const QStringList launcher{QCoreApplication::applicationFilePath(), QStringLiteral("--launch"), resultFile,
                               QStringLiteral("--")};
    SpawnResult spawned = spawnAndWait(launcher + argv);
    // launch() passes on the program's exit status, so a tool that failed shows here as a failed
    // launcher, and its figures are not read.
    if (spawned.error.isEmpty()) {
        figures = readFigures(resultFile);
        if (figures.size() != 2)
            spawned.error = QStringLiteral("%1 was not measured").arg(argv.value(0));
    }
    return spawned;
}

}

Measurement BenchRunner::runTool(const QStringList& argv)
{
    Measurement m;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        m.error = QStringLiteral("no scratch folder");
        return m;
    }
    QList<qint64> figures;
    m.error = launchAndWait(scratch.filePath(QStringLiteral("figures")), argv, figures).error;
    if (m.ok()) {
        m.processNs = figures.at(0);
        m.peakKib = figures.at(1);
    }
    return m;
}

qint64 BenchRunner::monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int BenchRunner::launch(const char* resultFile, char** argv)
{
    // The clock starts before fork(), so that creating the process and loading the program count
    // for both sides.
    timespec start = {}, end = {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = ::fork();
    if (pid < 0)
        return 126;
    // _exit() ends a child whose exec failed without running the exit handlers or flushing the
    // stdio buffers copied from the parent. 127 says that the program could not be started, 126
    // that the launcher itself failed.
    if (pid == 0) {
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    pid_t reaped;
    do {
        reaped = ::wait4(pid, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    if (reaped < 0)
        return 126;
    const long long ns = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    char figures[64];
    const int length = std::snprintf(figures, sizeof figures, "%lld %ld", ns, usage.ru_maxrss);
    const int fd = ::open(resultFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, figures, size_t(length)) != length || ::close(fd) != 0)
        return 126;
    // A program ended by a signal gives 128 plus the signal's number, 137 for signal 9, so it
    // never passes as a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// A figure in KiB of this process's status ("VmHWM:", "VmRSS:"); 0 when unknown.
qint64 ownStatusKib(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

}

qint64 BenchRunner::ownResidentKib()
{
    return ownStatusKib("VmRSS:");
}

qint64 BenchRunner::ownPeakKib()
{
    // The high-water mark of this program's own memory, which starts afresh
    // with the program, and the peaks of the programs it started and waited for.
    qint64 peak = ownStatusKib("VmHWM:");
    // RUSAGE_CHILDREN gives the largest single program waited for, not a sum: 50000 KiB here and
    // 80000 KiB in a child give 80000.
    struct rusage children = {};
    if (::getrusage(RUSAGE_CHILDREN, &children) == 0)
        peak = qMax<qint64>(peak, children.ru_maxrss);
    return peak;
}

int BenchRunner::runChild(const QStringList& arguments, const CaseRun& run)
{
    QString id;
    QString resultFile;
    QHash<QString, QString> options;
    // A known flag takes the argument after it as its value, and the extra step at the end of the
    // loop skips that value. An unknown argument is passed over alone.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& flag = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (flag == QLatin1String("--child")) {
            id = value;
        } else if (flag == QLatin1String("--result")) {
            resultFile = value;
        } else if (flag == QLatin1String("--set")) {
            // Splits at the first "=", so "a=b=c" sets a to "b=c". An entry without a key is
            // dropped, and a repeated key keeps its last value.
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq > 0)
                options.insert(value.left(eq), value.mid(eq + 1));
        } else {
            continue;
        }
        ++i;
    }
    if (id.isEmpty() || resultFile.isEmpty())
        return 2;
    const qint64 ns = run(id, options);
    // A negative time is the case's sign of failure, as fail() returns it. No figures are written
    // then, and the exit status 1 reaches runProject() as an error.
    if (ns < 0)
        return 1;
    QFile result(resultFile);
    QFile answer(resultFile + QStringLiteral(".answer"));
    if (!result.open(QIODevice::WriteOnly) || !answer.open(QIODevice::WriteOnly))
        return 2;
    result.write(QByteArray::number(ns) + ' ' + QByteArray::number(ownPeakKib()));
    answer.write(caseAnswer().toUtf8());
    return 0;
}

Measurement BenchRunner::runProject(const QString& program, const QStringList& arguments)
{
    Measurement m;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        m.error = QStringLiteral("no scratch folder");
        return m;
    }
    const QString caseFile = scratch.filePath(QStringLiteral("case"));
    QStringList argv{program};
    argv << arguments << QStringLiteral("--result") << caseFile;
    QList<qint64> launched;
    m.error = launchAndWait(scratch.filePath(QStringLiteral("figures")), argv, launched).error;
    if (!m.ok())
        return m;
    // "<work ns> <peak KiB>", the peak with the programs the case ran.
    const QList<qint64> figures = readFigures(caseFile);
    if (figures.size() != 2) {
        m.error = QStringLiteral("the case wrote no time");
        return m;
    }
    m.workNs = figures.at(0);
    m.peakKib = figures.at(1);
    m.processNs = launched.at(0);
    QFile answer(caseFile + QStringLiteral(".answer"));
    if (answer.open(QIODevice::ReadOnly))
        m.answer = QString::fromUtf8(answer.readAll());
    return m;
}

Spread Spread::of(QList<qint64> values)
{
    Spread spread;
    // Runs that gave no time carry -1 and are left out; when none remains, the spread keeps its -1
    // and isValid() is false.
    values.removeIf([](qint64 v) { return v < 0; });
    if (values.isEmpty())
        return spread;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    spread.min = values.first();
    spread.max = values.last();
    // {10, 20, 90} has the median 20, {10, 20, 40, 50} the median (20 + 40) / 2 = 30; half a
    // nanosecond is dropped.
    spread.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    return spread;
}

bool Spread::overlaps(const Spread& other) const
{
    const auto within = [](qint64 value, const Spread& range) { return value >= range.min && value <= range.max; };
    // A range of 100 to 120 with median 110 overlaps 105 to 200 with median 150, as 110 lies in
    // the second. Against 115 to 200 it does not, though the ranges meet, because neither median
    // lies in the other range.
    return isValid() && other.isValid() && (within(median, other) || within(other.median, *this));
}

}
