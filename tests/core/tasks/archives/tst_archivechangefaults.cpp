// A volume that keeps no modes (FAT through FUSE, phone and cloud mounts)
// refuses every change of one: fchmod fails, injected by defining it in this
// program, whose calls into the core land here. The archiver's own process is
// not touched: it writes as it would on such a volume.

#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"

#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> chmodError{0};

}

extern "C" {

int fchmod(int fd, mode_t mode)
{
    if (const int error = chmodError) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

}

using namespace OB;
using namespace OB::Test;

class TestArchiveChangeFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }
    void cleanup() { chmodError = 0; }

    // A change of an archive on such a volume goes through, the new archive
    // as open as the old one was.
    void aVolumeThatKeepsNoModes_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("ENOSYS") << ENOSYS;
        QTest::newRow("EPERM") << EPERM;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    }

    void aVolumeThatKeepsNoModes()
    {
        QFETCH(int, error);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(archive).constData(), &before), 0);

        chmodError = error;
        SevenZipArchiver archiver(nullptr);
        const Path file = Path::fromString(archive, false);
        const bool done = archiver.deleteItems(file, {Path::archiveRoot(file).childFile(QStringLiteral("a.txt"))});
        chmodError = 0;
        QVERIFY2(done, qPrintable(archiver.status().errorMessage()));

        QByteArray listing;
        QCOMPARE(runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &listing), 0);
        QVERIFY(!listing.contains("Path = a.txt"));
        QVERIFY(listing.contains("Path = b.txt"));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(archive).constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(after.st_mode & 07777 & ~before.st_mode, mode_t(0));
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{QStringLiteral("pack"), QStringLiteral("x.zip")}));
    }
};

OB_TEST_MAIN(TestArchiveChangeFaults)
#include "tst_archivechangefaults.moc"
