// Faults that a real disk rarely shows on demand (read and write errors in the
// middle of a file, a kernel without copy_file_range, a file system that
// refuses times and modes, a folder read that fails), injected by defining the
// system calls in this program: the core library is linked into it statically,
// so its calls land here. Without an armed fault they go straight to the kernel.

#include "core/paths/checksumthread.h"
#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"

#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>

#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// I/O on files below a folder fails once `budget` bytes went through.
struct IoFault
{
    // Set last in arm() and tested first in applies(), so a thread that sees it true also sees the
    // plain prefix and error written before it.
    std::atomic<bool> armed{false};
    // Folder path with a trailing slash, in the encoding of the file system. Without the slash, a
    // fault on /tmp/ab would also hit files in /tmp/abc.
    char prefix[4096] = {};
    // One allowance shared by all matching files and threads, not one per file: after 2 MiB of one
    // file, a budget of 3 MiB leaves 1 MiB for the next.
    std::atomic<qint64> budget{0};
    int error = EIO;

    // The folder must be spelled as the kernel resolves it, without symbolic links, because
    // applies() compares it with the targets of the /proc links. The copy takes one byte more than
    // the text, which is the terminating null.
    void arm(const QString& folder, qint64 bytes, int err)
    {
        const QByteArray p = QFile::encodeName(folder) + '/';
        std::memcpy(prefix, p.constData(), size_t(p.size()) + 1);
        budget = bytes;
        error = err;
        armed = true;
    }

    // Finds the path behind a descriptor through its link in /proc/self/fd. This also covers files
    // that have no name: the kernel shows them under the folder they were made in. Pipes and
    // sockets read as "pipe:[...]" or "socket:[...]" and cannot match a prefix that begins with a
    // slash.
    bool applies(int fd) const
    {
        if (!armed)
            return false;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        // readlink() does not terminate what it writes, so one byte is kept back for the null set
        // below.
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0)
            return false;
        target[n] = 0;
        return std::strncmp(target, prefix, std::strlen(prefix)) == 0;
    }

    // How many of `count` bytes may go through now; -1 (errno set) when none.
    ssize_t allow(size_t count)
    {
        // The budget is charged with what is granted, not with what the kernel then transfers.
        // With 5 MiB left, a request for 8 MiB is cut to 5 MiB, and the next call fails. A read
        // that asks for 1 MiB at the end of a file also uses up 1 MiB.
        const qint64 left = budget;
        if (left <= 0) {
            errno = error;
            return -1;
        }
        const qint64 granted = qMin<qint64>(qint64(count), left);
        budget -= granted;
        return ssize_t(granted);
    }
};

IoFault readFault;
IoFault writeFault;
// Zero means no fault here and in the other error variables below, so zero itself cannot be
// injected as an error.
std::atomic<int> copyRangeError{0};       // copy_file_range fails at once with this
// Makes copy_file_range return 0, which a caller cannot tell from the end of the input.
std::atomic<bool> copyRangeSeesNothing{false};
std::atomic<int> metadataError{0};        // fchmod and futimens fail with this
// Counts refused calls as well as those that reach the kernel.
std::atomic<int> fchmodCalls{0};
std::atomic<int> readdirError{0};         // readdir fails after the first entry
std::atomic<int> unnamedFileError{0};     // making an unnamed file fails with this
std::atomic<int> unnamedFileTries{0};
// A link by descriptor alone is refused, as by a system that asks a privilege for it.
std::atomic<bool> descriptorLinksRefused{false};
std::atomic<int> descriptorLinkTries{0};

// Clears the counters along with the faults, so a test has to copy a counter before it calls this.
// Prefix, budget and error of the I/O faults may stay as they are, since arm() writes them anew.
void disarmAll()
{
    readFault.armed = false;
    writeFault.armed = false;
    copyRangeError = 0;
    copyRangeSeesNothing = false;
    metadataError = 0;
    fchmodCalls = 0;
    readdirError = 0;
    unnamedFileError = 0;
    unnamedFileTries = 0;
    descriptorLinksRefused = false;
    descriptorLinkTries = 0;
}

}

