// The leftover journal's records reach the disk before the step they
// protect: the record's data and its name in the journal's folder, each
// written out, before the replacement's first rename, and the record that
// lets the old item go before its first part is removed. The system calls
// that write out, rename and remove are defined in this program, which notes
// what they did, in order, while a case runs; they go straight to the kernel.

#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"

#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> noting{false};
QMutex notesMutex;
QStringList notes;

QString pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// A path of a call relative to an open folder.
QString pathAt(int dirFd, const char* name)
{
    if (name[0] == '/' || dirFd == AT_FDCWD)
        return QFile::decodeName(name);
    return pathOfDescriptor(dirFd) + QLatin1Char('/') + QFile::decodeName(name);
}

void note(const QString& what)
{
    if (!noting)
        return;
    QMutexLocker locker(&notesMutex);
    notes.append(what);
}

}

extern "C" {

int fsync(int fd)
{
    const int result = int(::syscall(SYS_fsync, fd));
    if (result == 0)
        note(QStringLiteral("sync ") + pathOfDescriptor(fd));
    return result;
}

int fdatasync(int fd)
{
    const int result = int(::syscall(SYS_fdatasync, fd));
    if (result == 0)
        note(QStringLiteral("sync ") + pathOfDescriptor(fd));
    return result;
}

// Only what was done is noted: a rename refused because the name is taken
// changes nothing.
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    const QString what = QStringLiteral("rename %1 %2").arg(pathAt(fromDir, from), pathAt(toDir, to));
    const int result = int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
    if (result == 0)
        note(what);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return renameat2(fromDir, from, toDir, to, 0);
}

int rename(const char* from, const char* to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlinkat(int dirFd, const char* name, int flags)
{
    const QString what = QStringLiteral("remove ") + pathAt(dirFd, name);
    const int result = int(::syscall(SYS_unlinkat, dirFd, name, flags));
    if (result == 0)
        note(what);
    return result;
}

}

using OB::FileSystem;
using OB::LeftoverJournal;
using OB::Test::TempTree;
using OB::Test::dirPath;

class TestJournalSync : public QObject
{
    Q_OBJECT

private:
    // The calls noted while `run` runs.
    static QStringList noted(const std::function<void()>& run)
    {
        {
            QMutexLocker locker(&notesMutex);
            notes.clear();
        }
        noting = true;
        run();
        noting = false;
        QMutexLocker locker(&notesMutex);
        return notes;
    }

