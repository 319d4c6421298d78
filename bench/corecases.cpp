/*
 * Does single operations of the core and times each: listing, sorting, hashing, comparing,
 * copying, moving, deleting, reading an archive, counting a tree. A table maps case ids to
 * functions; CoreCases::supports() looks an id up and run() calls its function with the options. A
 * function times the work with a WorkTimer, or lets TaskDriver time a task, and returns
 * nanoseconds, negative on failure. What proves the work goes to answer() once the clock has
 * stopped, or stays on disk for the benchmark to look at.
 */
#include "corecases.h"

#include "core/paths/checksumthread.h"
#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"
#include "core/paths/namesorting.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/dirinfocollector.h"
#include "core/tasks/transferitemstask.h"

#include "taskdriver.h"
#include "worktimer.h"

#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace OB::Bench {

namespace {

// One entry as getdents64 returns it.
struct linux_dirent64
{
    quint64 d_ino;
    qint64 d_off;
    // Records differ in length with their names, so this byte count, not the size of the struct,
    // leads to the next record in the buffer.
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[256];
};

// The clock covers the one call that lists. The sum over the items comes after it and adds sizes
// of files alone, as the floor below does, so that both sides can be held to one expected answer.
qint64 listFolder(const CaseOptions& options)
{
    const Path dir(options.value(QStringLiteral("dir")));
    WorkTimer timer;
    ErrorCode code = ErrorCode::Success;
    const PathInfos infos = FileSystem::getChildPathInfos(dir, &code);
    const qint64 elapsed = timer.nsecsElapsed();
    if (code != ErrorCode::Success)
        return fail("cannot list the folder", dir.toString());
    qint64 bytes = 0;
    for (const PathInfo& info : infos)
        bytes += info.path.isFile() ? info.size : 0;
    answer(listingAnswer(infos.size(), bytes));
    return elapsed;
}

// The floor of any listing: the kernel's directory entries and one status
// of each, nothing kept.
qint64 listFolderFloor(const CaseOptions& options)
{
    const QByteArray dir = QFile::encodeName(options.value(QStringLiteral("dir")));
    WorkTimer timer;
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot open the folder", options.value(QStringLiteral("dir")));
    // The records are read in place, so the buffer needs the alignment of the struct. A record
    // takes 19 bytes, the name and its ending zero, rounded up to 8: a name of 8 letters makes 28,
    // so 32 bytes, and one call can return 2,048 such entries.
    alignas(linux_dirent64) char buffer[64 * 1024];
    qint64 entries = 0;
    qint64 bytes = 0;
    for (;;) {
        const long length = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (long at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const linux_dirent64*>(buffer + at);
            // Stepped before the tests below, whose continue would otherwise meet the same record
            // for ever.
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            struct stat st;
            // The name is looked up relative to the open folder, so no path is built. A link is
            // counted as itself, not as its target, and an entry that vanished since it was read
            // is left out.
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            ++entries;
            bytes += S_ISREG(st.st_mode) ? st.st_size : 0;
        }
    }
    ::close(fd);
    const qint64 elapsed = timer.nsecsElapsed();
    answer(listingAnswer(entries, bytes));
    return elapsed;
}

// The names of the folder sorted in natural order; with "mode" of "bytes",
// the same names sorted by their bytes with std::sort: the floor of any sort.
qint64 sortNames(const CaseOptions& options)
{
    // The listing and, for the bytes mode, the conversion of the names are done before the clock
    // starts, so that the two modes differ in the sort alone.
    PathInfos infos = FileSystem::getChildPathInfos(Path(options.value(QStringLiteral("dir"))));
    if (infos.isEmpty())
        return -1;
    if (options.value(QStringLiteral("mode")) == QLatin1String("bytes")) {
        std::vector<QByteArray> names;
        names.reserve(size_t(infos.size()));
        for (const PathInfo& info : std::as_const(infos))
            names.push_back(QFile::encodeName(info.path.name()));
        WorkTimer timer;
        std::sort(names.begin(), names.end());
        const qint64 elapsed = timer.nsecsElapsed();
        answer(QString::number(names.size()));
        return elapsed;
    }
    WorkTimer timer;
    NameSorting::sortByName(infos, true);
    const qint64 elapsed = timer.nsecsElapsed();
    // Untimed: numbers inside names count by value ("IMG_9" before "IMG_10").
    for (qsizetype i = 1; i < infos.size(); ++i) {
        // Comparing neighbours is enough, as the order is transitive. The test asks whether the
        // later name belongs before the earlier one, so equal names pass.
        if (naturalLess(infos.at(i).path.name(), infos.at(i - 1).path.name()))
            return fail("not in natural order", infos.at(i).path.name());
    }
    answer(QString::number(infos.size()));
    return elapsed;
}

// The time runs from the start of the worker thread to its end, so it includes what the thread
// itself costs. The sum stays empty when none was signalled, which cannot match the expected one.
qint64 checksum(const CaseOptions& options)
{
    QString result;
    ChecksumThread thread(ChecksumThread::Sha256, Path(options.value(QStringLiteral("file"))));
    // No context object: the result is written on the worker thread, read after wait().
    QObject::connect(&thread, &ChecksumThread::calculated, [&result](int, const QString& sum) { result = sum; });
    WorkTimer timer;
    thread.start();
    thread.wait();
    const qint64 elapsed = timer.nsecsElapsed();
    answer(result);
    return elapsed;
}

qint64 compareFiles(const CaseOptions& options)
{
    FileComparer comparer;
    WorkTimer timer;
    const int outcome = comparer.compareFiles(Path(options.value(QStringLiteral("file"))),
                                              Path(options.value(QStringLiteral("file2"))));
    const qint64 elapsed = timer.nsecsElapsed();
    // Any outcome but Equal is answered as different, so the benchmark, which expects equal files,
    // refuses it.
    answer(outcome == FileComparer::Equal ? QStringLiteral("equal") : QStringLiteral("different"));
    return elapsed;
}

// The floor of any comparison: both files read once, side by side, in
// blocks of a megabyte, and the blocks compared.
qint64 readBothFiles(const CaseOptions& options)
{
    WorkTimer timer;
    const int a = ::open(QFile::encodeName(options.value(QStringLiteral("file"))).constData(), O_RDONLY | O_CLOEXEC);
    const int b = ::open(QFile::encodeName(options.value(QStringLiteral("file2"))).constData(), O_RDONLY | O_CLOEXEC);
    if (a < 0 || b < 0)
        return fail("cannot open the files");
    constexpr size_t block = 1024 * 1024;
    std::vector<char> first(block), second(block);
    bool equal = true;
    for (;;) {
        const ssize_t readA = ::read(a, first.data(), block);
        const ssize_t readB = ::read(b, second.data(), block);
        // Files of different length show here at the latest at their last block. For two files of
        // 2.5 MiB the loop reads 1, 1 and 0.5 MiB of each, then zero bytes, which ends it with the
        // result kept.
        if (readA != readB || readA < 0) {
            equal = false;
            break;
        }
        if (readA == 0)
            break;
        // After a first difference the blocks are no longer compared, but reading goes on to the
        // end, so the work stays one full read of both files.
        equal = equal && std::memcmp(first.data(), second.data(), size_t(readA)) == 0;
    }
    ::close(a);
    ::close(b);
    const qint64 elapsed = timer.nsecsElapsed();
    answer(equal ? QStringLiteral("equal") : QStringLiteral("different"));
    return elapsed;
}

// Copies or moves one item into a folder through the transfer task.
qint64 transfer(TransferItemsTask::Type type, const QString& source, const QString& targetDir)
{
    // The core objects are made before the task and live until this function returns, so they are
    // there for the whole run. The time is the one the driver returns, without their making.
    const CoreObjects core(nullptr);
    const PathInfo item = FileSystem::getPathInfo(Path(source));
    if (item.isNull())
        return fail("no source", source);
    QString failure;
    const qint64 elapsed = TaskDriver::run(
        std::make_unique<TransferItemsTask>(type, Path(), PathInfos{item}, QString(), dirPathOf(targetDir), false),
        &failure);
    return elapsed < 0 ? fail("the task failed", failure) : elapsed;
}

// A file or a whole folder; the benchmark checks the copy afterwards.
qint64 copyItem(const CaseOptions& options)
{
    return transfer(TransferItemsTask::Copy, options.value(QStringLiteral("source")),
                    options.value(QStringLiteral("target")));
}

qint64 moveFile(const CaseOptions& options)
{
    return transfer(TransferItemsTask::Move, options.value(QStringLiteral("source")),
                    options.value(QStringLiteral("target")));
}

qint64 deleteTree(const CaseOptions& options)
{
    const QString source = options.value(QStringLiteral("source"));
    const CoreObjects core(nullptr);
    QString failure;
    const qint64 elapsed =
        TaskDriver::run(std::make_unique<DeleteItemsTask>(Paths{dirPathOf(source)}, false), &failure);
    return elapsed < 0 ? fail("the task failed", failure) : elapsed;
}

qint64 listArchive(const CaseOptions& options)
{
    const Path archive(options.value(QStringLiteral("file")));
    ArchiverCallback callback;
    WorkTimer timer;
    const CachedArchive listing = ArchiveUtils::loadArchive(archive, &callback);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!listing.status().isOk())
        return fail("the listing failed", listing.status().errorMessage());
    // Folders are the items whose path ends in a slash. An archive made from a folder of 500 files
    // holds that folder as an entry too; the answer is still 500.
    const qsizetype files = std::count_if(listing.archiveItems().cbegin(), listing.archiveItems().cend(),
                                          [](const ArchiveItem& item) { return !item.path.endsWith(QLatin1Char('/')); });
    answer(QString::number(files));
    return elapsed;
}