extern "C" {

// Goes to the kernel by syscall(), because a call to read() from here would only enter this
// function again. syscall() keeps the convention of the C library: -1 with errno set on failure.
ssize_t read(int fd, void* buffer, size_t count)
{
    if (readFault.applies(fd)) {
        const ssize_t allowed = readFault.allow(count);
        if (allowed < 0)
            return -1;
        // A smaller count gives an ordinary short read, so the caller first gets the bytes before
        // the fault and meets the error on its next call.
        count = size_t(allowed);
    }
    return ssize_t(::syscall(SYS_read, fd, buffer, count));
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (writeFault.applies(fd)) {
        const ssize_t allowed = writeFault.allow(count);
        if (allowed < 0)
            return -1;
        count = size_t(allowed);
    }
    return ssize_t(::syscall(SYS_write, fd, buffer, count));
}

// Calls inside the kernel bypass read() and write() above, so the budgets of both faults have to
// be applied here too. Otherwise a copy made this way would never meet an armed I/O fault.
ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count, unsigned int flags)
{
    // The variable is loaded once, so the value tested is also the one that ends up in errno.
    if (const int error = copyRangeError) {
        errno = error;
        return -1;
    }
    if (copyRangeSeesNothing)
        return 0;
    // The read fault looks at the input and the write fault at the output. If both apply, the
    // count the first one allows is what the second one is asked for, so the smaller allowance
    // wins.
    for (IoFault* fault : {&readFault, &writeFault}) {
        if (fault->applies(fault == &readFault ? in : out)) {
            const ssize_t allowed = fault->allow(count);
            if (allowed < 0)
                return -1;
            count = size_t(allowed);
        }
    }
    return ssize_t(::syscall(SYS_copy_file_range, in, inOffset, out, outOffset, count, flags));
}

int fchmod(int fd, mode_t mode)
{
    // Counted before the fault is looked at, so an attempt that is refused still shows.
    ++fchmodCalls;
    if (const int error = metadataError) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

int futimens(int fd, const struct timespec times[2])
{
    if (const int error = metadataError) {
        errno = error;
        return -1;
    }
    // There is no futimens system call: utimensat with a null path works on the descriptor itself.
    return int(::syscall(SYS_utimensat, fd, nullptr, times, 0));
}

int openat(int dirFd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    // The mode argument is passed only when the flags can create a file; reading it in other cases
    // would fetch an argument that is not there.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    // O_TMPFILE contains the bit of O_DIRECTORY, so the whole mask is compared. A plain test for
    // non-zero would count every folder opened with O_DIRECTORY as an unnamed file.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        ++unnamedFileTries;
        if (const int error = unnamedFileError) {
            errno = error;
            return -1;
        }
    }
    return int(::syscall(SYS_openat, dirFd, path, flags, mode));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    // Only links made from a bare descriptor carry this flag. A link made from the /proc/self/fd
    // path of the same file does not, and so goes through even while the refusal is armed.
    if ((flags & AT_EMPTY_PATH) != 0) {
        ++descriptorLinkTries;
        if (descriptorLinksRefused) {
            // ENOENT is also what the kernel answers here when the caller lacks the privilege.
            errno = ENOENT;
            return -1;
        }
    }
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

// A DIR is a structure of the C library with its own buffer, so no system call can stand in for
// this one. The library's function is looked up as the next definition after this one instead.
struct dirent* readdir(DIR* dir)
{
    using Readdir = struct dirent* (*)(DIR*);
    static const auto real = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    // Counts calls per thread, not per folder, and only while the fault is armed. Three calls pass
    // and the fourth fails. Of three entries at most two are "." and "..", so at least one real
    // child has been delivered by then. The folder must yield at least three entries, or the count
    // carries over to the next folder read.
    static thread_local int entriesSeen = 0;
    if (const int error = readdirError) {
        if (++entriesSeen > 3) {
            entriesSeen = 0;
            // readdir() returns null both at the end and on failure; only errno tells the two
            // apart.
            errno = error;
            return nullptr;
        }
    }
    return real(dir);
}

}

using OB::ChecksumThread;
using OB::ErrorCode;
using OB::FileComparer;
using OB::FileSystem;
using OB::Path;
using OB::PathInfos;
using OB::Test::TempTree;

namespace {

constexpr qint64 MiB = 1024 * 1024;

Path filePath(const QString& text)
{
    return Path::fromString(text, false);
}

bool keepGoing(qint64, qint64)
{
    return true;
}

}

