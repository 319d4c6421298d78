/*
 * Checks the store that remembers archive passwords for the running program. A password is kept
 * under the path of the archive file, together with the state the file had when it was stored, and
 * is handed out just while the file still has that state. Passwords go in and come out as the same
 * bytes. The tests change, remove or replace small files between storing and asking; their content
 * does not matter, so they are not real archives.
 */
#include "core/tasks/archives/archivemanager.h"

#include "temptree.h"
#include "testmain.h"

#include <thread>

using OB::ArchiveManager;
using OB::Path;

class TestArchiveManager : public QObject
{
    Q_OBJECT

private slots:
    void unknownArchiveHasNoPassword()
    {
        ArchiveManager manager;
        QVERIFY(manager.getPassword(Path(QStringLiteral("/nowhere/a.7z"))).isEmpty());
    }

    void passwordStaysWhileFileIsUnchanged()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a.7z"), "data"));
        const Path archive(tree.path(QStringLiteral("a.7z")));
        ArchiveManager manager;
        manager.setPassword(archive, "masked");
        QCOMPARE(manager.getPassword(archive), QByteArray("masked"));
        // Asking a second time shows that reading a password does not use it up.
        QCOMPARE(manager.getPassword(archive), QByteArray("masked"));
    }

    void changedFileForgetsPassword_data()
    {
        QTest::addColumn<bool>("changeSize");
        QTest::newRow("new time") << false;
        QTest::newRow("new size") << true;
    }

    void changedFileForgetsPassword()
    {
        QFETCH(bool, changeSize);
        OB::Test::TempTree tree;
        const QString name = QStringLiteral("a.7z");
        QVERIFY(tree.makeFile(name, "data"));
        // The time is fixed before the password is stored, since this is the state the store
        // remembers.
        QVERIFY(tree.setTime(name, 1700000000));
        const Path archive(tree.path(name));
        ArchiveManager manager;
        manager.setPassword(archive, "masked");

        if (changeSize)
            QVERIFY(tree.makeFile(name, "longer data"));
        // The time moves on by 100 seconds in both rows. In the second the file has also grown,
        // from 4 bytes to 11.
        QVERIFY(tree.setTime(name, 1700000100));
        QVERIFY(manager.getPassword(archive).isEmpty());

        // The entry is gone: the file's old state does not bring it back.
        QVERIFY(tree.makeFile(name, "data"));
        // Size and time are again exactly those at the time of storing, so a store that had just
        // compared and kept its entry would now give the password back.
        QVERIFY(tree.setTime(name, 1700000000));
        QVERIFY(manager.getPassword(archive).isEmpty());
    }

    void missingFileForgetsPassword()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a.7z"), "data"));
        const Path archive(tree.path(QStringLiteral("a.7z")));
        ArchiveManager manager;
        manager.setPassword(archive, "masked");
        QVERIFY(QFile::remove(archive.toString()));
        QVERIFY(manager.getPassword(archive).isEmpty());
    }

    void storingAgainReplacesPasswordAndState()
    {
        OB::Test::TempTree tree;
        const QString name = QStringLiteral("a.7z");
        QVERIFY(tree.makeFile(name, "data"));
        const Path archive(tree.path(name));
        ArchiveManager manager;
        manager.setPassword(archive, "first");

        // A run that used the password changed the archive and stores it again.
        QVERIFY(tree.makeFile(name, "changed by the archiver"));
        QVERIFY(tree.setTime(name, 1700000200));
        // Storing has to take the file's state afresh. Compared with the old 4 bytes, the new
        // password would be forgotten at the first question.
        manager.setPassword(archive, "second");
        QCOMPARE(manager.getPassword(archive), QByteArray("second"));
    }

    void passwordsAreKeyedByTheArchiveFilePath()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a.7z"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("b.7z"), "b"));
        const Path a(tree.path(QStringLiteral("a.7z")));
        const Path b(tree.path(QStringLiteral("b.7z")));
        ArchiveManager manager;
        manager.setPassword(a, "pa");
        manager.setPassword(b, "pb");
        QCOMPARE(manager.getPassword(a), QByteArray("pa"));
        QCOMPARE(manager.getPassword(b), QByteArray("pb"));
        // The archive root is another path than the file.
        QVERIFY(manager.getPassword(Path::archiveRoot(a)).isEmpty());
    }

    void usableFromSeveralThreads()
    {
        OB::Test::TempTree tree;
        // The list is complete before the first thread starts and is only read afterwards, so it
        // needs no lock.
        QList<Path> archives;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("a%1.7z").arg(i);
            QVERIFY(tree.makeFile(name, "data"));
            archives << Path(tree.path(name));
        }
        ArchiveManager manager;
        std::vector<std::thread> threads;
        std::atomic<int> mismatches = 0;
        for (int i = 0; i < 4; ++i) {
            // The number is captured by value, because the loop goes on changing its own while the
            // threads run.
            threads.emplace_back([&, i] {
                const QByteArray password = QByteArray::number(i);
                for (int n = 0; n < 500; ++n) {
                    manager.setPassword(archives.at(i), password);
                    // Each path is written by one thread alone, so anything but its own number
                    // means that entries were mixed up.
                    if (manager.getPassword(archives.at(i)) != password)
                        ++mismatches;
                    // Reads a path that another thread is writing, with thread 3 going round to
                    // path 0. The answer is not compared, as the neighbour may not have stored
                    // anything yet.
                    manager.getPassword(archives.at((i + 1) % 4));
                }
            });
        }
        // The threads use variables of this function by reference, so all of them have to end
        // before it returns and before the count is read.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

OB_TEST_MAIN(TestArchiveManager)
#include "tst_archivemanager.moc"