    // Where the first call that starts with `start` and holds `part` is; -1 when none.
    static qsizetype firstOf(const QStringList& calls, const QString& start, const QString& part)
    {
        for (qsizetype i = 0; i < calls.size(); ++i) {
            if (calls.at(i).startsWith(start) && calls.at(i).contains(part))
                return i;
        }
        return -1;
    }

private slots:
    // A replacement, swapped or set aside: its record and the journal's
    // folder are written out before the old item leaves its name; the record
    // that lets it go is renamed into place and the folder written out again
    // before anything of it is removed.
    void recordsReachTheDiskFirst_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::newRow("swapped") << true;
        QTest::newRow("set aside") << false;
    }

    void recordsReachTheDiskFirst()
    {
        QFETCH(bool, swap);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance")));
        const QString instance = tree.path(QStringLiteral("instance"));
        const QString journal = instance + QLatin1Char('/') + LeftoverJournal::dirName();
        LeftoverJournal::setDirProvider([instance] { return dirPath(instance); });
        FileSystem::setReplaceHooks(swap, {});
        const auto restore = qScopeGuard([] {
            FileSystem::setReplaceHooks(true, {});
            LeftoverJournal::setDirProvider(nullptr);
        });
        QVERIFY(tree.makeFile(QStringLiteral("t/.new/n"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("t/report/old"), "old"));
        const QString target = tree.path(QStringLiteral("t/report"));
        const FileSystem::Covered covered{FileSystem::stamp(target), FileSystem::treeStamp(target)};

        FileSystem::Replacement replaced;
        const QStringList calls = noted([&] {
            replaced = FileSystem::moveReplacing(dirPath(tree.path(QStringLiteral("t/.new"))), dirPath(target), covered);
        });
        QVERIFY(replaced.outcome == FileSystem::Replacement::Outcome::Done);
        const QString log = calls.join(QLatin1Char('\n'));

        // Made, written out, and its name written out, before the first rename of the target.
        const qsizetype renamed = firstOf(calls, QStringLiteral("rename "), target + QLatin1Char(' '));
        const qsizetype exchanged = firstOf(calls, QStringLiteral("rename ") + tree.path(QStringLiteral("t/.new")) + QLatin1Char(' '), target);
        const qsizetype leaves = swap ? exchanged : renamed;
        QVERIFY2(leaves >= 0, qPrintable(log));
        const qsizetype recordSynced = firstOf(calls, QStringLiteral("sync ") + journal + QLatin1Char('/'), QString());
        const qsizetype folderSynced = calls.indexOf(QStringLiteral("sync ") + journal);
        QVERIFY2(recordSynced >= 0 && recordSynced < leaves, qPrintable(log));
        QVERIFY2(folderSynced > recordSynced && folderSynced < leaves, qPrintable(log));
        // The journal's own folder was new: its name too.
        QVERIFY2(calls.indexOf(QStringLiteral("sync ") + instance) >= 0, qPrintable(log));

        // The record that lets the old item go, in place and written out
        // before the first part of it goes.
        const qsizetype removed = firstOf(calls, QStringLiteral("remove ") + tree.path(QStringLiteral("t/.ombrix-replaced-")), QString());
        QVERIFY2(removed > leaves, qPrintable(log));
        qsizetype checked = -1;
        for (qsizetype i = leaves; i < removed; ++i) {
            if (calls.at(i).startsWith(QStringLiteral("rename ") + journal + QLatin1Char('/')))
                checked = i;
        }
        QVERIFY2(checked > leaves, qPrintable(log));
        const qsizetype checkedSynced = calls.indexOf(QStringLiteral("sync ") + journal, checked);
        QVERIFY2(checkedSynced > checked && checkedSynced < removed, qPrintable(log));
    }

    // An item's record is on the disk when it is taken, and again once the
    // item is recorded as made.
    void itemRecordsReachTheDisk()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("instance/") + LeftoverJournal::dirName()));
        const QString instance = tree.path(QStringLiteral("instance"));
        const QString journal = instance + QLatin1Char('/') + LeftoverJournal::dirName();
        LeftoverJournal::setDirProvider([instance] { return dirPath(instance); });
        const auto restore = qScopeGuard([] { LeftoverJournal::setDirProvider(nullptr); });
        const QString item = tree.path(QStringLiteral(".ombrix-part"));

        LeftoverJournal::Entry entry;
        QStringList calls = noted([&] { entry = LeftoverJournal::record(item); });
        QVERIFY(entry.isRecorded());
        const qsizetype recordSynced = firstOf(calls, QStringLiteral("sync ") + journal + QLatin1Char('/'), QString());
        QVERIFY2(recordSynced >= 0, qPrintable(calls.join(QLatin1Char('\n'))));
        QVERIFY2(calls.indexOf(QStringLiteral("sync ") + journal) > recordSynced, qPrintable(calls.join(QLatin1Char('\n'))));

        QVERIFY(tree.makeFile(QStringLiteral(".ombrix-part"), "partial"));
        calls = noted([&] { QVERIFY(entry.made()); });
        const qsizetype renamed = firstOf(calls, QStringLiteral("rename ") + journal + QLatin1Char('/'), QString());
        QVERIFY2(renamed >= 0, qPrintable(calls.join(QLatin1Char('\n'))));
        QVERIFY2(calls.indexOf(QStringLiteral("sync ") + journal, renamed) > renamed, qPrintable(calls.join(QLatin1Char('\n'))));
        entry.release();
    }
};

OB_TEST_MAIN(TestJournalSync)
#include "tst_journalsync.moc"