// The faults act on the whole program, including the file access of the tests themselves, so the
// trees are made before a fault is armed. A slot ending in _data supplies the rows for the slot of
// the same name without that ending.
class TestFileSystemFaults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each row. A failed QVERIFY or QCOMPARE returns from the test at
    // once, and without this the fault would stay armed for the next row.
    void cleanup()
    {
        disarmAll();
    }

    void ioErrorInTheMiddleOfACopy_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("existing");

        QTest::newRow("read error, new target") << true << EIO << false;
        QTest::newRow("read error, overwriting") << true << EIO << true;
        QTest::newRow("disk full, new target") << false << ENOSPC << false;
        QTest::newRow("disk full, overwriting") << false << ENOSPC << true;
    }

    // The budget of 5 MiB ends halfway through a source of 10 MiB. Source and target are separate
    // trees, so the prefix of the fault matches just one side. The hash of the target tree must
    // not change: no partial file may appear, and an existing one must survive.
    void ioErrorInTheMiddleOfACopy()
    {
        QFETCH(bool, reading);
        QFETCH(int, error);
        QFETCH(bool, existing);
        TempTree source;
        TempTree target;
        QVERIFY(source.makeFile(QStringLiteral("src"), QByteArray(10 * MiB, 's')));
        if (existing)
            QVERIFY(target.makeFile(QStringLiteral("dst"), "old content", 0400));
        const QByteArray before = TempTree::treeHash(target.root());

        (reading ? readFault : writeFault).arm(reading ? source.root() : target.root(), 5 * MiB, error);
        // The callback always returns true, so it is never the reason for a stop. At least one
        // call shows that the copy had made progress before it failed.
        int calls = 0;
        const ErrorCode code = FileSystem::copyFile(filePath(source.path(QStringLiteral("src"))),
                                                    filePath(target.path(QStringLiteral("dst"))), existing,
                                                    [&calls](qint64, qint64) { return ++calls > 0; });
        disarmAll();
        QCOMPARE(code, ErrorCode::Failed);
        QVERIFY(calls >= 1);
        QCOMPARE(TempTree::treeHash(target.root()), before);
    }

    void kernelCopyUnavailable_data()
    {
        QTest::addColumn<int>("error");   // 0: copy_file_range copies nothing
        QTest::newRow("no such call") << ENOSYS;
        QTest::newRow("other file system") << EXDEV;
        QTest::newRow("not supported") << EOPNOTSUPP;
        QTest::newRow("pseudo file reads as empty") << 0;
    }

    // The pattern has a period of 251 bytes, which does not divide 1 MiB: the second MiB begins
    // with 149, the third with 47. Chunks that are swapped, repeated or left out therefore change
    // the data.
    void kernelCopyUnavailable()
    {
        QFETCH(int, error);
        TempTree tree;
        QByteArray data(9 * MiB + 11, Qt::Uninitialized);
        char* bytes = data.data();
        for (qsizetype i = 0; i < data.size(); ++i)
            bytes[i] = char(i % 251);
        QVERIFY(tree.makeFile(QStringLiteral("src"), data, 0604));
        QVERIFY(tree.setTime(QStringLiteral("src"), 1400000000));
        // Zero would leave copyRangeError disarmed, so that row needs the separate switch.
        if (error)
            copyRangeError = error;
        else
            copyRangeSeesNothing = true;
        // Collects the progress values. In 9 MiB + 11 bytes there is room for at most 9 reports of
        // 1 MiB or more, so the 11 odd bytes may not get a report of their own.
        QList<qint64> done;
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      false, [&done](qint64 d, qint64) { done.append(d); return true; }),
                 ErrorCode::Success);
        disarmAll();
        QCOMPARE(tree.read(QStringLiteral("dst")), data);
        QCOMPARE(FileSystem::timestamp(tree.path(QStringLiteral("dst"))), 1400000000);
        // Still one report per chunk of at least 1 MiB.
        QVERIFY(done.size() >= 2 && done.size() <= 9);
        QCOMPARE(done.last(), data.size());
    }

    void refusedTimesAndModeKeepTheData_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new target") << false;
        QTest::newRow("overwriting") << true;
    }

    void refusedTimesAndModeKeepTheData()
    {
        QFETCH(bool, existing);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "the data"));
        if (existing)
            QVERIFY(tree.makeFile(QStringLiteral("dst"), "old"));
        metadataError = EPERM;
        // An ignored message must appear, or the test fails, and it is used up by one match.
        // Together with failOnWarning() below, this demands exactly one warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot keep the times and permissions of .*/dst: ")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      existing, keepGoing),
                 ErrorCode::Success);
        disarmAll();
        QCOMPARE(tree.read(QStringLiteral("dst")), QByteArray("the data"));
        // Also shows that no temporary file is left beside the two.
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("dst"), QStringLiteral("src")}));
    }

    // A new version of a file readied to take its place on a volume that
    // keeps no modes and refuses every change of one (FAT through FUSE, phone
    // and cloud mounts): a mode it has already is not set again, and one it
    // cannot take will do where it is no more open than the original's.
    void replacementWhereTheVolumeKeepsNoModes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("originalMode");
        QTest::addColumn<int>("newMode");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("modeAfter");
        // With error 0 the fault is off, so the change from 0600 to 0640 reaches the file.
        QTest::newRow("modes kept, another mode") << 0 << 0640 << 0600 << true << 0640;
        const QList<std::pair<int, const char*>> errors{
            {ENOSYS, "ENOSYS"}, {EPERM, "EPERM"}, {EOPNOTSUPP, "EOPNOTSUPP"}};
        for (const auto& [error, name] : errors) {
            QTest::addRow("%s, the mode it has", name) << error << 0644 << 0644 << true << 0644;
            // 0600 grants nothing that 0644 does not, so the refused change is accepted and the
            // file keeps 0600.
            QTest::addRow("%s, a mode no more open", name) << error << 0644 << 0600 << true << 0600;
            // 0644 would let group and others read what 0600 kept from them, so the replacement is
            // not ready.
            QTest::addRow("%s, a mode more open", name) << error << 0600 << 0644 << false << 0644;
        }
    }

    void replacementWhereTheVolumeKeepsNoModes()
    {
        QFETCH(int, error);
        QFETCH(int, originalMode);
        QFETCH(int, newMode);
        QFETCH(bool, ready);
        QFETCH(int, modeAfter);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("original"), "old", originalMode));
        QVERIFY(tree.makeFile(QStringLiteral("new"), "new", newMode));
        metadataError = error;
        QCOMPARE(FileSystem::prepareReplacement(filePath(tree.path(QStringLiteral("new"))),
                                                filePath(tree.path(QStringLiteral("original")))),
                 ready);
        // Taken before disarmAll() sets it back to zero.
        const int calls = fchmodCalls;
        disarmAll();
        // With equal modes no change may even be tried; otherwise one attempt is made and not
        // repeated after a refusal.
        QCOMPARE(calls, originalMode == newMode ? 0 : 1);
        QCOMPARE(FileSystem::permissionBits(filePath(tree.path(QStringLiteral("new")))), modeAfter);
    }

    // A file system without unnamed files, as the system tells it (or a
    // kernel without them): the copies take temporary names instead, and the
    // folder is asked once for all the files copied into it. Any other
    // failure to make the file refuses the copy, with its reason.
    void copiesWhereNoUnnamedFilesAreMade_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("copied");
        QTest::newRow("not on this file system") << EOPNOTSUPP << true;
        QTest::newRow("a kernel that takes the flag for a folder") << EISDIR << true;
        QTest::newRow("a flag the system does not know") << EINVAL << true;
        QTest::newRow("the folder may not be written") << EACCES << false;
    }

    void copiesWhereNoUnnamedFilesAreMade()
    {
        QFETCH(int, error);
        QFETCH(bool, copied);
        TempTree tree;
        const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (const QString& name : names)
            QVERIFY(tree.makeFile(QStringLiteral("s/") + name, name.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("to")));
        unnamedFileError = error;
        // Passed to all three copies, since what the first one learns about the folder has to
        // reach the others.
        FileSystem::TargetFolder folder;
        QList<ErrorCode> codes;
        int reason = 0;
        for (const QString& name : names) {
            codes.append(FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/") + name)),
                                              filePath(tree.path(QStringLiteral("to/") + name)), false, keepGoing,
                                              &folder));
            // Read directly after the copy, before other calls can overwrite errno. The value of
            // the last copy is the one checked.
            reason = errno;
        }
        const int tries = unnamedFileTries;
        disarmAll();
        if (!copied) {
            QCOMPARE(codes, QList<ErrorCode>(3, ErrorCode::Refused));
            QCOMPARE(reason, error);
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), QStringList());
            return;
        }
        QCOMPARE(codes, QList<ErrorCode>(3, ErrorCode::Success));
        // The first copy meets the refusal; the second and third must not ask again.
        QCOMPARE(tries, 1);
        // Just the final names may remain, none of the temporary ones.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), names);
        for (const QString& name : names)
            QCOMPARE(tree.read(QStringLiteral("to/") + name), name.toUtf8());
    }

    // Where the system gives an unnamed file its name only through /proc
    // (before Linux 6.10, without a privilege), it is named so; the link by
    // descriptor is tried once for all the files copied into one folder, and
    // an item that came meanwhile still stays.
    void unnamedFilesNamedThroughProc()
    {
        TempTree tree;
        const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (const QString& name : names)
            QVERIFY(tree.makeFile(QStringLiteral("s/") + name, name.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("to")));
        descriptorLinksRefused = true;
        FileSystem::TargetFolder folder;
        QList<ErrorCode> codes;
        for (const QString& name : names) {
            codes.append(FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/") + name)),
                                              filePath(tree.path(QStringLiteral("to/") + name)), false, keepGoing,
                                              &folder));
        }
        // Creates the target while the copy is running, after any check made at its start. The
        // copy must then fail when it gives its file the name, rather than replace the other one.
        const auto takenMeanwhile = [&](qint64, qint64) { return tree.makeFile(QStringLiteral("to/d"), "theirs"); };
        codes.append(FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/a"))), filePath(tree.path(QStringLiteral("to/d"))),
                                          false, takenMeanwhile, &folder));
        const int tries = descriptorLinkTries;
        disarmAll();
        QCOMPARE(codes, (QList<ErrorCode>{ErrorCode::Success, ErrorCode::Success, ErrorCode::Success,
                                          ErrorCode::TargetExists}));
        // Four copies, but only the first may try the link by descriptor; the folder object
        // carries the refusal to the rest.
        QCOMPARE(tries, 1);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), names + QStringList{QStringLiteral("d")});
        for (const QString& name : names)
            QCOMPARE(tree.read(QStringLiteral("to/") + name), name.toUtf8());
        QCOMPARE(tree.read(QStringLiteral("to/d")), QByteArray("theirs"));
    }

    // Ten files are more than the three calls that pass, so the error strikes inside the listing.
    // Entries read before it must not be returned as if they were the whole folder.
    void folderReadFailingHalfway()
    {
        TempTree tree;
        for (int i = 0; i < 10; ++i)
            QVERIFY(tree.makeFile(QStringLiteral("f%1").arg(i)));
        const Path dir = Path::fromString(tree.root(), true);
        readdirError = EIO;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("folder %1 content reading error: %2").arg(dir.asString()).arg(EIO)));
        // Starts as Success, so the check for Failed passes only if the call sets it.
        ErrorCode code = ErrorCode::Success;
        QVERIFY(FileSystem::getChildPathInfos(dir, &code).isEmpty());
        QCOMPARE(code, ErrorCode::Failed);

        // The first message has been used up by the first call, so the second call needs its own.
        // The hook's count also went back to zero with the first failure, so this read again fails
        // on its fourth call.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("folder %1 content reading error: %2").arg(dir.asString()).arg(EIO)));
        const PathInfos loaded = FileSystem::loadUnsortedDirContents(dir, code);
        QCOMPARE(code, ErrorCode::Failed);
        // The one item is the folder itself; the children already read are dropped.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().path, dir);
    }

    // The budget ends 100 bytes into the second of 3 MiB. The thread must still send its signal
    // once, with an empty text, and not the checksum of the part it could read.
    void checksumOfAFileThatFailsHalfway()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), QByteArray(3 * MiB, 'c')));
        readFault.arm(tree.root(), MiB + 100, EIO);
        ChecksumThread thread(ChecksumThread::Sha1, Path(tree.path(QStringLiteral("file"))));
        QSignalSpy spy(&thread, &ChecksumThread::calculated);
        thread.start();
        // The spy records in the thread that emits, so no event loop is needed, and its list can
        // be read once the thread has ended.
        QVERIFY(thread.wait(60000));
        disarmAll();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).toInt(), int(ChecksumThread::Sha1));
        QCOMPARE(spy.first().at(1).toString(), QString());
    }

    // The two files are equal and hold 6 MiB together, but the shared budget covers only 3 MiB. An
    // error taken for the end of a file could thus pass as equality, so the result must be Error.
    void comparisonOfAFileThatFailsHalfway()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), QByteArray(3 * MiB, 'c')));
        QVERIFY(tree.makeFile(QStringLiteral("b"), QByteArray(3 * MiB, 'c')));
        const FileComparer comparer;
        readFault.arm(tree.root(), 3 * MiB, EIO);
        QCOMPARE(comparer.compareFiles(Path(tree.path(QStringLiteral("a"))), Path(tree.path(QStringLiteral("b")))),
                 int(FileComparer::Error));
    }
};

OB_TEST_MAIN(TestFileSystemFaults)
#include "tst_filesystemfaults.moc"
