/*
 * Runs the file system operations on real files: copying files, links and folders, replacing
 * content, moving over existing items, trashing, deleting, unique names and times. Each test
 * builds a throwaway tree or a small mounted volume, makes its calls, and then compares names,
 * contents, modes and times with what stood before. A function ending in _data supplies the rows
 * that the test of the same name fetches column by column. Checks that depend on permissions run
 * in the pieces declared at the top, as an unprivileged user, and hand their findings back as one
 * number. Several tests steer the operations through static hooks or the journal's folder
 * provider, which outlive a single call, so a scope guard puts each of them back even when a check
 * leaves the test early.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/scopedworkdiroverride.h"

#include "smallvolume.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <csignal>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using OB::ErrorCode;
using OB::FileSystem;
using OB::LeftoverJournal;
using OB::Path;
using OB::PathInfo;
using OB::Test::BindMount;
using OB::Test::SmallVolume;
using OB::Test::TempTree;

using OB::Test::dirPath;
using OB::Test::filePath;

namespace {

// The type is qint64 so that products such as 9 * MiB can be streamed straight into qint64 data
// columns, where QTest wants the exact type of the column.
constexpr qint64 MiB = 1024 * 1024;

// The byte at i is the low byte of i * 7 + i / 4093. The first term alone repeats every 256 bytes;
// the second shifts it by one every 4093 bytes, so that a misplaced block shows. Byte 0 is 0,
// while byte 4096 is the low byte of 28672 + 1, which is 1.
QByteArray pattern(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    char* out = data.data();
    for (qint64 i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 4093) & 0xff);
    return data;
}

// Uses lstat, so a symbolic link is described itself and not what it points to. Tests rely on this
// to tell a regular file from a link that leads to one.
struct stat statOf(const QString& path)
{
    struct stat st;
    // The result of the call below is not checked. For an item that is not there the mode stays 0,
    // which passes neither S_ISREG nor S_ISLNK, so the caller's comparison fails instead of
    // reading stray memory.
    std::memset(&st, 0, sizeof st);
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Records the progress reports of a copy, one entry in each list per call, so that a test can
// check their number, their order and the totals afterwards.
struct ProgressLog
{
    QList<qint64> done;
    QList<qint64> totals;

    // The returned function holds a pointer to this log, so the log must outlive the copy. Calls
    // count from 1: with recorder(1) the first report makes the list one long, the comparison
    // fails and the copy is told to stop. The default of -1 never equals a size, so such a copy
    // runs to its end.
    FileSystem::CopyProgress recorder(int cancelAtCall = -1)
    {
        // The report is stored before the answer is worked out, so the call that cancels is in the
        // lists too.
        return [this, cancelAtCall](qint64 d, qint64 t) {
            done.append(d);
            totals.append(t);
            return done.size() != cancelAtCall;
        };
    }
};

// Writes the file anew, or adds to its end.
bool writeTo(const QString& path, const QByteArray& content, bool append = false)
{
    // The file is closed when the function returns, which brings buffered data to the disk, so a
    // stamp taken right afterwards sees the edit. A short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate))
        && file.write(content) == content.size();
}

// The change time moves in steps of the system's clock tick: until it has
// moved past the item's, an edit made now could leave it as it is. The
// scratch file shows when it has.
bool waitPastChangeTime(const QString& path, const QString& scratch)
{
    // The item's stamp is read once, before the loop, so the item must not be changed while this
    // waits.
    const FileSystem::Stamp item = FileSystem::stamp(path);
    // Each round writes the scratch file anew, which gives it a fresh change time. The loop has no
    // limit of its own: it ends when the clock moves on or a write fails.
    for (;;) {
        if (!writeTo(scratch, "tick"))
            return false;
        const FileSystem::Stamp now = FileSystem::stamp(scratch);
        // Seconds decide first, and nanoseconds only between equal seconds. Equal stamps do not
        // end the wait: 100 s and 500 ns against the same goes round again, while 101 s and 0 ns
        // ends it. The scratch file is removed so that it does not turn up in later listings.
        if (now.changedSeconds > item.changedSeconds
            || (now.changedSeconds == item.changedSeconds && now.changedNanoseconds > item.changedNanoseconds))
            return QFile::remove(scratch);
    }
}

// The progress callback for copies whose reports do not matter to the test: its answer of true
// never cancels.
bool keepGoing(qint64, qint64)
{
    return true;
}

// Contents of an item named by bytes; a null array when nothing is there.
QByteArray readRaw(const QByteArray& path)
{
    // lstat decides whether something is there, so a dangling link counts as present. Opening it
    // then fails, and it reads as "<unreadable>", not as absent.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return QByteArray();
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<unreadable>");
    char buffer[256];
    ssize_t n;
    // Reads until the end is met and does not ask for the size first, so files of /proc, which
    // tell a size of 0, come out whole too.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    ::close(fd);
    // An empty file gives an empty array that is not null, since callers use isNull() to tell that
    // nothing is there.
    return data.isNull() ? QByteArray("") : data;
}

}

// The removals a user may try in a folder that may not be searched: each
// gives a letter when it reports success.
OB_UNPRIVILEGED_PIECE(removeInUnsearchableFolder, args)
{
    // The first argument is a file and the second a folder, both inside a folder this user may not
    // search. The caller has made them beforehand and checks afterwards that they still stand.
    const Path file = filePath(args.at(0));
    const Path dir = dirPath(args.at(1));
    QString reported;
    // exists() is expected to answer true here although nothing can be seen: an item that cannot
    // be ruled out counts as there.
    if (FileSystem::exists(file.toString()))
        reported += QLatin1Char('e');
    if (FileSystem::presence(file.toString()) == FileSystem::Presence::Unknown)
        reported += QLatin1Char('u');
    if (FileSystem::removeFile(file))
        reported += QLatin1Char('f');
    if (FileSystem::removeDir(dir))
        reported += QLatin1Char('d');
    // The forced removal is tried on the file and on the folder, since each could wrongly take
    // "cannot be seen" for "already gone".
    if (FileSystem::forceDeletePath(file.toString()))
        reported += QLatin1Char('p');
    if (FileSystem::forceDeletePath(dir.toString()))
        reported += QLatin1Char('P');
    // The letters come in the order of the calls, so the whole string can be compared. "eu" means
    // that the item counts as existing, that its presence is unknown and that no removal claimed
    // success. Had removeFile() claimed it, the string would be "euf" and the result 1.
    return reported == QLatin1String("eu") ? 0 : 1;
}

// Copies each (source, target, how) triple, how being "overwrite", "keep" or
// "seen free" (kept, the name just seen free); the codes as decimal digits.
OB_UNPRIVILEGED_PIECE(copyFiles, args)
{
    // Each code takes one decimal place, so codes have to be below 10. Two triples that end with
    // codes a and b give a * 10 + b, which is the form the callers compare with.
    int result = 0;
    // Arguments left over after the last full triple are ignored, so that at(i + 2) never reads
    // past the end.
    for (qsizetype i = 0; i + 2 < args.size(); i += 3) {
        // Any word other than "overwrite" and "seen free" leaves both flags false, which is how
        // "keep" gets its meaning.
        const bool overwrite = args.at(i + 2) == QLatin1String("overwrite");
        const bool seenFree = args.at(i + 2) == QLatin1String("seen free");
        result = result * 10
            + int(FileSystem::copyFile(filePath(args.at(i)), filePath(args.at(i + 1)), overwrite, keepGoing, nullptr,
                                       seenFree));
    }
    return result;
}

// Gives each named file the content "new"; the codes as decimal digits.
OB_UNPRIVILEGED_PIECE(replaceContents, args)
{
    // Builds its number as copyFiles does: for a read-only file and then a writable one it is the
    // first code times 10 plus the second.
    int result = 0;
    for (const QString& file : args)
        result = result * 10 + int(FileSystem::replaceFileContent(filePath(file), "new"));
    return result;
}

// Gives 1 when no folder could be made and 0 when one was, so the caller expects 1. The name
// pattern is a bare "d", to which a number is added.
OB_UNPRIVILEGED_PIECE(makeUniqueDirFails, args)
{
    return FileSystem::makeUniqueDir(dirPath(args.at(0)), QStringLiteral("d")).isNull() ? 1 : 0;
}

// What stands under the name that is written to. File means that the plain file is written under
// its own name; the other values put something, or nothing, under a second name and write to that.
enum class Standing { File, Nothing, Link, HardLink, Folder, DanglingLink, Fifo };
// Lets the values travel through a QTest data column and come back out with QFETCH.
Q_DECLARE_METATYPE(Standing)

class TestFileSystemOps : public QObject
{
    Q_OBJECT

private slots:
    // --- copyFile ------------------------------------------------------------

    void copyKeepsDataTimesAndMode_data()
    {
        // The last column is the number of progress reports expected for a file of that size.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("calls");

        // A copy without data has no step to report, so the callback is not called even once.
        QTest::newRow("empty, never reports") << qint64(0) << 0600 << 0;
        QTest::newRow("one byte") << qint64(1) << 0644 << 1;
        QTest::newRow("read-only source") << qint64(100) << 0444 << 1;
        QTest::newRow("executable") << qint64(10) << 0755 << 1;
        // Bits the umask takes from a new file.
        QTest::newRow("written by all") << qint64(10) << 0666 << 1;
        QTest::newRow("open to all") << qint64(10) << 0777 << 1;
        // The expected counts fit steps of 4 MiB: 4 MiB and one byte are one full step and a short
        // one, so 2 reports. The 9 MiB of the next row are 4, 4 and 1, so 3.
        QTest::newRow("just over one chunk") << 4 * MiB + 1 << 0640 << 2;
        QTest::newRow("several chunks") << 9 * MiB << 0600 << 3;
    }

    // Checks content, mode, both times, the reports and the absence of leftovers on one copy to a
    // free name.
    void copyKeepsDataTimesAndMode()
    {
        QFETCH(qint64, size);
        QFETCH(int, mode);
        // The mask is fixed so that the rows 0666 and 0777 mean something on any machine: a copy
        // that merely created its file with the source's mode would end as 0644 and 0755. The
        // guard restores the mask even if a check below returns early.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        TempTree tree;
        const QByteArray data = pattern(size);
        QVERIFY(tree.makeFile(QStringLiteral("src"), data, mode));
        // An old time, which a copy cannot have by chance. Both the access time and the
        // modification time of the copy are compared with it.
        QVERIFY(tree.setTime(QStringLiteral("src"), 1234567890));
        ProgressLog log;
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      false, log.recorder()),
                 ErrorCode::Success);
        // Before reading it, which moves the access time.
        const struct stat st = statOf(tree.path(QStringLiteral("dst")));
        // The file type is compared along with the mode, so a link or any set-id bit would fail
        // here as well.
        QCOMPARE(int(st.st_mode), int(S_IFREG) | mode);
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1234567890));
        QCOMPARE(qint64(st.st_atim.tv_sec), qint64(1234567890));
        QCOMPARE(tree.read(QStringLiteral("dst")), data);

        QTEST(int(log.done.size()), "calls");
        // Reports must grow strictly, and the first must be above 0, so neither an empty step nor
        // a repeated one passes. The total is the size of the whole file in each report.
        for (qsizetype i = 0; i < log.done.size(); ++i) {
            QCOMPARE(log.totals.at(i), size);
            QVERIFY(log.done.at(i) > (i ? log.done.at(i - 1) : 0));
        }
        // The list is empty for the empty source, and last() must not be called on an empty list.
        if (!log.done.isEmpty())
            QCOMPARE(log.done.last(), size);
        // The listing shows that no temporary file was left beside the copy.
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("dst"), QStringLiteral("src")}));
    }

    // A copy that another user owns keeps no set-user-id or set-group-id bit:
    // root copying someone's set-user-id program must not make one of root.
    void copyOfAnotherUsersProgramLosesSetIdBits_data()
    {
        // The source's owner and group come first, then its mode and the mode the copy must end up
        // with.
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("copyMode");
        // The ids are converted to int because the columns are of that type and QTest does not
        // convert them.
        const int me = int(::geteuid());
        const int myGroup = int(::getegid());
        const int other = OB::Test::unprivilegedUid;
        const int otherGroup = OB::Test::unprivilegedGid;
        QTest::newRow("own set-user-id program") << me << myGroup << 04755 << 04755;
        QTest::newRow("own set-group-id program") << me << myGroup << 02755 << 02755;
        QTest::newRow("another owner") << other << myGroup << 04755 << 0755;
        // A foreign group alone is enough to lose the set-group-id bit, even though the owner is
        // the one who copies.
        QTest::newRow("another group") << me << otherGroup << 02755 << 0755;
        // Both bits go while the permission bits stay: 06711 becomes 0711.
        QTest::newRow("another owner, both bits") << other << otherGroup << 06711 << 0711;
        // The sticky bit gives nobody another user's rights, so it survives a foreign owner: 01755
        // stays 01755.
        QTest::newRow("sticky bit stays") << other << otherGroup << 01755 << 01755;
    }

    // Prepares the owner and then the mode of the source, copies it and compares the twelve mode
    // bits.
    void copyOfAnotherUsersProgramLosesSetIdBits()
    {
        QFETCH(int, owner);
        QFETCH(int, group);
        QFETCH(int, mode);
        QFETCH(int, copyMode);
        // Rows with the caller's own ids need no chown privilege and still run for an ordinary
        // user; the others are skipped.
        if (!OB::Test::isRoot() && (owner != int(::geteuid()) || group != int(::getegid())))
            QSKIP("Only root gives files away.");
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "#!/bin/sh\n"));
        const QByteArray src = QFile::encodeName(tree.path(QStringLiteral("src")));
        // The owner comes before the mode, since on Linux a change of owner clears the set-user-id
        // and set-group-id bits of an executable file.
        QCOMPARE(::chown(src.constData(), uid_t(owner), gid_t(group)), 0);
        QCOMPARE(::chmod(src.constData(), mode_t(mode)), 0);
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      false, keepGoing),
                 ErrorCode::Success);
        // The mask 07777 takes in the set-id and sticky bits beside the nine permission bits.
        QCOMPARE(int(statOf(tree.path(QStringLiteral("dst"))).st_mode & 07777), copyMode);
    }

    // The source is opened through the link, so the copy gets the content of the file behind it
    // and is no link itself.
    void copyFollowsSourceLink()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("real"), "content"));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("real")));
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("link"))), filePath(tree.path(QStringLiteral("dst"))),
                                      false, keepGoing),
                 ErrorCode::Success);
        QCOMPARE(tree.read(QStringLiteral("dst")), QByteArray("content"));
        // statOf() does not follow links, so this would fail if the link had been copied as a
        // link.
        QVERIFY(S_ISREG(statOf(tree.path(QStringLiteral("dst"))).st_mode));
    }

    // Anything under the target's name counts as taken: a file, a link that leads nowhere, or a
    // folder. The answer is a conflict in each case and the tree stays as it was.
    void existingTargetWithoutOverwrite()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("dst"), "old"));
        // A check that followed links would take this name for free.
        QVERIFY(tree.makeSymlink(QStringLiteral("dangling"), QStringLiteral("nowhere")));
        QVERIFY(tree.makeFile(QStringLiteral("folder/inside"), "keep"));
        QVERIFY(tree.makeFile(QStringLiteral("locked/old"), "old"));
        // Done once the file inside exists, since 0555 keeps an ordinary user from adding entries
        // to the folder.
        QVERIFY(tree.setMode(QStringLiteral("locked"), 0555));
        const QByteArray before = TempTree::treeHash(tree.root());
        // Also where the caller saw the name free a moment ago.
        for (bool seenFree : {false, true}) {
            // With seenFree the caller claims that the name was free. The names here are taken all
            // the same, so the copy has to find that out for itself.
            for (const QString& name : {QStringLiteral("dst"), QStringLiteral("dangling"), QStringLiteral("folder")}) {
                QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(name)), false,
                                              keepGoing, nullptr, seenFree),
                         ErrorCode::TargetExists);
            }
        }
        // A name that is taken is a conflict even where nothing could be written.
        const Path src = filePath(tree.path(QStringLiteral("src")));
        // Root is not bound by these mode bits, so the check with the locked folder runs as the
        // unprivileged user.
        const Path inLocked = filePath(tree.path(QStringLiteral("locked/old")));
        // Two copies go to the same taken name, one for "keep" and one for "seen free". Each must
        // give TargetExists and not the refusal that the locked folder would earn a free name.
        QCOMPARE(OB::Test::runUnprivileged("copyFiles", {src.toString(), inLocked.toString(), QStringLiteral("keep"),
                                                         src.toString(), inLocked.toString(), QStringLiteral("seen free")}),
                 int(ErrorCode::TargetExists) * 10 + int(ErrorCode::TargetExists));
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // The target's own mode does not stand in the way: its name goes to a new file, and the result
    // has the source's mode, 0640, not the 0444 that stood there.
    void overwriteReplacesReadOnlyTarget()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "new content", 0640));
        QVERIFY(tree.makeFile(QStringLiteral("dst"), "old", 0444));
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      true, keepGoing),
                 ErrorCode::Success);
        QCOMPARE(tree.read(QStringLiteral("dst")), QByteArray("new content"));
        QCOMPARE(int(statOf(tree.path(QStringLiteral("dst"))).st_mode & 07777), 0640);
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("dst"), QStringLiteral("src")}));
    }

    // An overwriting copy takes the place of the link. Writing through it would destroy the
    // content of "elsewhere".
    void overwriteReplacesLinkNotItsTarget()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("elsewhere"), "keep me"));
        QVERIFY(tree.makeSymlink(QStringLiteral("dst"), QStringLiteral("elsewhere")));
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      true, keepGoing),
                 ErrorCode::Success);
        QVERIFY(S_ISREG(statOf(tree.path(QStringLiteral("dst"))).st_mode));
        QCOMPARE(tree.read(QStringLiteral("dst")), QByteArray("new"));
        QCOMPARE(tree.read(QStringLiteral("elsewhere")), QByteArray("keep me"));
    }

    // With overwriting allowed a folder gives Refused, where the same folder without overwriting
    // gives TargetExists. Its content is not touched either way.
    void folderAtTargetIsRefused()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/inside"), "keep"));
        const QByteArray before = TempTree::treeHash(tree.root());
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      true, keepGoing),
                 ErrorCode::Refused);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // A name the folder cannot hold is refused with its reason before any
    // data goes under the temporary name.
    void unfitNameIsRefusedBeforeCopying_data()
    {
        // The expected errno value is part of each row, since callers can learn the reason for the
        // refusal from it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("seenFree");  // the caller saw the name free a moment ago
        for (bool seenFree : {false, true}) {
            const char* seen = seenFree ? ", seen free" : "";
            // 256 characters are one more than NAME_MAX on Linux, which is 255.
            QTest::addRow("longer than allowed%s", seen) << QString(256, QLatin1Char('n')) << ENAMETOOLONG << seenFree;
            // "src" is the source file itself, so a path that treats it as a folder fails with
            // ENOTDIR.
            QTest::addRow("a file on the way%s", seen) << "src/dst" << ENOTDIR << seenFree;
        }
    }

    // Checks that the refusal comes first: no report, no change in the tree, and the reason in
    // errno.
    void unfitNameIsRefusedBeforeCopying()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(bool, seenFree);
        TempTree tree;
        // 6 MiB take more than one step, so a copy that started before it looked at the name would
        // leave at least one report in the log.
        QVERIFY(tree.makeFile(QStringLiteral("src"), pattern(6 * MiB)));
        const QByteArray before = TempTree::treeHash(tree.root());
        ProgressLog log;
        // Cleared so that a value left by an earlier call cannot pass for the reason.
        errno = 0;
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(name)), false,
                                      log.recorder(), nullptr, seenFree),
                 ErrorCode::Refused);
        // errno is read straight after the copy's own comparison, with no other file operation in
        // between that could change it.
        QCOMPARE(errno, error);
        QCOMPARE(log.done, QList<qint64>());
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // The rows cover the ways in which a partial copy is kept: as an unnamed file, or under a
    // temporary name where there are no unnamed files or where a target is to be replaced.
    void cancelOnFirstCallLeavesNoTarget_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        QTest::newRow("new target") << false << true;
        QTest::newRow("new target, no unnamed files") << false << false;
        QTest::newRow("overwriting") << true << true;
    }

    // Cancels at the first report and then looks for any trace of the partial copy.
    void cancelOnFirstCallLeavesNoTarget()
    {
        QFETCH(bool, existing);
        QFETCH(bool, unnamedFiles);
        // The first argument tells the copy to behave as if the file system had no unnamed files,
        // hence the negation. The setting is static, so the guard on the next line puts it back
        // for the tests that follow.
        FileSystem::setPartialFileHooks(!unnamedFiles, {});
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), pattern(6 * MiB)));
        if (existing)
            QVERIFY(tree.makeFile(QStringLiteral("dst"), "old"));
        const QByteArray before = TempTree::treeHash(tree.root());
        ProgressLog log;
        // existing doubles as the overwrite flag: a copy that may not overwrite would end as a
        // conflict before its first report.
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(QStringLiteral("dst"))),
                                      existing, log.recorder(1)),
                 ErrorCode::Canceled);
        // One entry shows that the callback is not asked again once it has answered false.
        QCOMPARE(log.done.size(), 1);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        // An unnamed file has no entry in any folder, so the tree's hash cannot show it. It is
        // looked for separately.
        QCOMPARE(TempTree::unnamedFileSizes(tree.root()), QList<qint64>());
    }

    // Sizes beyond 32 bits have to come through whole. The copy is cancelled at the third report,
    // so the test need not work through the whole file.
    void hugeSparseSourceReportsLargeSizes()
    {
        TempTree tree;
        // The conversion comes before the shift: 5 << 30 is 5368709120, which does not fit a
        // 32-bit int.
        const qint64 size = qint64(5) << 30;
        // Holes are skipped: the data between them makes the steps.
        QVERIFY(tree.makeSparseFile(QStringLiteral("sparse"), size, {qint64(1) << 30, qint64(2) << 30, qint64(3) << 30}));
        ProgressLog log;
        // There is data at 1, 2 and 3 GiB, which is enough for three reports, and the third one
        // cancels.
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("sparse"))), filePath(tree.path(QStringLiteral("dst"))),
                                      false, log.recorder(3)),
                 ErrorCode::Canceled);
        // The total is the full 5 GiB with the holes counted in, not just the amount of data.
        QCOMPARE(log.totals, (QList<qint64>{size, size, size}));
        QVERIFY(log.done.at(0) >= MiB);
        QVERIFY(log.done.at(2) > log.done.at(1) && log.done.at(1) > log.done.at(0));
        QVERIFY(!tree.exists(QStringLiteral("dst")));
    }

    // Midway through a copy nothing stands under the target's name but what
    // stood there before. A new file is an unnamed file of the folder until
    // then; where the file system has none, and over a file, the partial
    // file is beside it under a short temporary name, its folder in the
    // leftover journal while it exists.
    void copyTakesItsNameOnlyWhole_data()
    {
        // Each row combines whether a file stands at the target, how long the target's name is and
        // whether unnamed files can be used.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        QTest::newRow("new file") << false << 3 << true;
        QTest::newRow("new file, no unnamed files") << false << 3 << false;
        QTest::newRow("over a file") << true << 3 << true;
        // 255 characters are the most a name may have on Linux. A temporary name formed by adding
        // to the target's name would be too long here.
        QTest::newRow("new file, name as long as allowed") << false << 255 << true;
        QTest::newRow("new file, name as long as allowed, no unnamed files") << false << 255 << false;
    }

    // Looks at the folder, the journal and the unnamed files from within the progress callback,
    // which is the moment when the copy is half done, and then once more after the end.
    void copyTakesItsNameOnlyWhole()
    {
        QFETCH(bool, existing);
        QFETCH(int, nameLength);
        QFETCH(bool, unnamedFiles);
        FileSystem::setPartialFileHooks(!unnamedFiles, {});
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        // True for the copies whose partial file has a temporary name. An unnamed file can be
        // linked to a free name but cannot replace a file, so overwriting needs a named one even
        // where unnamed files exist.
        const bool named = existing || !unnamedFiles;
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        // The journal is kept below a folder of the tree while the test runs. The lambda holds its
        // own copy of the path, and the guard below takes the provider away again.
        LeftoverJournal::setDirProvider([instance] { return dirPath(instance); });
        const auto noJournal = qScopeGuard([] { LeftoverJournal::setDirProvider(nullptr); });
        const QString journal = instance + QLatin1Char('/') + LeftoverJournal::dirName();
        const QByteArray data = pattern(9 * MiB);
        QVERIFY(tree.makeFile(QStringLiteral("src"), data));
        // The prefix "to/" is three characters long, which is why mid(3) further down gives back
        // the bare name.
        const QString name = QStringLiteral("to/") + QString(nameLength, QLatin1Char('n'));
        // Making the file also makes its folder. Without a file the folder is made by itself,
        // since copyFile() does not make missing folders.
        QVERIFY(existing ? tree.makeFile(name, "old") : tree.makeDir(QStringLiteral("to")));

        // Findings made inside the callback are collected as text, because QCOMPARE leaves the
        // function it stands in with a plain return, which a lambda that gives a bool cannot do.
        // They are compared with an empty list after the copy.
        QStringList wrong;
        int calls = 0;
        // Runs at each report. It never cancels, so the copy goes on after a wrong finding and the
        // list can gather further ones.
        const auto look = [&](qint64 done, qint64) {
            ++calls;
            if (existing ? tree.read(name) != "old" : tree.exists(name))
                wrong << QStringLiteral("the partial copy stands under the name");
            const QStringList names = TempTree::entryNames(tree.path(QStringLiteral("to")));
            // The temporary name has a fixed length of 28 characters: 13 for the prefix, 8, a dash
            // and 6 digits. It therefore fits a folder even if the target's name uses all 255.
            const qsizetype partials =
                names.filter(QRegularExpression(QStringLiteral("^\\.ombrix-copy-[a-z0-9]{8}-\\d{6}$"))).size();
            if (partials != (named ? 1 : 0))
                wrong << QStringLiteral("partial files beside it: ") + names.join(QLatin1Char(','));
            // The journal holds one record while a named partial file exists. An unnamed file goes
            // away by itself when its last descriptor is closed and needs none.
            if (TempTree::entryNames(journal).size() != (named ? 1 : 0))
                wrong << QStringLiteral("the journal does not hold the partial file's folder alone");
            // The unnamed file's size must equal the amount just reported, so the data is already
            // in the file when the callback hears of it. The -1 in the message stands for no
            // unnamed file at all.
            const QList<qint64> unnamed = TempTree::unnamedFileSizes(tree.path(QStringLiteral("to")));
            if (unnamed != (named ? QList<qint64>() : QList<qint64>{done}))
                wrong << QStringLiteral("unnamed files of the sizes ") + QString::number(unnamed.value(0, -1));
            return true;
        };
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(name)), existing,
                                      look),
                 ErrorCode::Success);
        // 9 MiB in steps of at most 4 MiB make three reports, which also proves that the checks in
        // the callback ran.
        QCOMPARE(calls, 3);
        QCOMPARE(wrong, QStringList());
        QCOMPARE(tree.read(name), data);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), QStringList{name.mid(3)});
        QCOMPARE(TempTree::unnamedFileSizes(tree.path(QStringLiteral("to"))), QList<qint64>());
        // Were the run to end now, the next start would leave the whole copy.
        const LeftoverJournal::Outcome outcome = LeftoverJournal::cleanUp(dirPath(instance));
        // Nothing removed and nothing left means that the journal holds no record any more. A
        // record that outlived the copy would turn up in one of the two lists.
        QCOMPARE(outcome.removed, QStringList());
        QCOMPARE(outcome.left, QStringList());
        QCOMPARE(tree.read(name), data);
    }

    // An item that takes the target's name while a new file is copied is
    // not replaced: the copy ends as a conflict and leaves nothing behind.
    void itemThatComesMeanwhileStays_data()
    {
        // Three kinds of item may come, each with and without unnamed files, because the two ways
        // of copying take the final name by different steps.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        for (const char* kind : {"file", "dangling link", "folder"}) {
            QTest::addRow("%s", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s, no unnamed files", kind) << QString::fromLatin1(kind) << false;
        }
    }

    // The item is made from within the progress callback, after the copy has found the name free
    // and before it takes it.
    void itemThatComesMeanwhileStays()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unnamedFiles);
        FileSystem::setPartialFileHooks(!unnamedFiles, {});
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), pattern(6 * MiB)));
        QVERIFY(tree.makeDir(QStringLiteral("to")));
        const QString name = QStringLiteral("to/dst");
        bool came = false;
        // Makes the item at the first report and does nothing at later ones. If making it fails,
        // came stays false and the check after the copy tells so.
        const auto meanwhile = [&](qint64, qint64) {
            if (!came) {
                if (kind == QLatin1String("file")) {
                    // O_EXCL lets this succeed only while nothing stands under the name, so it
                    // also shows that the partial copy is not there.
                    const int fd = ::open(QFile::encodeName(tree.path(name)).constData(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    came = fd >= 0 && ::write(fd, "theirs", 6) == 6;
                    if (fd >= 0)
                        ::close(fd);
                } else if (kind == QLatin1String("dangling link"))
                    came = tree.makeSymlink(name, QStringLiteral("nowhere"));
                else
                    came = tree.makeFile(name + QStringLiteral("/inside"), "theirs");
            }
            // The copy goes on to its end, so the conflict is met at the last step, when the
            // finished file is to get its name.
            return true;
        };
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(tree.path(name)), false,
                                      meanwhile),
                 ErrorCode::TargetExists);
        QVERIFY(came);
        // One entry, the newcomer's, shows that the partial copy is gone whether it had a
        // temporary name or not.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), QStringList{QStringLiteral("dst")});
        QCOMPARE(TempTree::unnamedFileSizes(tree.path(QStringLiteral("to"))), QList<qint64>());
        if (kind == QLatin1String("file"))
            QCOMPARE(tree.read(name), QByteArray("theirs"));
        else if (kind == QLatin1String("dangling link"))
            QVERIFY(S_ISLNK(statOf(tree.path(name)).st_mode));
        else
            QCOMPARE(tree.read(name + QStringLiteral("/inside")), QByteArray("theirs"));
    }

    // Copies handed one open target folder go into the folder that was
    // opened, whatever its path names meanwhile: never through a link put in
    // its place, nor into a folder made there since. A copy into another
    // folder opens that one instead.
    void copiesGoIntoTheFolderOpened_data()
    {
        // What stands at the folder's old path after it was moved away: a link that leads
        // elsewhere, or a new and empty folder.
        QTest::addColumn<QString>("inItsPlace");
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        for (const char* change : {"a link to another folder", "another folder"}) {
            QTest::addRow("%s", change) << QString::fromLatin1(change) << true;
            QTest::addRow("%s, no unnamed files", change) << QString::fromLatin1(change) << false;
        }
    }

    // Three copies share one TargetFolder. Between the first and the second, the folder it holds
    // is renamed and something else takes its path.
    void copiesGoIntoTheFolderOpened()
    {
        QFETCH(QString, inItsPlace);
        QFETCH(bool, unnamedFiles);
        FileSystem::setPartialFileHooks(!unnamedFiles, {});
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });
        TempTree tree;
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QVERIFY(tree.makeFile(QStringLiteral("s/") + name, name.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("to")));
        QVERIFY(tree.makeDir(QStringLiteral("elsewhere")));
        QVERIFY(tree.makeDir(QStringLiteral("other")));
        // Source and target have the same file name, so the listings at the end tell which copy
        // went where.
        const auto copy = [&](const QString& name, const QString& folder, FileSystem::TargetFolder& opened) {
            return FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/") + name)),
                                        filePath(tree.path(folder + QLatin1Char('/') + name)), false, keepGoing,
                                        &opened);
        };

        // It starts out closed. The first copy opens it on "to", and the later copies find it
        // open.
        FileSystem::TargetFolder opened;
        QCOMPARE(copy(QStringLiteral("a"), QStringLiteral("to"), opened), ErrorCode::Success);
        // A rename changes the path of the folder but not the open descriptor, which goes on
        // naming the same folder.
        QCOMPARE(std::rename(QFile::encodeName(tree.path(QStringLiteral("to"))).constData(),
                             QFile::encodeName(tree.path(QStringLiteral("moved"))).constData()),
                 0);
        QVERIFY(inItsPlace == QLatin1String("another folder") ? tree.makeDir(QStringLiteral("to"))
                                                               : tree.makeSymlink(QStringLiteral("to"), QStringLiteral("elsewhere")));
        // The path still reads "to/b", which is the path the folder was opened for, so the file
        // goes into the folder now called "moved".
        QCOMPARE(copy(QStringLiteral("b"), QStringLiteral("to"), opened), ErrorCode::Success);
        // This target has a different folder in its path, so the one held open does not serve and
        // "other" is opened in its stead.
        QCOMPARE(copy(QStringLiteral("c"), QStringLiteral("other"), opened), ErrorCode::Success);
        opened.close();

        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("moved"))), (QStringList{"a", "b"}));
        QCOMPARE(tree.read(QStringLiteral("moved/b")), QByteArray("b"));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("elsewhere"))), QStringList());
        // Listed only where "to" is a real folder. Where it is a link it leads to "elsewhere",
        // which has just been found empty.
        if (inItsPlace == QLatin1String("another folder"))
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("to"))), QStringList());
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("other"))), QStringList{"c"});
    }

    // The folder held open is that of the target's whole path: a folder of
    // the same name elsewhere in the tree is another one.
    void aFolderOfTheSameNameIsAnother()
    {
        // Both target folders end in "photos", so a comparison by the last part of the path alone
        // would put the second file into the first folder.
        TempTree tree;
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QVERIFY(tree.makeFile(QStringLiteral("s/") + name, name.toUtf8()));
        QVERIFY(tree.makeDir(QStringLiteral("t/2026/photos")));
        QVERIFY(tree.makeDir(QStringLiteral("t/photos")));
        FileSystem::TargetFolder opened;
        const auto copy = [&](const QString& name, const QString& folder) {
            return FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/") + name)),
                                        filePath(tree.path(folder + QLatin1Char('/') + name)), false, keepGoing,
                                        &opened);
        };
        // The targets alternate: the second copy has to leave the open folder, and the third has
        // to come back to the first path. The result must be a and c in one folder and b in the
        // other.
        QCOMPARE(copy(QStringLiteral("a"), QStringLiteral("t/2026/photos")), ErrorCode::Success);
        QCOMPARE(copy(QStringLiteral("b"), QStringLiteral("t/photos")), ErrorCode::Success);
        QCOMPARE(copy(QStringLiteral("c"), QStringLiteral("t/2026/photos")), ErrorCode::Success);
        opened.close();
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/2026/photos"))), (QStringList{"a", "c"}));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/photos"))), QStringList{"b"});
    }

    // A folder made for a copy inside an open one is opened through it: the
    // files and links copied into it go there when it was moved away, or a
    // link to elsewhere took its name, and it tells that it is no longer at
    // its path, and where it is.
    void aFolderMadeForACopyIsTheOneFilled_data()
    {
        // In both rows the folder is renamed after it was made. The second row also puts a link at
        // its old path, through which later copies must not go.
        QTest::addColumn<bool>("linkInItsPlace");
        QTest::newRow("moved away") << false;
        QTest::newRow("a link to elsewhere in its place") << true;
    }

    // Builds a chain of open folders, top, then the one made in it, then one below that, and
    // renames the middle one before anything is copied.
    void aFolderMadeForACopyIsTheOneFilled()
    {
        QFETCH(bool, linkInItsPlace);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("s/a"), "a"));
        QVERIFY(tree.makeSymlink(QStringLiteral("s/l"), QStringLiteral("a")));
        QVERIFY(tree.makeDir(QStringLiteral("t")));
        QVERIFY(tree.makeDir(QStringLiteral("elsewhere")));
        // Stands for the folder that a larger copy already holds open. The new folder is made
        // relative to it.
        FileSystem::TargetFolder top;
        QVERIFY(top.open(dirPath(tree.path(QStringLiteral("t")))));
        FileSystem::TargetFolder made;
        const Path folder = dirPath(tree.path(QStringLiteral("t/new")));
        // Makes the folder below top and leaves it open in made, so there is no moment at which it
        // has to be found again by its path.
        QCOMPARE(FileSystem::makeDirForCopy(folder, FileSystem::dirAttributes(dirPath(tree.path(QStringLiteral("s")))),
                                            top, &made),
                 ErrorCode::Success);
        QVERIFY(made.isAtPath());
        QVERIFY(tree.makeDir(QStringLiteral("t/new/sub")));
        FileSystem::TargetFolder sub;
        // Opened through made, its direct parent. It is therefore affected by the rename of that
        // parent although its own name stays the same.
        QVERIFY(sub.open(dirPath(tree.path(QStringLiteral("t/new/sub"))), &made));

        QCOMPARE(std::rename(QFile::encodeName(tree.path(QStringLiteral("t/new"))).constData(),
                             QFile::encodeName(tree.path(QStringLiteral("t/moved"))).constData()),
                 0);
        if (linkInItsPlace)
            QVERIFY(tree.makeSymlink(QStringLiteral("t/new"), tree.path(QStringLiteral("elsewhere"))));
        // Both notice that their path no longer leads to them: made because it was renamed, sub
        // because a folder above it was.
        QVERIFY(!made.isAtPath());
        QVERIFY(!sub.isAtPath());
        // The path is looked up from the open folder, so it gives the new name and not the one the
        // folder was opened with.
        QCOMPARE(made.currentPath(), tree.path(QStringLiteral("t/moved")));
        // The target is still given by the old path, "t/new/a". That matches the path made was
        // opened for, so the file goes into the open folder, now "t/moved".
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/a"))),
                                      filePath(tree.path(QStringLiteral("t/new/a"))), false, keepGoing, &made),
                 ErrorCode::Success);
        QCOMPARE(FileSystem::copySymLink(OB::Test::pathInfoOf(tree.path(QStringLiteral("s/l")), false),
                                         filePath(tree.path(QStringLiteral("t/new/l"))), false, &made),
                 ErrorCode::Success);
        // Neither row has a folder at this path now: nothing stands at "t/new", or a link stands
        // there that leads to "elsewhere", which holds no "sub".
        QVERIFY(!sub.open(dirPath(tree.path(QStringLiteral("t/new/sub"))), &top));
        // Mode and times are set through the open folder too, so they reach the moved folder and
        // not whatever took its path.
        QVERIFY(FileSystem::setDirAttributes(made, FileSystem::dirAttributes(dirPath(tree.path(QStringLiteral("s"))))));

        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/moved"))), (QStringList{"a", "l", "sub"}));
        // The link's text is "a", which resolves against the folder the link lies in. It therefore
        // points to the copy of the file in "t/moved".
        QCOMPARE(QFileInfo(tree.path(QStringLiteral("t/moved/l"))).symLinkTarget(), tree.path(QStringLiteral("t/moved/a")));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("elsewhere"))), QStringList());
    }

    // A folder held open serves only items of its own path: given one open on
    // "2026/photos", an item of "photos" goes into "photos".
    void aFolderOpenServesItsOwnPathOnly()
    {
        // Offers each operation a folder open on the wrong path. None may put its item there,
        // though they differ in what they do instead.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("s/a"), "a"));
        QVERIFY(tree.makeSymlink(QStringLiteral("s/l"), QStringLiteral("a")));
        QVERIFY(tree.makeDir(QStringLiteral("t/2026/photos")));
        QVERIFY(tree.makeDir(QStringLiteral("t/photos/there")));
        const auto openOnTheOther = [&tree](FileSystem::TargetFolder& folder) {
            return folder.open(dirPath(tree.path(QStringLiteral("t/2026/photos"))));
        };
        FileSystem::TargetFolder other;
        QVERIFY(openOnTheOther(other));
        FileSystem::TargetFolder there;
        // The folder offered as parent does not match, so the path itself is opened. currentPath()
        // on the next line shows which folder it really was.
        QVERIFY(there.open(dirPath(tree.path(QStringLiteral("t/photos/there"))), &other));
        QCOMPARE(there.currentPath(), tree.path(QStringLiteral("t/photos/there")));
        FileSystem::TargetFolder made;
        // Making a folder has no such way out: with a parent of another path it fails and leaves
        // made closed.
        QVERIFY(FileSystem::makeDirForCopy(dirPath(tree.path(QStringLiteral("t/photos/new"))),
                                           FileSystem::dirAttributes(dirPath(tree.path(QStringLiteral("s")))), other,
                                           &made)
                != ErrorCode::Success);
        QVERIFY(!made.isOpen());
        // The link's copy finds the right folder from its own path, and so does the file's copy
        // after it.
        QCOMPARE(FileSystem::copySymLink(OB::Test::pathInfoOf(tree.path(QStringLiteral("s/l")), false),
                                         filePath(tree.path(QStringLiteral("t/photos/l"))), false, &other),
                 ErrorCode::Success);
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("s/a"))),
                                      filePath(tree.path(QStringLiteral("t/photos/a"))), false, keepGoing, &other),
                 ErrorCode::Success);

        // Nothing landed in the folder that was offered, and the next listing has no "new", so the
        // failed call made no folder in either place.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/2026/photos"))), QStringList());
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t/photos"))), (QStringList{"a", "l", "there"}));
        QCOMPARE(tree.read(QStringLiteral("t/photos/a")), QByteArray("a"));
    }

    // Files of /proc and /sys tell a size of 0 or of a page whatever they
    // hold: the copy has what reading them gives.
    void pseudoFilesAreCopiedWhole_data()
    {
        // Files that the kernel writes up at the moment they are read, whose size as told by the
        // system cannot be trusted to end the copy.
        QTest::addColumn<QString>("source");
        QTest::newRow("processors") << "/proc/cpuinfo";
        QTest::newRow("kernel version") << "/proc/version";
        QTest::newRow("file systems") << "/proc/filesystems";
        QTest::newRow("a page of /sys") << "/sys/devices/system/cpu/online";
    }

    // Compares the copy with a second read of the same source, and the reports with the size that
    // was really copied.
    void pseudoFilesAreCopiedWhole()
    {
        QFETCH(QString, source);
        if (!QFileInfo::exists(source))
            QSKIP("This system has no such file.");
        TempTree tree;
        ProgressLog log;
        QCOMPARE(FileSystem::copyFile(filePath(source), filePath(tree.path(QStringLiteral("copy"))), false,
                                      log.recorder()),
                 ErrorCode::Success);
        const QByteArray read = readRaw(QFile::encodeName(source));
        // Without this, two empty results would compare as equal and the test would prove nothing.
        QVERIFY(!read.isEmpty());
        // The clock of a processor may change between the two reads.
        const auto steady = [](const QByteArray& text) {
            // Drops the lines with the processors' clock and compares the rest line by line.
            QByteArrayList lines = text.split('\n');
            lines.removeIf([](const QByteArray& line) { return line.startsWith("cpu MHz"); });
            return lines;
        };
        const QByteArray copied = tree.read(QStringLiteral("copy"));
        QCOMPARE(steady(copied), steady(read));
        // Taken from the copy's own size, since the second read may differ in length. One report
        // with this amount as both the progress and the total shows that the size told beforehand,
        // often 0, was not used.
        QCOMPARE(log.done, QList<qint64>{copied.size()});
        QCOMPARE(log.totals, QList<qint64>{copied.size()});
    }

    // A sparse file's copy keeps its holes, on the same volume (where the
    // kernel's own copy fills them) and on another, and reads the same.
    void sparseFilesKeepTheirHoles_data()
    {
        // dataAt lists the offsets at which the source gets some data; the rest of the file up to
        // its size is a hole.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("dataAt");
        QTest::addColumn<bool>("otherVolume");
        const qint64 GiB = qint64(1) << 30;
        // The last offset lies 4096 bytes before the end, so this file finishes with data and not
        // with a hole.
        QTest::newRow("disk image, data at both ends") << 2 * GiB << QList<qint64>{0, 8192, GiB + 4096, 2 * GiB - 4096}
                                                       << false;
        QTest::newRow("hole at the end") << 256 * MiB << QList<qint64>{0, 64 * MiB} << false;
        // No data at all: the copy still has to reach the full size and report it.
        QTest::newRow("only a hole") << 256 * MiB << QList<qint64>{} << false;
        QTest::newRow("another volume, hole at the start") << 2 * GiB << QList<qint64>{GiB, GiB + 3 * MiB} << true;
        QTest::newRow("another volume, hole at the end") << 256 * MiB << QList<qint64>{0, 100 * MiB} << true;
    }

    // Copies a sparse file and compares size, space used on the disk, content and reports.
    void sparseFilesKeepTheirHoles()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, dataAt);
        QFETCH(bool, otherVolume);
        TempTree tree;
        // Far too small for the copy with its holes filled.
        std::unique_ptr<SmallVolume> volume;
        // The copies into the volume are 256 MiB or 2 GiB long and the volume holds 16 MiB, so one
        // that wrote the holes out as zeros would run out of room.
        if (otherVolume) {
            volume = std::make_unique<SmallVolume>(16 * MiB);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
        }
        const QString source = tree.path(QStringLiteral("image"));
        const QString copy = otherVolume ? volume->path(QStringLiteral("copy")) : tree.path(QStringLiteral("copy"));
        QVERIFY(tree.makeSparseFile(QStringLiteral("image"), size, dataAt));
        // st_blocks counts units of 512 bytes whatever the block size of the file system is.
        const qint64 sourceBlocks = statOf(source).st_blocks;
        // A file system that stored the source with its holes filled cannot show anything. The
        // limit is a hundredth of the size: for 256 MiB, about 2.6 MiB of space used.
        if (sourceBlocks * 512 > size / 100)
            QSKIP("The file system here keeps no holes.");
        ProgressLog log;
        QCOMPARE(FileSystem::copyFile(filePath(source), filePath(copy), false, log.recorder()), ErrorCode::Success);
        const struct stat st = statOf(copy);
        QCOMPARE(qint64(st.st_size), size);
        // Allows 2048 blocks, which are 1 MiB, above the source's, since the space used need not
        // match exactly between file systems. A filled hole of the smallest file here would go far
        // beyond that.
        QVERIFY2(qint64(st.st_blocks) <= sourceBlocks + 2048,
                 qPrintable(QStringLiteral("%1 blocks against %2").arg(st.st_blocks).arg(sourceBlocks)));
        QVERIFY(TempTree::sameContent(source, copy));
        QVERIFY(!log.done.isEmpty());
        QCOMPARE(log.done.last(), size);
        // Each report must carry the full size as its total, however many reports there were.
        QCOMPARE(log.totals, QList<qint64>(log.done.size(), size));
    }

    void sourcesThatAreNotFiles_data()
    {
        // The sources are written as text with %1 for the tree, because the tree does not exist
        // yet when the rows are made.
        QTest::addColumn<QString>("source");   // %1: the tree
        QTest::newRow("fifo") << "%1/fifo";
        QTest::newRow("link to fifo") << "%1/fifo-link";
        // Reading this device never comes to an end, so a copy that just read on would not return.
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("folder") << "%1/folder";
        QTest::newRow("missing") << "%1/missing";
        QTest::newRow("dangling link") << "%1/dangling";
    }

    // Each source must give Failed and leave no target. The code differs from Refused, which the
    // tests here see for trouble on the target's side.
    void sourcesThatAreNotFiles()
    {
        QFETCH(QString, source);
        TempTree tree;
        QVERIFY(tree.makeFifo(QStringLiteral("fifo")));
        QVERIFY(tree.makeSymlink(QStringLiteral("fifo-link"), QStringLiteral("fifo")));
        QVERIFY(tree.makeSymlink(QStringLiteral("dangling"), QStringLiteral("nowhere")));
        QVERIFY(tree.makeDir(QStringLiteral("folder")));
        // Opening the FIFO would block this thread for good.
        if (source.contains(QLatin1String("%1")))
            source = source.arg(tree.root());
        // Overwriting is allowed, so a refusal cannot come from the target and has to come from
        // the source.
        QCOMPARE(FileSystem::copyFile(filePath(source), filePath(tree.path(QStringLiteral("dst"))), true,
                                      keepGoing),
                 ErrorCode::Failed);
        QVERIFY(!tree.exists(QStringLiteral("dst")));
    }

    // Covers a folder that takes no new entries, for a new target and for one to be overwritten,
    // and then a folder that does not exist.
    void unwritableTargetIsRefused()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "data"));
        QVERIFY(tree.makeDir(QStringLiteral("locked"), 0555));
        QVERIFY(tree.makeFile(QStringLiteral("open/old"), "old"));
        // Overwriting puts a new file in the old one's place, which needs write permission on the
        // folder. The mode of "old" itself does not help.
        QVERIFY(tree.setMode(QStringLiteral("open"), 0555));
        const Path src = filePath(tree.path(QStringLiteral("src")));
        const Path intoLocked = filePath(tree.path(QStringLiteral("locked/dst")));
        const Path overOld = filePath(tree.path(QStringLiteral("open/old")));
        const int result = OB::Test::runUnprivileged(
            "copyFiles", {src.toString(), intoLocked.toString(), QStringLiteral("keep"), src.toString(),
                          overOld.toString(), QStringLiteral("overwrite")});
        QCOMPARE(result, int(ErrorCode::Refused) * 10 + int(ErrorCode::Refused));
        QCOMPARE(tree.read(QStringLiteral("open/old")), QByteArray("old"));
        QVERIFY(!tree.exists(QStringLiteral("locked/dst")));

        // Missing parent folders are not made by a file copy: it is refused.
        QCOMPARE(FileSystem::copyFile(src, filePath(tree.path(QStringLiteral("missing/dst"))), false, keepGoing),
                 ErrorCode::Refused);
    }

    // The kernel may not be able to copy between two file systems, so this covers the path on
    // which the data passes through the process.
    void copyAcrossVolumesArrivesWhole()
    {
        SmallVolume volume(16 * MiB);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        // Many pieces of the copy through this process, the last one short,
        // reported in a few steps.
        const qint64 size = 9 * MiB + 12345;
        const QByteArray data = pattern(size);
        QVERIFY(tree.makeFile(QStringLiteral("src"), data, 0640));
        ProgressLog log;
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("src"))), filePath(volume.path(QStringLiteral("dst"))),
                                      false, log.recorder()),
                 ErrorCode::Success);
        QFile copy(volume.path(QStringLiteral("dst")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), data);
        QCOMPARE(int(statOf(volume.path(QStringLiteral("dst"))).st_mode & 07777), 0640);
        // Pieces smaller than a report are gathered: 9 MiB and a bit give between 2 and 9 reports,
        // not one for each piece.
        QVERIFY(log.done.size() > 1 && log.done.size() <= 9);
        for (qsizetype i = 1; i < log.done.size(); ++i)
            QVERIFY(log.done.at(i) > log.done.at(i - 1));
        QCOMPARE(log.done.last(), size);
    }

    // A volume of 1 MiB receives a small copy that fits and then a file of 2 MiB that does not,
    // first over an existing target and then under a new name.
    void fullVolumeKeepsOldTarget()
    {
        SmallVolume volume(MiB);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("big"), pattern(2 * MiB)));
        QVERIFY(tree.makeFile(QStringLiteral("small"), "small", 0600));
        QVERIFY(tree.setTime(QStringLiteral("small"), 1000000000));
        const QString old = volume.path(QStringLiteral("target"));
        // Written with QFile because the volume lies outside the tree, whose helpers take paths
        // relative to its own root.
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("precious") == 8);
        f.close();

        // Across file systems the kernel copy gives way to reading and writing.
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("small"))), filePath(volume.path(QStringLiteral("copy"))),
                                      false, keepGoing),
                 ErrorCode::Success);
        QCOMPARE(statOf(volume.path(QStringLiteral("copy"))).st_mtim.tv_sec, time_t(1000000000));

        // The data goes into a separate file first, so running out of room is noticed while the
        // old target still has its content.
        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("big"))), filePath(old), true, keepGoing),
                 ErrorCode::Failed);
        QCOMPARE(tree.read(QStringLiteral("small")), QByteArray("small"));
        QFile check(old);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("precious"));
        // The partial file is gone as well. Left behind, it would keep the volume full.
        QCOMPARE(TempTree::entryNames(volume.root()), (QStringList{QStringLiteral("copy"), QStringLiteral("target")}));

        QCOMPARE(FileSystem::copyFile(filePath(tree.path(QStringLiteral("big"))), filePath(volume.path(QStringLiteral("new"))),
                                      false, keepGoing),
                 ErrorCode::Failed);
        QCOMPARE(TempTree::entryNames(volume.root()), (QStringList{QStringLiteral("copy"), QStringLiteral("target")}));
    }

    // --- Folders of copies ----------------------------------------------------

    // A folder made for a copy is never more open than its source, whatever
    // the umask; it takes the source's mode and times only through its own
    // name, never through a link that stands there.
    void folderForCopy()
    {
        // With no mask at all, a folder that was made too open would show it, since nothing would
        // take the extra bits away.
        const mode_t oldMask = ::umask(0);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("source"), 0750));
        // Access time first, then modification time. Their nanoseconds are odd values, so a loss
        // of precision would be seen.
        const timespec times[2] = {{1400000000, 5}, {1500000000, 987654321}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(tree.path(QStringLiteral("source"))).constData(), times, 0), 0);
        const FileSystem::DirAttributes source = FileSystem::dirAttributes(dirPath(tree.path(QStringLiteral("source"))));
        QCOMPARE(source.mode, 0750);
        // The time is one count of nanoseconds: 1500000000 seconds times 10^9 plus 987654321.
        QCOMPARE(source.modified, qint64(1500000000987654321));

        // "new" does not exist either, so the folder above is made along the way.
        const Path copy = dirPath(tree.path(QStringLiteral("new/copy")));
        QCOMPARE(FileSystem::makeDirForCopy(copy, source), ErrorCode::Success);
        QCOMPARE(int(statOf(copy.toString()).st_mode & 07777), 0750);
        // A second call does not pass an existing folder off as a newly made one. The caller can
        // tell merging into a folder from making it.
        QCOMPARE(FileSystem::makeDirForCopy(copy, source), ErrorCode::TargetExists);
        // The times are set in a step of their own. In a real copy, files put into the folder
        // would move its modification time, so this belongs after them.
        QVERIFY(FileSystem::setDirAttributes(copy, source));
        const struct stat made = statOf(copy.toString());
        QCOMPARE(int(made.st_mode & 07777), 0750);
        QCOMPARE(qint64(made.st_atim.tv_sec), qint64(1400000000));
        QCOMPARE(qint64(made.st_mtim.tv_nsec), qint64(987654321));

        QVERIFY(tree.makeDir(QStringLiteral("elsewhere"), 0777));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("elsewhere")));
        // The path names a link, so the call fails and does not follow it. The mode 0777 of the
        // folder behind it must still be there afterwards.
        QVERIFY(!FileSystem::setDirAttributes(dirPath(tree.path(QStringLiteral("link"))), source));
        QCOMPARE(int(statOf(tree.path(QStringLiteral("elsewhere"))).st_mode & 07777), 0777);
    }

    // --- replaceFileContent ----------------------------------------------------

    void replacingContentKeepsWhatStands_data()
    {
        // Each row names what stands under the name and the code expected for writing to it.
        QTest::addColumn<Standing>("standing");
        QTest::addColumn<ErrorCode>("code");
        QTest::newRow("file") << Standing::File << ErrorCode::Success;
        QTest::newRow("nothing") << Standing::Nothing << ErrorCode::Success;
        QTest::newRow("link to the file") << Standing::Link << ErrorCode::Success;
        QTest::newRow("second hard link of the file") << Standing::HardLink << ErrorCode::Success;
        QTest::newRow("folder") << Standing::Folder << ErrorCode::Refused;
        // A link to nothing gives Failed, while a folder and a FIFO, which are there but are no
        // regular files, give Refused.
        QTest::newRow("dangling link") << Standing::DanglingLink << ErrorCode::Failed;
        QTest::newRow("fifo") << Standing::Fifo << ErrorCode::Refused;
    }

    // Sets up what stands under the name, replaces the content, and then checks in a second switch
    // that the kind of item is still the same.
    void replacingContentKeepsWhatStands()
    {
        QFETCH(Standing, standing);
        QFETCH(ErrorCode, code);
        // Matters for the row with nothing there: the new file gets 0666 less the mask, so 0644.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), "old content", 0640));
        const QString name = tree.path(QStringLiteral("name"));
        const QByteArray nameBytes = QFile::encodeName(name);
        switch (standing) {
        case Standing::File:
        case Standing::Nothing:
            break;
        case Standing::Link:
            QVERIFY(tree.makeSymlink(QStringLiteral("name"), QStringLiteral("file")));
            break;
        case Standing::HardLink:
            QCOMPARE(::link(QFile::encodeName(tree.path(QStringLiteral("file"))).constData(), nameBytes.constData()), 0);
            break;
        case Standing::Folder:
            QVERIFY(tree.makeFile(QStringLiteral("name/inner"), "inner"));
            break;
        case Standing::DanglingLink:
            QVERIFY(tree.makeSymlink(QStringLiteral("name"), QStringLiteral("gone")));
            break;
        case Standing::Fifo:
            QVERIFY(tree.makeFifo(QStringLiteral("name")));
            break;
        }
        // For the plain file the path is the file's own; in the other rows the write goes to
        // "name", and "file" shows whether it was reached through it.
        const QString written = standing == Standing::File ? tree.path(QStringLiteral("file")) : name;
        // Tells a file that was replaced from one that was written in place. A new file made while
        // the old one still exists cannot share its inode number.
        const ino_t inodeBefore = statOf(tree.path(QStringLiteral("file"))).st_ino;

        QCOMPARE(FileSystem::replaceFileContent(filePath(written), "new"), code);

        QStringList names{QStringLiteral("file"), QStringLiteral("name")};
        switch (standing) {
        case Standing::File:
            // In this row nothing was ever made under "name", so it is not expected in the
            // listing.
            names.removeLast();
            QCOMPARE(tree.read(QStringLiteral("file")), QByteArray("new"));
            QCOMPARE(int(statOf(written).st_mode & 07777), 0640);
            // A new file took the name: the old one was whole until then.
            QVERIFY(statOf(written).st_ino != inodeBefore);
            break;
        case Standing::Nothing:
            QCOMPARE(tree.read(QStringLiteral("name")), QByteArray("new"));
            QCOMPARE(int(statOf(name).st_mode & 07777), 0644);
            break;
        // The link stays a link with the same target, and the file behind it takes the new content
        // and keeps its mode 0640.
        case Standing::Link:
            QVERIFY(S_ISLNK(statOf(name).st_mode));
            QCOMPARE(QFile::symLinkTarget(name), tree.path(QStringLiteral("file")));
            QCOMPARE(tree.read(QStringLiteral("file")), QByteArray("new"));
            QCOMPARE(int(statOf(tree.path(QStringLiteral("file"))).st_mode & 07777), 0640);
            break;
        // Replacing the name by a new file would part it from the second name, which would keep
        // the old content. The file is therefore written in place: the same inode, still with two
        // names.
        case Standing::HardLink:
            QCOMPARE(tree.read(QStringLiteral("file")), QByteArray("new"));
            QCOMPARE(statOf(name).st_ino, inodeBefore);
            QCOMPARE(int(statOf(name).st_nlink), 2);
            break;
        case Standing::Folder:
            QCOMPARE(tree.read(QStringLiteral("name/inner")), QByteArray("inner"));
            break;
        // The write does not bring the missing target into being either.
        case Standing::DanglingLink:
            QVERIFY(S_ISLNK(statOf(name).st_mode));
            QVERIFY(!tree.exists(QStringLiteral("gone")));
            break;
        // Opening a FIFO for writing waits for a reader, so the call has to turn it down without
        // getting stuck.
        case Standing::Fifo:
            QVERIFY(S_ISFIFO(statOf(name).st_mode));
            break;
        }
        // The two rows left out have checked this file above. In the others it must be untouched,
        // except behind the link, where it took the new content.
        if (standing != Standing::File && standing != Standing::HardLink)
            QCOMPARE(tree.read(QStringLiteral("file")), QByteArray(standing == Standing::Link ? "new" : "old content"));
        // No half-made file is left beside it.
        QCOMPARE(TempTree::entryNames(tree.root()), names);
    }

    // The file belongs to another user: the new file is given to that user,
    // and only then gets the mode, since a change of owner clears the
    // set-user-id and set-group-id bits.
    void replacedContentKeepsOwnerAndAttributes_data()
    {
        // The second row has the bits that the system clears on a change of owner, so it fails if
        // the mode is set before the owner.
        QTest::addColumn<int>("mode");
        QTest::newRow("shared file") << 0664;
        QTest::newRow("set-user-id and set-group-id program") << 06755;
    }

    void replacedContentKeepsOwnerAndAttributes()
    {
        QFETCH(int, mode);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("file"), "old"));
        const QByteArray file = QFile::encodeName(tree.path(QStringLiteral("file")));
        // Giving a file away takes root's rights, so this test cannot pass for an ordinary user.
        QCOMPARE(::chown(file.constData(), OB::Test::unprivilegedUid, OB::Test::unprivilegedGid), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
        // Makes sure that the set-id bits really stand before the call, or their survival would
        // mean nothing.
        QCOMPARE(int(statOf(tree.path(QStringLiteral("file"))).st_mode & 07777), mode);
        // The value is stored as 4 bytes without an end mark. Some file systems have no user
        // attributes: the one error accepted is EOPNOTSUPP, and the check of the attribute below
        // is then left out.
        const bool attributes = ::setxattr(file.constData(), "user.note", "kept", 4, 0) == 0;
        if (!attributes)
            QCOMPARE(errno, EOPNOTSUPP);

        QCOMPARE(FileSystem::replaceFileContent(filePath(tree.path(QStringLiteral("file"))), "new"), ErrorCode::Success);
        QCOMPARE(tree.read(QStringLiteral("file")), QByteArray("new"));
        const struct stat st = statOf(tree.path(QStringLiteral("file")));
        QCOMPARE(int(st.st_uid), OB::Test::unprivilegedUid);
        QCOMPARE(int(st.st_gid), OB::Test::unprivilegedGid);
        QCOMPARE(int(st.st_mode & 07777), mode);
        if (attributes) {
            // Zeroed and longer than the value, so the 4 bytes read are followed by an end mark
            // and can be compared as a string.
            char value[16] = {};
            QCOMPARE(::getxattr(file.constData(), "user.note", value, sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
    }

    // The file's own mode decides, as for a write in place: a rename would
    // need the folder's permission only.
    void replacingContentAsAnotherUser()
    {
        // The unprivileged user writes to two files of root's: one it may only read and one that
        // is open to all.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("read-only"), "old", 0444));
        QVERIFY(tree.makeFile(QStringLiteral("shared"), "old", 0666));
        const int result = OB::Test::runUnprivileged(
            "replaceContents", {tree.path(QStringLiteral("read-only")), tree.path(QStringLiteral("shared"))});
        // The first digit belongs to the read-only file, which is refused, and the second to the
        // shared one, which takes the new content.
        QCOMPARE(result, int(ErrorCode::Refused) * 10 + int(ErrorCode::Success));
        QCOMPARE(tree.read(QStringLiteral("read-only")), QByteArray("old"));
        // Nobody may give a file to root: written in place, it stays root's.
        QCOMPARE(tree.read(QStringLiteral("shared")), QByteArray("new"));
        QCOMPARE(int(statOf(tree.path(QStringLiteral("shared"))).st_uid), 0);
        QCOMPARE(int(statOf(tree.path(QStringLiteral("shared"))).st_mode & 07777), 0666);
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("read-only"), QStringLiteral("shared")}));
    }

    // A writer killed halfway (here by the size limit of its process) leaves
    // the old content whole.
    void killedWriterLeavesTheOldContent()
    {
        // The old content has 3 MiB, the new one 2 MiB, and the writer is killed at 1 MiB, so the
        // write cannot have finished. A writer working on the file itself would have spoilt its
        // beginning by then.
        TempTree tree;
        const QByteArray old = pattern(3 * MiB);
        QVERIFY(tree.makeFile(QStringLiteral("file"), old));
        // The path and the content are made before the fork, so the child has little to do beyond
        // the call under test.
        const Path file = filePath(tree.path(QStringLiteral("file")));
        const QByteArray content(2 * MiB, 'n');
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // Going past the file size limit raises SIGXFSZ, whose default action ends the process.
        // Should the call return after all, _exit ends the child without running the test
        // program's own clean-up, and the status then shows no signal.
        if (child == 0) {
            const rlimit limit{MiB, MiB};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            FileSystem::replaceFileContent(file, content);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have died of the signal, and of this one. Otherwise the unchanged file
        // would prove nothing about a writer stopped halfway.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        QVERIFY(tree.read(QStringLiteral("file")) == old);
    }

    // Running out of room gives Refused here, where copyFile() gives Failed. The old content stays
    // and no half-written file remains.
    void fullVolumeKeepsTheOldContent()
    {
        SmallVolume volume(MiB);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        const QString name = volume.path(QStringLiteral("file"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("precious") == 8);
        f.close();
        QCOMPARE(FileSystem::replaceFileContent(filePath(name), pattern(2 * MiB)), ErrorCode::Refused);
        QCOMPARE(readRaw(QFile::encodeName(name)), QByteArray("precious"));
        QCOMPARE(TempTree::entryNames(volume.root()), QStringList{QStringLiteral("file")});
    }

    // Where no room can be reserved (NFS, many FUSE mounts), a file that is
    // rewritten in place still takes its new content: one with a second name,
    // and one in a folder that takes no new file.
    void rewritingInPlaceWithoutReservation_data()
    {
        // Two reasons for writing in place and not putting a new file under the name, each with
        // its own row.
        QTest::addColumn<bool>("secondName");
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("second hard link") << true << false;
        QTest::newRow("folder that takes no new file") << false << true;
    }

    // Replaces the content on a volume that cannot reserve room and checks by the inode number
    // that the same file was rewritten.
    void rewritingInPlaceWithoutReservation()
    {
        QFETCH(bool, secondName);
        QFETCH(bool, unprivileged);
        SmallVolume volume(MiB, SmallVolume::Kind::NoReservation);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        const QString dir = volume.path(QStringLiteral("d"));
        QVERIFY(QDir().mkdir(dir));
        // Set outright, since mkdir leaves the mode to the process's mask. With 0755 the
        // unprivileged user may enter the folder but not add a file to it.
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
        const QString name = dir + QStringLiteral("/file");
        {
            // The braces around this close the file, so its content is on the volume before
            // anything else looks at it.
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write("old content"), qint64(11));
        }
        // Open to all, so that the unprivileged row may write the file although it cannot add one
        // beside it.
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0666), 0);
        QStringList names{QStringLiteral("file")};
        if (secondName) {
            QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(dir + QStringLiteral("/second")).constData()), 0);
            names.append(QStringLiteral("second"));
        }
        const ino_t inodeBefore = statOf(name).st_ino;

        // The piece is given a single file, so its number is just that file's code and both
        // branches can be compared with the same value.
        const int result = unprivileged ? OB::Test::runUnprivileged("replaceContents", {name})
                                        : int(FileSystem::replaceFileContent(filePath(name), "new"));
        QCOMPARE(result, int(ErrorCode::Success));
        QCOMPARE(readRaw(QFile::encodeName(name)), QByteArray("new"));
        QCOMPARE(statOf(name).st_ino, inodeBefore);
        QCOMPARE(TempTree::entryNames(dir), names);
    }

    // --- copySymLink ---------------------------------------------------------

    void symLinkCopyKeepsTextAndOwnTimes()
    {
        // Copies links between two folders that each have a "file" with different content, so that
        // what the copied link leads to tells how its text is resolved.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a/file"), "x"));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/rel"), QStringLiteral("file")));
        QVERIFY(tree.makeSymlink(QStringLiteral("a/dangling"), QStringLiteral("../nowhere")));
        // The link and the file behind it get different times, so a copy that took the target's
        // time would be found out.
        QVERIFY(tree.setTime(QStringLiteral("a/rel"), 1111111111));
        QVERIFY(tree.setTime(QStringLiteral("a/file"), 1222222222));
        QVERIFY(tree.makeFile(QStringLiteral("b/file"), "other"));

        const PathInfo rel = FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("a/rel"))));
        QCOMPARE(FileSystem::copySymLink(rel, filePath(tree.path(QStringLiteral("b/rel"))), false), ErrorCode::Success);
        // The text is copied as it stands, "file", and not turned into a path to the original's
        // target.
        QCOMPARE(FileSystem::linkTarget(FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("b/rel"))))),
                 QStringLiteral("file"));
        QCOMPARE(statOf(tree.path(QStringLiteral("b/rel"))).st_mtim.tv_sec, time_t(1111111111));
        // It resolves relative to its own folder.
        QCOMPARE(tree.read(QStringLiteral("b/rel")), QByteArray("other"));

        const PathInfo dangling = FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("a/dangling"))));
        // A link that leads nowhere is copied like any other: its target is not needed.
        QCOMPARE(FileSystem::copySymLink(dangling, filePath(tree.path(QStringLiteral("b/dangling"))), false),
                 ErrorCode::Success);

        // Something at the target makes it fail unless overwriting; a folder
        // is never replaced; a source that is no link copies nothing.
        QVERIFY(tree.makeDir(QStringLiteral("b/folder")));
        const QByteArray before = TempTree::treeHash(tree.root());
        // A taken name gives Failed here, while copyFile() answers the same situation with
        // TargetExists.
        QCOMPARE(FileSystem::copySymLink(rel, filePath(tree.path(QStringLiteral("b/file"))), false), ErrorCode::Failed);
        QCOMPARE(FileSystem::copySymLink(rel, filePath(tree.path(QStringLiteral("b/folder"))), true),
                 ErrorCode::Refused);
        // The info is put together by hand for a regular file, to see that the call finds out for
        // itself that the source is no link.
        QCOMPARE(FileSystem::copySymLink(PathInfo(filePath(tree.path(QStringLiteral("a/file"))), 0, 0, 0),
                                         filePath(tree.path(QStringLiteral("b/new"))), false),
                 ErrorCode::Failed);
        QCOMPARE(TempTree::treeHash(tree.root()), before);

        // Overwriting puts the link in the file's place, whole, and nothing beside it.
        QCOMPARE(FileSystem::copySymLink(rel, filePath(tree.path(QStringLiteral("b/file"))), true), ErrorCode::Success);
        QCOMPARE(FileSystem::linkTarget(FileSystem::getPathInfo(filePath(tree.path(QStringLiteral("b/file"))))),
                 QStringLiteral("file"));
        // The link's time comes along when it replaces a file, too.
        QCOMPARE(statOf(tree.path(QStringLiteral("b/file"))).st_mtim.tv_sec, time_t(1111111111));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("b"))),
                 (QStringList{QStringLiteral("dangling"), QStringLiteral("file"), QStringLiteral("folder"),
                              QStringLiteral("rel")}));
    }

    // --- moving ---------------------------------------------------------------

    void moveNeverReplaces()
    {
        // The first move meets a taken name and must change nothing, neither source nor target.
        // The second goes to a free name and leaves the old one empty.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("b"), "b"));
        const QByteArray before = TempTree::treeHash(tree.root());
        QVERIFY(!FileSystem::moveItem(filePath(tree.path(QStringLiteral("a"))), filePath(tree.path(QStringLiteral("b")))));
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        QVERIFY(FileSystem::moveItem(filePath(tree.path(QStringLiteral("a"))), filePath(tree.path(QStringLiteral("c")))));
        QCOMPARE(tree.read(QStringLiteral("c")), QByteArray("a"));
        QVERIFY(!tree.exists(QStringLiteral("a")));
    }

    // The two folders "x" and "x/y" do not exist and are made before the move.
    void forceMoveMakesMissingFolders()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src"), "s"));
        QVERIFY(FileSystem::forceMoveItem(filePath(tree.path(QStringLiteral("src"))),
                                          filePath(tree.path(QStringLiteral("x/y/dst")))));
        QCOMPARE(tree.read(QStringLiteral("x/y/dst")), QByteArray("s"));
    }

    void forceMoveReplacesChosenTarget_data()
    {
        // All four pairings of file and folder, since a plain rename does not put a file over a
        // folder or a folder over a file.
        QTest::addColumn<bool>("sourceIsDir");
        QTest::addColumn<bool>("targetIsDir");
        QTest::newRow("file over file") << false << false;
        QTest::newRow("folder over folder with content") << true << true;
        QTest::newRow("file over folder") << false << true;
        QTest::newRow("folder over file") << true << false;
    }

    // After the move nothing but the target is left in the tree, so neither the source nor an item
    // set aside remains.
    void forceMoveReplacesChosenTarget()
    {
        QFETCH(bool, sourceIsDir);
        QFETCH(bool, targetIsDir);
        TempTree tree;
        // Making a file inside also makes the folder, so one call prepares either kind.
        QVERIFY(sourceIsDir ? tree.makeFile(QStringLiteral("src/new"), "new") : tree.makeFile(QStringLiteral("src"), "new"));
        QVERIFY(targetIsDir ? tree.makeFile(QStringLiteral("dst/old"), "old") : tree.makeFile(QStringLiteral("dst"), "old"));
        // The target path is given the source's kind, which is what it will be after the move.
        // What stands there now may be the other kind.
        const Path target = Path::fromString(tree.path(QStringLiteral("dst")), sourceIsDir);
        QVERIFY(FileSystem::forceMoveItem(Path::fromString(tree.path(QStringLiteral("src")), sourceIsDir), target));
        QCOMPARE(tree.read(sourceIsDir ? QStringLiteral("dst/new") : QStringLiteral("dst")), QByteArray("new"));
        QVERIFY(!tree.exists(QStringLiteral("dst/old")));
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("dst")});
    }

    // A replacement swaps the two items in one step where the file system
    // can, so that the target's name never stands empty; elsewhere the old
    // item is set aside first. Both items are in the journal while the old
    // one is aside, under a name of the run, and nothing is left afterwards.
    void replacementKeepsTheNameTaken_data()
    {
        // swap picks the way the replacement goes: both items exchanged in one step, or the old
        // one moved aside first.
        QTest::addColumn<bool>("swap");
        QTest::addColumn<bool>("sourceIsDir");
        QTest::addColumn<bool>("targetIsDir");
        for (bool swap : {true, false}) {
            const char* way = swap ? "swapped" : "set aside";
            QTest::addRow("%s: folder over folder", way) << swap << true << true;
            QTest::addRow("%s: file over folder", way) << swap << false << true;
            QTest::addRow("%s: folder over file", way) << swap << true << false;
        }
    }

    // A hook looks at the scene at each step of the replacement and writes down what it sees; the
    // list is compared as a whole at the end.
    void replacementKeepsTheNameTaken()
    {
        QFETCH(bool, swap);
        QFETCH(bool, sourceIsDir);
        QFETCH(bool, targetIsDir);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return dirPath(instance); });
        const QString journal = instance + QLatin1Char('/') + LeftoverJournal::dirName();
        QVERIFY(sourceIsDir ? tree.makeFile(QStringLiteral("t/.new/n"), "new") : tree.makeFile(QStringLiteral("t/.new"), "new"));
        QVERIFY(targetIsDir ? tree.makeFile(QStringLiteral("t/dst/2026/old"), "old") : tree.makeFile(QStringLiteral("t/dst"), "old"));
        const QString target = tree.path(QStringLiteral("t/dst"));
        // Identities are taken beforehand, so each item can be recognised later under whatever
        // name it then has.
        const FileSystem::Identity newItem = FileSystem::identity(tree.path(QStringLiteral("t/.new")));
        const FileSystem::Identity oldItem = FileSystem::identity(target);
        QStringList seen;
        // The hooks are static, so they are set back to swapping with no callback, and the journal
        // loses its provider before the tree goes.
        const auto restore = qScopeGuard([] {
            FileSystem::setReplaceHooks(true, {});
            LeftoverJournal::setDirProvider(nullptr);
        });
        // Called at each step with the path at which the old item stands at that moment.
        FileSystem::setReplaceHooks(swap, [&](FileSystem::ReplaceStep step, const Path& old) {
            const FileSystem::Identity atName = FileSystem::identity(target);
            // "new" is the item moved in, "none" means that the name is empty, and "?" is anything
            // else, the old item included.
            QString what = atName == newItem ? QStringLiteral("new") : atName.isNull() ? QStringLiteral("none") : QStringLiteral("?");
            what += FileSystem::identity(old.toString()) == oldItem ? QStringLiteral(", old aside") : QStringLiteral(", old lost");
            what += QStringLiteral(", %1 record").arg(TempTree::entryNames(journal).size());
            if (step == FileSystem::ReplaceStep::Deleting) {
                what.prepend(QStringLiteral("deleting: "));
                // The old item's name is looked at only at this step. One of another form is added
                // to the text, which makes the comparison fail and shows the name in its message.
                if (!old.name().contains(QRegularExpression(QStringLiteral("^\\.ombrix-replaced-[a-z0-9]{8}-\\d{6}$"))))
                    what += QStringLiteral(", aside as ") + old.name();
            }
            seen << what;
        });

        QVERIFY(FileSystem::forceMoveItem(Path::fromString(tree.path(QStringLiteral("t/.new")), sourceIsDir),
                                          Path::fromString(target, sourceIsDir)));

        // After a swap the name already holds the new item. When the old one is set aside first,
        // there is a moment at which the name is empty.
        const QString between = swap ? QStringLiteral("new, old aside, 1 record") : QStringLiteral("none, old aside, 1 record");
        // Exactly two looks: one between the renames and one just before the old item is deleted.
        // The journal has its record at both.
        QCOMPARE(seen, (QStringList{between, QStringLiteral("deleting: new, old aside, 1 record")}));
        // The item itself was moved: it has the same identity as before and is not a copy.
        QCOMPARE(FileSystem::identity(target), newItem);
        QCOMPARE(tree.read(sourceIsDir ? QStringLiteral("t/dst/n") : QStringLiteral("t/dst")), QByteArray("new"));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("dst")});
        QCOMPARE(TempTree::entryNames(journal), QStringList());
    }

    // A replacement on an answer removes only what the answer covered: the
    // old item is looked at once it is set aside, where no path leads to it
    // any more, and whatever changed it since, before or after it went
    // aside, gives it its name back and the source its own. For a folder,
    // anything below it counts, down to a change time that alone tells of
    // an edit (its size and times put back).
    void replacementRemovesOnlyWhatWasCovered_data()
    {
        // setAside tells when the change is made: from within the hook once the old item has left
        // its name, or before the replacement starts.
        QTest::addColumn<bool>("swap");
        QTest::addColumn<bool>("targetIsDir");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("setAside");  // the change comes once the old item is aside, else before
        for (bool swap : {true, false}) {
            const char* way = swap ? "swapped" : "set aside";
            QTest::addRow("%s: folder unchanged", way) << swap << true << "unchanged" << false;
            QTest::addRow("%s: file unchanged", way) << swap << false << "unchanged" << false;
            for (bool aside : {false, true}) {
                const char* when = aside ? "once aside" : "before";
                // One change adds a file, and the other keeps names, sizes and times as they were
                // and leaves the change time as the one sign of the edit.
                for (const char* change : {"a file saved two levels down", "a file two levels down edited, size and times put back"})
                    QTest::addRow("%s: folder, %s %s", way, change, when) << swap << true << QString::fromLatin1(change) << aside;
                QTest::addRow("%s: file appended to %s", way, when) << swap << false << "appended to" << aside;
            }
            // Set aside, the file has a new change time of its own.
            QTest::addRow("%s: file edited, size and times put back, before", way)
                << swap << false << "edited, size and times put back" << false;
        }
    }

    // Stamps the target, changes it before or during the replacement, and expects either a
    // finished replacement or both items back under their names.
    void replacementRemovesOnlyWhatWasCovered()
    {
        QFETCH(bool, swap);
        QFETCH(bool, targetIsDir);
        QFETCH(QString, change);
        QFETCH(bool, setAside);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        LeftoverJournal::setDirProvider([instance] { return dirPath(instance); });
        const QString journal = instance + QLatin1Char('/') + LeftoverJournal::dirName();
        QVERIFY(tree.makeFile(QStringLiteral("t/.new/n"), "new"));
        const QString target = tree.path(QStringLiteral("t/dst"));
        QVERIFY(targetIsDir ? tree.makeFile(QStringLiteral("t/dst/2026/ch1.txt"), "chapter one\n")
                            : tree.makeFile(QStringLiteral("t/dst"), "old\n"));
        // The wait keeps the edit from falling into the same clock tick as the file's last change,
        // in which case its change time could look untouched.
        QVERIFY(waitPastChangeTime(targetIsDir ? target + QStringLiteral("/2026/ch1.txt") : target,
                                   tree.path(QStringLiteral("scratch"))));
        // This is what the answer covered: the item's own stamp and that of the tree below it. It
        // must be taken before any change.
        const FileSystem::Covered covered{FileSystem::stamp(target), FileSystem::treeStamp(target)};
        const auto restore = qScopeGuard([] {
            FileSystem::setReplaceHooks(true, {});
            LeftoverJournal::setDirProvider(nullptr);
        });
        // Tells whether the change was really made. It works on the path it is given, since the
        // old item may already be aside.
        const auto makeChange = [&change, targetIsDir](const QString& item) {
            const QString file = targetIsDir ? item + QStringLiteral("/2026/ch1.txt") : item;
            if (change == QLatin1String("a file saved two levels down"))
                return writeTo(item + QStringLiteral("/2026/thesis.txt"), "thesis\n");
            if (change == QLatin1String("appended to"))
                return writeTo(file, "day two\n", true);
            // The new text is as long as the old one, 12 bytes for the chapter and 4 for the
            // single file, so the size gives nothing away.
            if (change.contains(QLatin1String("size and times put back")))
                return OB::Test::rewriteKeepingTimes(file, targetIsDir ? "CHAPTER ONE\n" : "OLD\n");
            // The row without a change counts as done; a word that none of the branches knows
            // gives false and fails the test.
            return change == QLatin1String("unchanged");
        };
        bool changed = false;
        if (!setAside)
            changed = makeChange(target);
        FileSystem::setReplaceHooks(swap, [&](FileSystem::ReplaceStep step, const Path& old) {
            // Acts only between the renames, so the change happens once, before the old item is
            // looked at and long before it would be deleted.
            if (setAside && step == FileSystem::ReplaceStep::BetweenRenames)
                changed = makeChange(Path::fromString(old.toString(), false).toString());
        });
        // Taken after a change made before the replacement, so it includes that change. For a
        // change made later it is still the state before it.
        const QByteArray changedTree = targetIsDir ? TempTree::treeHash(target) : QByteArray();

        const FileSystem::Replacement replaced =
            FileSystem::moveReplacing(dirPath(tree.path(QStringLiteral("t/.new"))), dirPath(target), covered);

        // Without this, a change that failed to happen would pass for one that was not noticed.
        QVERIFY(changed);
        // Whatever the outcome, the journal has no record left of the two items.
        QCOMPARE(TempTree::entryNames(journal), QStringList());
        if (change == QLatin1String("unchanged")) {
            // The covered state still holds, so the new folder stands under the name and the old
            // item is gone.
            QVERIFY(replaced.outcome == FileSystem::Replacement::Outcome::Done);
            QCOMPARE(tree.read(QStringLiteral("t/dst/n")), QByteArray("new"));
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), QStringList{QStringLiteral("dst")});
            return;
        }
        QVERIFY(replaced.outcome == FileSystem::Replacement::Outcome::Changed);
        // Under its name again, it is kept nowhere else.
        QCOMPARE(replaced.aside, Path());
        // The source has its own name back, too, and nothing else is left in the folder.
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("t"))), (QStringList{".new", "dst"}));
        QCOMPARE(tree.read(QStringLiteral("t/.new/n")), QByteArray("new"));
        // The hash can be compared only if the change came first. One made while the item was
        // aside is not in it, so the listing below is the check for that case.
        if (targetIsDir && !setAside)
            QCOMPARE(TempTree::treeHash(target), changedTree);
        if (targetIsDir)
            QCOMPARE(TempTree::entryNames(target), QStringList{QStringLiteral("2026")});
        else if (change == QLatin1String("appended to"))
            QCOMPARE(tree.read(QStringLiteral("t/dst")), QByteArray("old\nday two\n"));
        else
            QCOMPARE(tree.read(QStringLiteral("t/dst")), QByteArray("OLD\n"));
    }

    // Covers two failures: a source that is not there, and a target the caller did not allow to be
    // replaced. The target must come through both unharmed.
    void forceMoveKeepsTargetWhenMoveFails()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("dst/old"), "old"));
        QVERIFY(tree.makeFile(QStringLiteral("src"), "s"));
        const QByteArray before = TempTree::treeHash(tree.root());
        // The source is gone: the move fails, and the target must survive it.
        QVERIFY(!FileSystem::forceMoveItem(filePath(tree.path(QStringLiteral("missing"))),
                                           dirPath(tree.path(QStringLiteral("dst")))));
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        // Not chosen for overwriting: left alone.
        QVERIFY(!FileSystem::forceMoveItem(filePath(tree.path(QStringLiteral("src"))),
                                           dirPath(tree.path(QStringLiteral("dst"))), false));
        QCOMPARE(TempTree::treeHash(tree.root()), before);
    }

    // A rename does not work between two file systems, and the move does not fall back on copying.
    // It fails, and both sides keep their hashes.
    void forceMoveAcrossVolumesKeepsTarget()
    {
        SmallVolume volume(MiB);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/new"), "new"));
        QVERIFY(QDir().mkpath(volume.path(QStringLiteral("dst"))));
        QFile old(volume.path(QStringLiteral("dst/old")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        const QByteArray sourceBefore = TempTree::treeHash(tree.root());
        const QByteArray targetBefore = TempTree::treeHash(volume.root());
        QVERIFY(!FileSystem::forceMoveItem(dirPath(tree.path(QStringLiteral("src"))), dirPath(volume.path(QStringLiteral("dst")))));
        QCOMPARE(TempTree::treeHash(tree.root()), sourceBefore);
        QCOMPARE(TempTree::treeHash(volume.root()), targetBefore);
    }

    // --- the trash -------------------------------------------------------------

    // An item of another volume, shown in a folder of that same volume by a
    // bind mount, goes to the trash at the top of the bind mount: a rename
    // never crosses from one mount to another, even on one volume.
    void trashOfABindMountIsItsOwn()
    {
        // The volume holds the folder "source" and shows it a second time at "shown/here". The
        // file is then trashed by its path in the second place.
        SmallVolume volume(MiB);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(QDir().mkpath(volume.path(QStringLiteral("source"))));
        QVERIFY(QDir().mkpath(volume.path(QStringLiteral("shown/here"))));
        QFile file(volume.path(QStringLiteral("source/f")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("f") == 1);
        file.close();
        // Declared after the volume, so it is unmounted first when the test ends.
        BindMount mount(volume.path(QStringLiteral("source")), volume.path(QStringLiteral("shown/here")));
        if (!mount.isMounted())
            OB_SKIP_WITHOUT_MOUNT(mount.reason());

        QString why;
        QVERIFY2(FileSystem::moveToTrash(filePath(mount.path(QStringLiteral("f"))), &why), qPrintable(why));
        // The folder's name carries the user's id, as the freedesktop.org trash layout has it for
        // the top of a mounted volume.
        const QString trash = mount.path(QStringLiteral(".Trash-%1").arg(::getuid()));
        QCOMPARE(TempTree::entryNames(trash + QStringLiteral("/files")), QStringList{QStringLiteral("f")});
        // The path in the record is relative to the top of the mount, so it is just "f". The line
        // break in front makes sure that the key starts its line.
        QVERIFY(readRaw(QFile::encodeName(trash + QStringLiteral("/info/f.trashinfo"))).contains("\nPath=f\n"));
        // The volume's own top got no trash folder: it still has the two folders made above and
        // nothing more.
        QCOMPARE(TempTree::entryNames(volume.root()), (QStringList{QStringLiteral("shown"), QStringLiteral("source")}));
    }

    // --- deleting --------------------------------------------------------------

    void gentleRemoval()
    {
        // The gentle calls remove one item and nothing below it. They count an item that is
        // already gone as success but do not remove a folder with content.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f")));
        QVERIFY(tree.makeDir(QStringLiteral("empty")));
        QVERIFY(tree.makeFile(QStringLiteral("full/x")));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("full")));
        QVERIFY(FileSystem::removeFile(filePath(tree.path(QStringLiteral("f")))));
        QVERIFY(FileSystem::removeFile(filePath(tree.path(QStringLiteral("f")))));   // already gone
        QVERIFY(FileSystem::removeDir(dirPath(tree.path(QStringLiteral("empty")))));
        QVERIFY(FileSystem::removeDir(dirPath(tree.path(QStringLiteral("empty")))));
        QVERIFY(!FileSystem::removeDir(dirPath(tree.path(QStringLiteral("full")))));
        // The path has the form of a folder, yet the call takes away the link itself. "full" and
        // the file in it stay.
        QVERIFY(FileSystem::removeFile(dirPath(tree.path(QStringLiteral("link")))));
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("full")});
        QVERIFY(tree.exists(QStringLiteral("full/x")));
    }

    // The two links differ in a slash at the end of their text, and each is deleted by a different
    // call. Neither call may go through its link to the content.
    void forceDeleteOfLinkToFolderRemovesOnlyTheLink()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("folder/keep"), "k"));
        QVERIFY(tree.makeSymlink(QStringLiteral("link1"), QStringLiteral("folder")));
        QVERIFY(tree.makeSymlink(QStringLiteral("link2"), QStringLiteral("folder/")));
        QVERIFY(FileSystem::forceDeletePath(tree.path(QStringLiteral("link1"))));
        QVERIFY(FileSystem::forceDeleteDir(tree.path(QStringLiteral("link2"))));
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{QStringLiteral("folder")});
        QCOMPARE(tree.read(QStringLiteral("folder/keep")), QByteArray("k"));
    }

    // Takes away a tree with links and nested folders, and then single items of other kinds, among
    // them a dangling link and a name that is not there.
    void forceDeleteRemovesWholeTrees()
    {
        TempTree tree;
        tree.makeMixedTree();
        QVERIFY(tree.makeFile(QStringLiteral("folder/deep/er/file")));
        // A folder of mode 0 cannot be listed by its owner, root aside, so the deletion has to
        // cope with it before the tree can go.
        QVERIFY(tree.makeDir(QStringLiteral("folder/locked"), 0));
        QVERIFY(FileSystem::forceDeletePath(tree.path(QStringLiteral("folder"))));
        QVERIFY(FileSystem::forceDeletePath(tree.path(QStringLiteral("file.txt"))));
        QVERIFY(FileSystem::forceDeletePath(tree.path(QStringLiteral("dangling"))));
        // Nothing there counts as success for this call.
        QVERIFY(FileSystem::forceDeletePath(tree.path(QStringLiteral("missing"))));
        QVERIFY(!tree.exists(QStringLiteral("folder")));
        QVERIFY(!tree.exists(QStringLiteral("file.txt")));
        QVERIFY(!tree.exists(QStringLiteral("dangling")));
        // The first call removes the link. The second finds nothing and tells failure, unlike
        // forceDeletePath() and removeFile(), which count a missing item as done.
        QVERIFY(FileSystem::forceDeleteFile(tree.path(QStringLiteral("loop"))));
        QVERIFY(!FileSystem::forceDeleteFile(tree.path(QStringLiteral("loop"))));
    }

    // Another volume mounted on a folder, or inside it, is told apart from
    // the folder's own content, and no removal or replacement reaches into it.
    void mountedVolumesStayWhole_data()
    {
        QTest::addColumn<bool>("tmpfs");  // else a bind mount of a folder of the tree
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("left");  // the entries of "w" afterwards

        // Both entries of "w" as they were made: the file and the mount point.
        const QStringList untouched{QStringLiteral("keep"), QStringLiteral("m")};
        QTest::newRow("delete the mount point") << false << "delete w/m" << untouched;
        // Deleting takes what it can, so the file beside the mount point goes and only the folder
        // that carries the volume stays.
        QTest::newRow("delete a folder holding a tmpfs") << true << "delete w" << QStringList{QStringLiteral("m")};
        QTest::newRow("replace the mount point") << false << "replace w/m" << untouched;
        // A replacement does all or nothing: it is turned down before anything in the folder is
        // touched.
        QTest::newRow("replace a folder holding a tmpfs") << true << "replace w" << untouched;
    }

    // Mounts a volume on "w/m", checks how mount points are recognised by different paths, and
    // then runs the row's operation against it.
    void mountedVolumesStayWhole()
    {
        QFETCH(bool, tmpfs);
        QFETCH(QString, operation);
        QFETCH(QStringList, left);

        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("w/keep"), "k"));
        QVERIFY(tree.makeDir(QStringLiteral("w/m")));
        QVERIFY(tree.makeFile(QStringLiteral("v/sub/a"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("new/n"), "n"));
        // Three links for the path checks: one to the folder, one to the mount point, and one that
        // leads back to the top of the tree.
        QVERIFY(tree.makeSymlink(QStringLiteral("lw"), QStringLiteral("w")));
        QVERIFY(tree.makeSymlink(QStringLiteral("lm"), QStringLiteral("w/m")));
        QVERIFY(tree.makeSymlink(QStringLiteral("up"), QStringLiteral(".")));
        // Declared after the tree and before the bind mount, so at the end the bind mount goes
        // first, then the volume, then the tree.
        std::unique_ptr<SmallVolume> volume;
        QString content = tree.path(QStringLiteral("v"));
        if (tmpfs) {
            volume = std::make_unique<SmallVolume>();
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            content = volume->root();
            QFile file(volume->path(QStringLiteral("a")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a") == 1);
        }
        BindMount mount(content, tree.path(QStringLiteral("w/m")));
        if (!mount.isMounted())
            OB_SKIP_WITHOUT_MOUNT(mount.reason());
        // Taken through the original place of the content and not through the mount, so it shows a
        // loss even if the mount itself should be gone.
        const QByteArray volumeBefore = TempTree::treeHash(content);

        // The resolved path is what the queries below are expected to give, even when they are
        // asked by way of a link.
        const QString mountPoint = QFileInfo(tree.path(QStringLiteral("w/m"))).canonicalFilePath();
        QVERIFY(FileSystem::isMountPoint(tree.path(QStringLiteral("w/m"))));
        // A slash at the end makes no difference.
        QVERIFY(FileSystem::isMountPoint(tree.path(QStringLiteral("w/m/"))));
        QVERIFY(!FileSystem::isMountPoint(tree.path(QStringLiteral("w"))));
        // A link to a mount point is not one itself, so deleting the link stays possible.
        QVERIFY(!FileSystem::isMountPoint(tree.path(QStringLiteral("lm"))));
        QVERIFY(!FileSystem::isMountPoint(tree.path(QStringLiteral("w/keep"))));
        QVERIFY(!FileSystem::isMountPoint(tree.path(QStringLiteral("new"))));
        QCOMPARE(FileSystem::mountPointsWithin(tree.path(QStringLiteral("w"))), QStringList{mountPoint});
        // A link on the way is resolved, so "up/w" gives the same answer as "w". A link as the
        // last part, "lw" two lines below, is not followed and holds nothing.
        QCOMPARE(FileSystem::mountPointsWithin(tree.path(QStringLiteral("up/w"))), QStringList{mountPoint});
        // The item itself is included when a volume is mounted right on it.
        QCOMPARE(FileSystem::mountPointsWithin(tree.path(QStringLiteral("w/m"))), QStringList{mountPoint});
        QCOMPARE(FileSystem::mountPointsWithin(tree.path(QStringLiteral("lw"))), QStringList());
        QCOMPARE(FileSystem::mountPointsWithin(tree.path(QStringLiteral("new"))), QStringList());
        QCOMPARE(FileSystem::mountedVolumeReason(tree.path(QStringLiteral("w/m"))),
                 QStringLiteral("Another volume is mounted on it."));
        QCOMPARE(FileSystem::mountedVolumeReason(tree.path(QStringLiteral("w"))),
                 QStringLiteral("Another volume is mounted inside it, on \"%1\".").arg(mountPoint));
        // With false as the second argument a volume further down is no longer a reason, and the
        // answer is empty.
        QCOMPARE(FileSystem::mountedVolumeReason(tree.path(QStringLiteral("w")), false), QString());

        // Takes what follows the first blank: "delete w/m" gives "w/m".
        const QString target = tree.path(operation.section(QLatin1Char(' '), 1));
        if (operation.startsWith(QLatin1String("delete")))
            QVERIFY(!FileSystem::forceDeletePath(target));
        else
            QVERIFY(!FileSystem::forceMoveItem(dirPath(tree.path(QStringLiteral("new"))), dirPath(target), true));

        // The volume's content must be the same whichever way the operation ended, and the volume
        // must still be mounted.
        QCOMPARE(TempTree::treeHash(content), volumeBefore);
        QVERIFY(FileSystem::isMountPoint(tree.path(QStringLiteral("w/m"))));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("w"))), left);
        QCOMPARE(tree.read(QStringLiteral("new/n")), QByteArray("n"));
    }

    // Removing in a folder that may not be searched cannot be told to have
    // worked: the item may well be there still.
    void removalWhereNothingCanBeSeenIsNoSuccess()
    {
        // The tree is made by the test's own user, and the removals are then tried by the
        // unprivileged one, which has only the rights of others on the folder.
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("hidden/file"), "x"));
        QVERIFY(tree.makeDir(QStringLiteral("hidden/dir")));
        // The last digit, 6, lets others read and write the folder but not search it: they can
        // list its names and cannot reach the items.
        QVERIFY(tree.setMode(QStringLiteral("hidden"), 0766));
        const QByteArray before = TempTree::treeHash(tree.root());
        // 0 is the piece's word for the expected answers; any removal that claimed success would
        // give 1.
        QCOMPARE(OB::Test::runUnprivileged("removeInUnsearchableFolder",
                                           {tree.path(QStringLiteral("hidden/file")), tree.path(QStringLiteral("hidden/dir"))}),
                 0);
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        // The owner may search the folder and gets a definite answer for each path. One that leads
        // through a file is Absent, not Unknown, since nothing can be there.
        QCOMPARE(FileSystem::presence(tree.path(QStringLiteral("hidden/file"))), FileSystem::Presence::Present);
        QCOMPARE(FileSystem::presence(tree.path(QStringLiteral("hidden/none"))), FileSystem::Presence::Absent);
        QCOMPARE(FileSystem::presence(tree.path(QStringLiteral("hidden/file/below"))), FileSystem::Presence::Absent);
    }

    // A name that is not UTF-8 ("x" and the byte 0xff) beside the name the
    // toolkit would read it as ("x" and a replacement character): each
    // operation on the item listed acts on that one and never on the other.
    void namesThatAreNotUtf8StayApart_data()
    {
        // raw picks which of the two names the operation is given; the other one is the bystander
        // that must not change.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("raw");
        for (const char* operation : {"remove", "force delete", "copy", "rename", "move", "replace"}) {
            QTest::addRow("%s the raw name", operation) << QString::fromLatin1(operation) << true;
            QTest::addRow("%s the lookalike", operation) << QString::fromLatin1(operation) << false;
        }
    }

    // Finds the item in a listing, as a caller would, runs the operation on the path found there,
    // and then reads both names by their bytes.
    void namesThatAreNotUtf8StayApart()
    {
        QFETCH(QString, operation);
        QFETCH(bool, raw);
        TempTree tree;
        const QByteArray rawName("x\xff");
        // These three bytes are U+FFFD, the replacement character, in UTF-8. Decoding the raw name
        // the plain way would give the same text as this one.
        const QByteArray lookalike("x\xef\xbf\xbd");
        QVERIFY(tree.makeFileRaw(rawName, "raw"));
        QVERIFY(tree.makeFileRaw(lookalike, "lookalike"));
        QVERIFY(tree.makeDir(QStringLiteral("sub")));
        const QByteArray own = raw ? rawName : lookalike;
        const QByteArray other = raw ? lookalike : rawName;
        const QByteArray ownContent = raw ? "raw" : "lookalike";
        const QByteArray otherContent = raw ? "lookalike" : "raw";

        const OB::PathInfos listing = FileSystem::getChildPathInfos(dirPath(tree.root()));
        // The two files and the folder "sub": neither of the two names was dropped or folded into
        // the other.
        QCOMPARE(listing.size(), 3);
        Path item;
        for (const PathInfo& info : listing) {
            // Encoding the listed name must give back the bytes on the disk, or the item would not
            // be found here.
            if (OB::FileNameCodec::encode(info.path.name()) == own)
                item = info.path;
        }
        QVERIFY(!item.isNull());
        QCOMPARE(item.isFile(), true);
        QVERIFY(FileSystem::exists(item.toString()));
        // The contents are 3 and 9 bytes long, so the size alone tells which of the two files the
        // path reaches.
        QCOMPARE(FileSystem::fileSize(item.toString()), qint64(ownContent.size()));

        const Path sub = dirPath(tree.path(QStringLiteral("sub")));
        // Stays null for the operations that leave the content nowhere: both removals and the
        // replacement.
        QByteArray result;   // where the item's content went
        if (operation == QLatin1String("remove")) {
            QVERIFY(FileSystem::removeFile(item));
        } else if (operation == QLatin1String("force delete")) {
            QVERIFY(FileSystem::forceDeletePath(item.toString()));
        } else if (operation == QLatin1String("copy")) {
            QCOMPARE(FileSystem::copyFile(item, sub.childFile(item.name()), false, keepGoing), ErrorCode::Success);
            result = tree.rawPath("sub/" + own);
        } else if (operation == QLatin1String("rename")) {
            QVERIFY(FileSystem::moveItem(item, item.renamed(QStringLiteral("renamed"))));
            result = tree.rawPath("renamed");
        } else if (operation == QLatin1String("move")) {
            QVERIFY(FileSystem::moveItem(item, sub.childFile(item.name())));
            result = tree.rawPath("sub/" + own);
        } else {
            QVERIFY(tree.makeFile(QStringLiteral("new"), "new"));
            // The raw or lookalike name is the target this time, and the new content must arrive
            // under those very bytes.
            QVERIFY(FileSystem::forceMoveItem(filePath(tree.path(QStringLiteral("new"))), item, true));
            QCOMPARE(readRaw(tree.rawPath(own)), QByteArray("new"));
        }
        if (!result.isNull())
            QCOMPARE(readRaw(result), ownContent);
        // After a copy the source still has its content. After the replacement the name holds new
        // content, which was checked above. In the other cases the name must be free.
        const bool ownStays = operation == QLatin1String("copy");
        if (ownStays)
            QCOMPARE(readRaw(tree.rawPath(own)), ownContent);
        else if (operation != QLatin1String("replace"))
            QVERIFY(readRaw(tree.rawPath(own)).isNull());
        QCOMPARE(readRaw(tree.rawPath(other)), otherContent);
    }

    // Every name goes, whatever its bytes.
    void forceDeleteRemovesNamesThatAreNotUtf8()
    {
        TempTree tree;
        QVERIFY(tree.makeFileRaw("d/x\xff", "raw"));
        QVERIFY(tree.makeFileRaw("d/x\xef\xbf\xbd", "lookalike"));
        // Here the folder's name is not UTF-8 either, so going down into it has to work with the
        // bytes as well.
        QVERIFY(tree.makeFileRaw("d/sub\xfe/y\xff", "deeper"));
        QVERIFY(FileSystem::forceDeleteDir(tree.path(QStringLiteral("d"))));
        QVERIFY(!tree.exists(QStringLiteral("d")));
    }

    // --- folders, unique names, times ----------------------------------------------

    void makingFolders()
    {
        // Making a folder that is already there succeeds, also through a link to one. A file under
        // the name, or on the way to it, makes the call fail, and none of the four calls changes
        // the tree.
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("real")));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("real")));
        QVERIFY(tree.makeFile(QStringLiteral("file")));
        const QByteArray before = TempTree::treeHash(tree.root());
        QVERIFY(FileSystem::makeDir(tree.path(QStringLiteral("real"))));
        QVERIFY(FileSystem::makeDir(tree.path(QStringLiteral("link"))));
        QVERIFY(!FileSystem::makeDir(tree.path(QStringLiteral("file"))));
        QVERIFY(!FileSystem::makeDir(tree.path(QStringLiteral("file/sub"))));
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        // Missing folders on the way are made in the same call.
        QVERIFY(FileSystem::makeDir(tree.path(QStringLiteral("a/b/c"))));
        QVERIFY(FileSystem::isDir(tree.path(QStringLiteral("a/b/c"))));
    }

    void uniqueNames_data()
    {
        // shape is the regular expression that a name made from the pattern must match as a whole.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shape");
        // A pattern without a {} gets the number at its end.
        QTest::newRow("number appended") << "x" << "^x(\\d{6})$";
        QTest::newRow("number inside") << "archiver-paths-{}" << "^archiver-paths-(\\d{6})$";
        // \1 refers back to the first number, so the two places must have the same digits.
        QTest::newRow("same number twice") << "{}-a-{}.tmp" << "^(\\d{6})-a-\\1\\.tmp$";
    }

    // Asks for ten names in the same folder. Each must have the right shape, be new, and exist on
    // the disk when the call returns.
    void uniqueNames()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, shape);
        TempTree tree;
        const QRegularExpression re(shape);
        QSet<QString> seen;
        for (int i = 0; i < 10; ++i) {
            const QString name = FileSystem::generateUniqueName(dirPath(tree.root()), pattern);
            QVERIFY2(re.match(name).hasMatch(), qPrintable(name));
            QVERIFY(!seen.contains(name));
            seen.insert(name);
            // The name is taken by an empty file.
            QVERIFY(tree.exists(name));
            // An absent file could read as empty as well, which is why the line before asks
            // whether the name exists.
            QCOMPARE(tree.read(name), QByteArray());
        }
    }

    // Every thread draws the same numbers, and all wait with the same free
    // name until each has found it: only an exclusive taking of the name
    // keeps them from sharing it.
    void uniqueNamesFromManyThreads()
    {
        // 8 threads make 10 names and 10 folders each, hence the 80 expected in both lists.
        constexpr int threadCount = 8;
        TempTree tree;
        // Opens once, when the eighth thread arrives.
        std::latch allFound(threadCount);
        FileSystem::setUniqueNameHooks(
            [] {
                // The counter belongs to the thread, so each of the eight starts at 0 and offers
                // the same names as the others.
                thread_local quint32 next = 0;
                return next++;
            },
            [&allFound](const Path& candidate) {
                // Each thread waits a single time. The latch counts down to zero once and does not
                // start again, so a further arrival is not allowed.
                thread_local bool waited = false;
                // The folders' names start with "d-" and pass straight through, so the latch gets
                // its eight arrivals from the file names alone.
                if (candidate.name().startsWith(QLatin1String("f-")) && !waited) {
                    waited = true;
                    allFound.arrive_and_wait();
                }
            });
        const auto restore = qScopeGuard([] { FileSystem::setUniqueNameHooks({}, {}); });
        QMutex mutex;
        QStringList names;
        QStringList dirs;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 10; ++i) {
                    const QString name = FileSystem::generateUniqueName(dirPath(tree.root()), QStringLiteral("f-{}"));
                    // "parent" does not exist at first, so the threads also compete in making it.
                    const Path dir = FileSystem::makeUniqueDir(dirPath(tree.path(QStringLiteral("parent"))),
                                                               QStringLiteral("d-{}"));
                    // The two lists are shared between the threads. The lock is taken after the
                    // calls under test, so these still run side by side.
                    const QMutexLocker locker(&mutex);
                    names.append(name);
                    dirs.append(dir.toString());
                }
            });
        }
        // The threads use the latch, the mutex and the lists of this function, so they must be
        // finished before the lists are read and before any of it goes away.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 80);
        QCOMPARE(QSet<QString>(dirs.begin(), dirs.end()).size(), 80);
        // Each folder must be there and empty, so no thread was handed one in which another had
        // already put something.
        for (const QString& dir : std::as_const(dirs))
            QVERIFY2(FileSystem::isDir(dir) && FileSystem::isDirEmpty(dir), qPrintable(dir));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("parent"))).size(), 80);
    }

    // Another program takes the free name just before this one does: the
    // folder it made is not handed out as a new one.
    void uniqueFolderTakenMeanwhile()
    {
        // The hook plays the other program: it makes a folder under the name just found free,
        // before the call can take it.
        TempTree tree;
        const Path parent = dirPath(tree.root());
        // One counter serves both calls, so the numbers go on from the folder to the file name.
        quint32 next = 0;
        FileSystem::setUniqueNameHooks([&next] { return next++; }, [&](const Path& candidate) {
            // Number 0 is lost to the other program, so the folder gets 1. The file name starts at
            // 2, loses that one as well and gets 3.
            if (candidate.name() == QLatin1String("d-000000") || candidate.name() == QLatin1String("f-000002"))
                QVERIFY(::mkdir(QFile::encodeName(candidate.toString()).constData(), 0755) == 0);
        });
        const auto restore = qScopeGuard([] { FileSystem::setUniqueNameHooks({}, {}); });
        QVERIFY(tree.makeFile(QStringLiteral("other/keep"), "k"));
        const Path dir = FileSystem::makeUniqueDir(parent, QStringLiteral("d-{}"));
        QCOMPARE(dir.name(), QStringLiteral("d-000001"));
        const QString name = FileSystem::generateUniqueName(parent, QStringLiteral("f-{}"));
        QCOMPARE(name, QStringLiteral("f-000003"));
        // The folders of the other program are still there, and nothing was put into the first.
        QVERIFY(TempTree::entryNames(tree.path(QStringLiteral("d-000000"))).isEmpty());
        QVERIFY(FileSystem::isDir(tree.path(QStringLiteral("f-000002"))));
    }

    // The link is replaced by renaming a new one over it; a temporary name
    // that another program takes first is left to it.
    void replaceLinkWhenTemporaryNameIsTaken()
    {
        // The first temporary name for the link is ".link-000000". The hook puts a file there, so
        // the call has to go on to the next number.
        TempTree tree;
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("old")));
        quint32 next = 0;
        FileSystem::setUniqueNameHooks([&next] { return next++; }, [&](const Path& candidate) {
            if (candidate.name() == QLatin1String(".link-000000"))
                QVERIFY(tree.makeFile(candidate.name(), "theirs"));
        });
        const auto restore = qScopeGuard([] { FileSystem::setUniqueNameHooks({}, {}); });
        const Path link = Path::fromString(tree.path(QStringLiteral("link")), false);
        QVERIFY(FileSystem::replaceSymLink(link, QStringLiteral("new target")));
        // The link has the new text, although the first temporary name could not be used.
        QCOMPARE(FileSystem::linkTarget(FileSystem::getPathInfo(link)), QStringLiteral("new target"));
        QCOMPARE(tree.read(QStringLiteral(".link-000000")), QByteArray("theirs"));
        // The second temporary name does not show up: renaming it over the old link used it up.
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral(".link-000000"), QStringLiteral("link")}));
    }

    // First a folder whose parents are missing, which are made with it, and then a parent in which
    // the user may not write.
    void uniqueFolderMakesParent()
    {
        TempTree tree;
        const Path dir = FileSystem::makeUniqueDir(dirPath(tree.path(QStringLiteral("a/b"))), QStringLiteral(".ombrix-temp-{}"));
        QVERIFY(dir.isDir());
        QCOMPARE(dir.parent(), dirPath(tree.path(QStringLiteral("a/b"))));
        QVERIFY(QRegularExpression(QStringLiteral("^\\.ombrix-temp-\\d{6}$")).match(dir.name()).hasMatch());
        QVERIFY(FileSystem::isDir(dir.toString()));

        QVERIFY(tree.makeDir(QStringLiteral("locked"), 0555));
        const Path locked = dirPath(tree.path(QStringLiteral("locked")));
        // 1 stands for a null path: the failure is told to the caller, and no half-made folder is
        // left.
        QCOMPARE(OB::Test::runUnprivileged("makeUniqueDirFails", {locked.toString()}), 1);
        QVERIFY(TempTree::entryNames(locked.toString()).isEmpty());
    }

    // Setting and reading treat links differently. The time is set through the link on the file
    // behind it, while timestamp() gives the link's own time.
    void settingTimes()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("f")));
        QVERIFY(tree.makeSymlink(QStringLiteral("l"), QStringLiteral("f")));
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1300000000);
        // Gives the link itself a time of its own, so that a change to the link can be told from a
        // change to the file.
        QVERIFY(tree.setTime(QStringLiteral("l"), 1000));
        QVERIFY(FileSystem::setLastModified(filePath(tree.path(QStringLiteral("l"))), when));
        QCOMPARE(FileSystem::timestamp(tree.path(QStringLiteral("f"))), 1300000000);
        QCOMPARE(FileSystem::timestamp(tree.path(QStringLiteral("l"))), 1000);   // links are followed
        QVERIFY(!FileSystem::setLastModified(filePath(tree.path(QStringLiteral("missing"))), when));
    }

    // The working folder belongs to the whole process, so it must come back when the scope ends,
    // or later tests would run in a folder that no longer exists.
    void workingFolderForOneScope()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("work")));
        const QString before = QDir::currentPath();
        {
            OB::ScopedWorkDirOverride scope(tree.path(QStringLiteral("work")));
            QCOMPARE(QDir::currentPath(), tree.path(QStringLiteral("work")));
            // A folder that is missing leaves the working folder as it is. This object is
            // destroyed before the outer one, and the folder from before the scope must still be
            // restored.
            OB::ScopedWorkDirOverride missing(tree.path(QStringLiteral("missing")));
            QCOMPARE(QDir::currentPath(), tree.path(QStringLiteral("work")));
        }
        QCOMPARE(QDir::currentPath(), before);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output for
// it is included below, after the class is complete.
OB_TEST_MAIN(TestFileSystemOps)
#include "tst_filesystemops.moc"