qint64 dirContent(const CaseOptions& options)
{
    const PathInfo info = dirOption(options);
    if (info.isNull())
        return -1;
    DirContentInfo result;
    QEventLoop done;
    DirInfoCollector collector(nullptr);
    // The folder's own result comes last, after one for each subfolder.
    QObject::connect(&collector, &DirInfoCollector::collected, &done,
                     [&](const Path& path, const DirContentInfo& content) {
                         // Results of subfolders arrive through the same signal and are passed
                         // over; only the one for the asked folder ends the event loop. The
                         // connection is made before the count begins, so no result can come too
                         // early to be seen.
                         if (path == info.path) {
                             result = content;
                             done.quit();
                         }
                     });
    WorkTimer timer;
    collector.collectBaseDir(info);
    done.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    if (result.status != DirContentInfo::Complete)
        return fail("the count did not complete");
    answer(contentAnswer(result.dirs, result.files, result.symlinks, result.totalSize));
    return elapsed;
}

// The start-up every case pays before its work: the process with its
// application object, and the core objects.
qint64 startUp(const CaseOptions&)
{
    const CoreObjects core(nullptr);
    // Started after the core objects are made, so the returned time is close to nothing. The
    // figure that counts is the time of the whole process, which the benchmark takes from outside.
    WorkTimer timer;
    return timer.nsecsElapsed();
}

// Built at the first call and shared by supports() and run(), so an id is supported exactly when
// it can be run. The ids "copy" and "copytree" share one function: the source decides whether a
// file or a folder is copied.
const CaseTable& cases()
{
    static const CaseTable table{
        {QStringLiteral("corestartup"), startUp},
        {QStringLiteral("list"), listFolder},
        {QStringLiteral("listfloor"), listFolderFloor},
        {QStringLiteral("sort"), sortNames},
        {QStringLiteral("checksum"), checksum},
        {QStringLiteral("compare"), compareFiles},
        {QStringLiteral("readboth"), readBothFiles},
        {QStringLiteral("copy"), copyItem},
        {QStringLiteral("copytree"), copyItem},
        {QStringLiteral("move"), moveFile},
        {QStringLiteral("delete"), deleteTree},
        {QStringLiteral("archive"), listArchive},
        {QStringLiteral("content"), dirContent},
    };
    return table;
}

}

bool CoreCases::supports(const QString& id)
{
    return cases().contains(id);
}

qint64 CoreCases::run(const QString& id, const CaseOptions& options)
{
    return runFromTable(cases(), id, options);
}

}
