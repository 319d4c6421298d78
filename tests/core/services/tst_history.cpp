/*
 * Checks the recently used lists that History keeps in memory and stores in one text file per
 * kind. A History reads these files and writes its lists back when it is destroyed, so many tests
 * end its life on purpose and then look at the files. The core is shared by the whole run, while
 * the files are removed and the maximum count is put back before each test function and data row.
 * Later tests add what can go wrong around saving: a full disk, several threads, two instances on
 * the same files, and a lock held by another process.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/pathutils.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"

#include "lockholder.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testmain.h"
#include "timerclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <map>
#include <memory>

#include <sys/mount.h>

using OB::CoreObjects;
using OB::History;
using OB::HistoryItem;
using OB::Path;
using OB::Paths;

namespace {

// Drops the times but keeps the order, so a list can be compared with the expected paths in one
// check.
Paths pathsOf(const QList<HistoryItem>& items)
{
    Paths paths;
    for (const HistoryItem& item : items)
        paths.append(item.path);
    return paths;
}

bool writeFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Gives a marker text for a file that cannot be opened, so a missing file is not mistaken for an
// empty one. The tests of clearing depend on that difference.
QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The lists and the times they were cleared.
void removeHistoryFiles()
{
    // The pattern also takes in "history-cleared", which holds the times of clearing, so one
    // test's clear does not carry over to the next.
    QDir dir(OB::PathUtils::configDir());
    for (const QString& name : dir.entryList({QStringLiteral("history-*")}, QDir::Files))
        QVERIFY(dir.remove(name));
}

}

class TestHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase()
    {
        // The tests write list files straight into this folder, and opening a file for writing
        // does not create its folder.
        QVERIFY(QDir().mkpath(OB::PathUtils::configDir()));
        m_core = std::make_unique<CoreObjects>(nullptr);
        QVERIFY(CoreObjects::history() != nullptr);
    }

    void cleanupTestCase() { m_core.reset(); }

    void init()
    {
        removeHistoryFiles();
        // Some tests lower the maximum to 100 or 0, so it is set again here.
        OB::CorePreferences::historyItemMaxCount.setValue(1000);
    }

    void addMovesToFront()
    {
        History history;
        history.addUsedDir(Path("/a/"));
        history.addUsedDir(Path("/b/"));
        history.addUsedDir(Path("/a/"));
        // Three additions give two items: using "/a/" again moves it to the front instead of
        // adding it twice.
        QCOMPARE(pathsOf(history.items(History::DirsUsed)), (Paths{Path("/a/"), Path("/b/")}));
        // The folder flag is part of the identity.
        history.addPath(Path("/a"), History::DirsUsed);
        QCOMPARE(pathsOf(history.items(History::DirsUsed)), (Paths{Path("/a"), Path("/a/"), Path("/b/")}));
        QVERIFY(history.items(History::FilesOpened).isEmpty());
        QVERIFY(history.items(History::DirsUsed).first().time.isValid());
    }

    void ignoredAdditions()
    {
        History history;
        history.addPath(Path(), History::FilesOpened);
        // Neither an item inside an archive nor the root of the archive is recorded.
        history.addPath(Path::archiveRoot(Path("/d/a.zip")).childFile("x.txt"), History::FilesOpened);
        history.addPath(Path::archiveRoot(Path("/d/a.zip")), History::FilesOpened);
        // ItemsUsed is a kind that takes no items, whether they come one by one or as a list.
        history.addPath(Path("/d/x.txt"), History::ItemsUsed);
        history.addPaths(Paths{Path("/d/y.txt")}, History::ItemsUsed);
        QVERIFY(history.items(History::FilesOpened).isEmpty());
        QVERIFY(history.items(History::ItemsUsed).isEmpty());
    }

    void capAndMoveToFront()
    {
        OB::CorePreferences::historyItemMaxCount.setValue(100);
        History history;
        // Fills the list exactly to its maximum, so nothing has been dropped yet.
        for (int i = 0; i < 100; ++i)
            history.addPath(Path(QStringLiteral("/f/%1").arg(i)), History::FilesViewed);
        QCOMPARE(history.items(History::FilesViewed).size(), 100);
        history.addPath(Path("/f/new"), History::FilesViewed);
        QList<HistoryItem> items = history.items(History::FilesViewed);
        QCOMPARE(items.size(), 100);
        QCOMPARE(items.first().path, Path("/f/new"));
        QCOMPARE(items.last().path, Path("/f/1")); // /f/0 was the oldest
        // The path is already in the list, so it moves and the length stays at 100. Dropping an
        // item before looking for the duplicate would lose "/f/1" here.
        history.addPath(Path("/f/50"), History::FilesViewed);
        items = history.items(History::FilesViewed);
        QCOMPARE(items.size(), 100);
        QCOMPARE(items.first().path, Path("/f/50"));
        QCOMPARE(items.at(1).path, Path("/f/new"));
        QCOMPARE(items.last().path, Path("/f/1"));
    }

    void tinyMaximumKeepsNewestItem()
    {
        // A maximum of 0 acts as 1: the newest item stays and the older one goes.
        OB::CorePreferences::historyItemMaxCount.setValue(0);
        History history;
        history.addPath(Path("/x"), History::ProgramsRun);
        history.addPath(Path("/y"), History::ProgramsRun);
        QCOMPARE(pathsOf(history.items(History::ProgramsRun)), Paths{Path("/y")});
    }

    void clearing()
    {
        History history;
        history.addPath(Path("/a"), History::FilesOpened);
        history.addPath(Path("/b"), History::FilesEdited);
        // Clearing one kind leaves the others alone; clear() without a kind empties them all.
        history.clear(History::FilesOpened);
        QVERIFY(history.items(History::FilesOpened).isEmpty());
        QCOMPARE(history.items(History::FilesEdited).size(), 1);
        history.addPath(Path("/c/"), History::DirsVisited);
        history.clear();
        for (int type = 0; type < History::typeCount; ++type)
            QVERIFY(history.items(History::Type(type)).isEmpty());
    }

    void loading()
    {
        // Five of these eight lines become items. The blank line, the one without a separator and
        // the one with an empty path are dropped, while an unreadable time still leaves a usable
        // path.
        QVERIFY(writeFile(History::filePath(History::FilesOpened),
                          "/home/user/a;b.txt;2024-01-02 03:04:05\n"
                          "/home/user/;2024-01-02 03:04:05\n"
                          "/home/user;2024-01-03 03:04:05\n"
                          "\n"
                          "no separator\n"
                          ";2024-01-02 03:04:05\n"
                          "/bad/time;yesterday\n"
                          "/home/user/;2024-01-04 00:00:00\n"));
        // The kind that is never recorded is never read either.
        QVERIFY(writeFile(History::filePath(History::ItemsUsed), "/x;2024-01-02 03:04:05\n"));

        History history;
        // The order is that of the file and not of the times: the last line has the latest time
        // and still comes last.
        const QList<HistoryItem> items = history.items(History::FilesOpened);
        QCOMPARE(items.size(), 5); // not de-duplicated
        // A path may hold a ";": the time after the last one is split off.
        QCOMPARE(items.at(0).path, Path("/home/user/a;b.txt"));
        QVERIFY(items.at(0).path.isFile());
        QCOMPARE(items.at(0).time, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(items.at(1).path, Path("/home/user/"));
        // The trailing slash in the file brings back the folder flag, so "/home/user/" and
        // "/home/user" load as different items.
        QVERIFY(items.at(1).path.isDir());
        QCOMPARE(items.at(1).time, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(items.at(2).path, Path("/home/user"));
        QVERIFY(items.at(2).path.isFile());
        QCOMPARE(items.at(3).path, Path("/bad/time"));
        QVERIFY(!items.at(3).time.isValid());
        QCOMPARE(items.at(4).path, Path("/home/user/"));
        QVERIFY(history.items(History::ItemsUsed).isEmpty());
    }

    void longFileKeptUntilNextAdd()
    {
        OB::CorePreferences::historyItemMaxCount.setValue(1000);
        QByteArray content;
        for (int i = 0; i < 3000; ++i)
            content += QStringLiteral("/p/%1;2024-01-02 03:04:05\n").arg(i).toUtf8();
        QVERIFY(writeFile(History::filePath(History::DirsVisited), content));
        History history;
        // Loading does not apply the maximum, so all 3000 items show until something is added.
        QCOMPARE(history.items(History::DirsVisited).size(), 3000);
        history.addPath(Path("/p/new/"), History::DirsVisited);
        const QList<HistoryItem> items = history.items(History::DirsVisited);
        QCOMPARE(items.size(), 1000);
        QCOMPARE(items.first().path, Path("/p/new/"));
        // The new item and the first 999 from the file, "/p/0" to "/p/998", make up the 1000.
        QCOMPARE(items.last().path, Path("/p/998"));
    }

    void saving()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeDir("dir"));
        QVERIFY(tree.makeFile("kept.txt"));
        QVERIFY(tree.makeFile("gone.txt"));
        QVERIFY(tree.makeFile("line\nbreak"));
        QVERIFY(tree.makeFile("carriage\rreturn"));
        QVERIFY(tree.makeSymlink("dangling", "nowhere"));
        QVERIFY(tree.makeFile("semi;colon"));
        // The byte 0xff is not valid in UTF-8. The next file has the replacement character in its
        // real name, so a careless decoding of the first would lead to the second.
        QVERIFY(tree.makeFileRaw("raw\xff"));
        QVERIFY(tree.makeFile("raw\uFFFD"));
        // The codec keeps the raw byte recoverable, so the path still names the first file.
        const Path raw(OB::FileNameCodec::decode(tree.rawPath("raw\xff")));
        // This file must survive the saving unchanged, because the kind is not written at all.
        QVERIFY(writeFile(History::filePath(History::ItemsUsed), "untouched"));
        {
            // The inner scope ends the life of this History, and its destructor writes the files
            // checked below.
            History history;
            history.addPath(Path(tree.path("semi;colon")), History::FilesViewed);
            history.addPath(raw, History::FilesViewed);
            history.addPath(Path(tree.path("kept.txt")), History::FilesOpened);
            history.addPath(Path(tree.path("line\nbreak")), History::FilesOpened);
            history.addPath(Path(tree.path("carriage\rreturn")), History::FilesOpened);
            history.addPath(Path(tree.path("gone.txt")), History::FilesOpened);
            history.addPath(Path(tree.path("dangling")), History::FilesOpened);
            history.addUsedDir(Path::fromString(tree.path("dir"), true));
            // Removed after it was added, so it must be the saving that notices the item is gone
            // and leaves it out.
            QVERIFY(QFile::remove(tree.path("gone.txt")));
        }
        // Names with a line feed or carriage return are left out as well, since the file has one
        // item per line. That leaves the dangling link and "kept.txt", newest first.
        const QList<QByteArray> lines = readFile(History::filePath(History::FilesOpened)).split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last "\n"
        // The link itself exists although its target does not, so it stays in the list.
        QVERIFY(lines.at(0).startsWith(QFile::encodeName(tree.path("dangling")) + ';'));
        QVERIFY(lines.at(1).startsWith(QFile::encodeName(tree.path("kept.txt")) + ';'));
        QCOMPARE(lines.at(2), QByteArray());
        const QDateTime time = QDateTime::fromString(QString::fromUtf8(lines.at(0).split(';').at(1)),
                                                     "yyyy-MM-dd hh:mm:ss");
        QVERIFY(time.isValid());
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
        // A folder is written with a trailing slash, the mark from which loading restores the
        // folder flag.
        QVERIFY(readFile(History::filePath(History::DirsUsed)).startsWith(QFile::encodeName(tree.path("dir")) + "/;"));
        QCOMPARE(readFile(History::filePath(History::ItemsUsed)), QByteArray("untouched"));

        // Read back as written; a name that is not UTF-8 is the same item
        // again, not the one its replacement characters would name.
        History again;
        // Reads the files just written, which shows that writing and reading agree on separators,
        // order and encoding.
        QCOMPARE(pathsOf(again.items(History::FilesOpened)),
                 (Paths{Path(tree.path("dangling")), Path(tree.path("kept.txt"))}));
        QCOMPARE(pathsOf(again.items(History::FilesViewed)), (Paths{raw, Path(tree.path("semi;colon"))}));
    }

    void savingOnFullDiskKeepsOldFile()
    {
        const QString dir = OB::PathUtils::configDir();
        QVERIFY(writeFile(History::filePath(History::FilesEdited), "old content\n"));
        const QByteArray old = readFile(History::filePath(History::FilesEdited));
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("edited.txt"));

        // Held by pointer so that the saving destructor runs at a chosen moment, once the disk is
        // full.
        auto history = std::make_unique<History>();
        for (int i = 0; i < 200; ++i)
            history->addPath(Path(tree.path("edited.txt")).parent().childFile(QString("x%1").arg(i)),
                             History::FilesEdited);
        // This file exists, so saving has at least one line to write; items whose file is gone are
        // left out.
        history->addPath(Path(tree.path("edited.txt")), History::FilesEdited);

        // Mount a tiny volume over the configuration folder, with the old file on it, and fill it.
        const QString saved = tree.path("saved");
        // Copied before the mount, which hides the real folder and the file in it.
        QVERIFY(QFile::copy(History::filePath(History::FilesEdited), saved));
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=16k") != 0)
            OB_SKIP_WITHOUT_MOUNT(QStringLiteral("mounting a tmpfs is not permitted here"));
        // Unmounts on each way out, including a failed check, so later tests see the real folder
        // again. MNT_DETACH works even while files on the volume are still open.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH); });
        QVERIFY(QFile::copy(saved, History::filePath(History::FilesEdited)));
        {
            QFile filler(dir + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            // Stops at the first write or flush that fails. The flush matters because QFile
            // buffers, and a write into the buffer would succeed on a full disk.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        history.reset(); // saves
        // With no room for the new list, the old content must remain whole, neither emptied nor
        // cut short.
        QCOMPARE(readFile(History::filePath(History::FilesEdited)), old);
        // No temporary file is left behind.
        QStringList expected{"filler"};
        for (int type = 0; type < History::typeCount; ++type)
            expected.append(QFileInfo(History::filePath(History::Type(type))).fileName());
        // Hidden files are listed too, because a leftover temporary file may have a name that
        // starts with a dot.
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(expected.contains(name), qPrintable(name));
    }

    void concurrentAdds()
    {
        // Six threads with 150 items make 900, below this maximum, so a missing item means a lost
        // addition and not a dropped one.
        OB::CorePreferences::historyItemMaxCount.setValue(1000);
        History history;
        constexpr int threads = 6;
        constexpr int perThread = 150;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value because the loop changes it while earlier
            // threads run; the history is shared by reference.
            workers.emplace_back(QThread::create([&history, t] {
                for (int i = 0; i < perThread; ++i) {
                    history.addPath(Path(QStringLiteral("/t%1/%2").arg(t).arg(i)), History::FilesOpened);
                    // i % 10 gives the same ten folders in all threads, so they compete to move
                    // the same items to the front.
                    history.addUsedDir(Path(QStringLiteral("/shared/%1/").arg(i % 10)));
                    // Mixes reading into the writing, so the lists are copied out while other
                    // threads change them.
                    if (i % 10 == 0)
                        (void)history.items(History::FilesOpened);
                }
            }));
            workers.back()->start();
        }
        for (auto& w : workers)
            QVERIFY(w->wait(60000));
        const QList<HistoryItem> items = history.items(History::FilesOpened);
        QCOMPARE(items.size(), 900);
        const Paths paths = pathsOf(items);
        // A set of the same size as the list shows that no path was recorded twice.
        QCOMPARE(QSet<Path>(paths.begin(), paths.end()).size(), 900);
        // Each thread's own items keep their order: newest first.
        for (int t = 0; t < threads; ++t) {
            // Starts one above the highest number. Each item of this thread must have a lower
            // number than the one before, and reaching 0 shows that the run went down to its first
            // item.
            int last = perThread;
            for (const HistoryItem& item : items) {
                if (item.path.parent() != Path(QStringLiteral("/t%1/").arg(t)))
                    continue;
                const int i = item.path.name().toInt();
                QVERIFY(i < last);
                last = i;
            }
            QCOMPARE(last, 0);
        }
        QCOMPARE(history.items(History::DirsUsed).size(), 10);
    }

    // Two runs of the program on one account, A and B, both started on a
    // file that holds "old": "A+x" is a use of the file x in A, "A-clear" the
    // Clear history of the list in A, "A-end" the end of A. A test clock goes
    // on by a second at each step. Nothing either used is lost, and what one
    // cleared stays cleared, however the other ends.
    void twoInstances_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("stored"); // the file at the end, newest first

        QTest::newRow("used in both") << "A+a B+b A-end B-end" << QStringList{"b", "a", "old"};
        // B used nothing, but it ends last and must not write its old list over the "a" that A
        // saved.
        QTest::newRow("nothing used in one") << "A+a A-end B-end" << QStringList{"a", "old"};
        // The item was used in both, yet it is stored once.
        QTest::newRow("the same item in both") << "B+x A+x B-end A-end" << QStringList{"x", "old"};
        // "old" is used at second 1 and "a" at second 2, so the merged list goes by time of use
        // and not by who saves last.
        QTest::newRow("an old item used again") << "B+old A+a A-end B-end" << QStringList{"a", "old"};
        // "old" and "before" were used before the clear at second 2 and go. "after" at second 3
        // and "mine" at second 4 stay, newest first.
        QTest::newRow("cleared in one, used in the other after")
            << "B+before A-clear B+after A+mine B-end A-end" << QStringList{"mine", "after"};
        QTest::newRow("cleared in one that ends first")
            << "B+before A-clear A+mine A-end B+after B-end" << QStringList{"after", "mine"};
        // B still has "before" in memory when it saves, but the recorded time of the clear is
        // later, so nothing is written back.
        QTest::newRow("cleared in one, the other ends last") << "B+before A-clear A-end B-end" << QStringList();
    }

    void twoInstances()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, stored);
        OB::Test::TempTree tree;
        // Saving leaves out items whose file does not exist, so the steps need real files.
        for (const char* name : {"old", "a", "b", "x", "before", "after", "mine"})
            QVERIFY(tree.makeFile(QLatin1String(name)));
        const QString file = History::filePath(History::FilesOpened);
        QVERIFY(writeFile(file, QFile::encodeName(tree.path("old")) + ";2024-01-02 03:04:05\n"));

        // Starts long after the 2024 time of "old", so all steps count as later uses.
        QDateTime now(QDate(2030, 1, 1), QTime(0, 0));
        const History::Clock clock = [&now] { return now; };
        // Declared after the clock, so it is destroyed before it: an instance left over would
        // still save with a valid clock.
        std::map<QChar, std::unique_ptr<History>> instances;
        // Both are made before the first step, so neither starts from something the other has
        // saved.
        instances[QLatin1Char('A')] = std::make_unique<History>(nullptr, clock);
        instances[QLatin1Char('B')] = std::make_unique<History>(nullptr, clock);
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            // The files store whole seconds, so a full second per step keeps the uses apart after
            // they are written and read.
            now = now.addSecs(1);
            History* history = instances.at(step.at(0)).get();
            const QString what = step.mid(1);
            if (what == QLatin1String("-clear"))
                history->clear(History::FilesOpened);
            else if (what == QLatin1String("-end"))
                instances.at(step.at(0)).reset();
            else
                history->addPath(Path(tree.path(what.mid(1))), History::FilesOpened);
        }

        QStringList names;
        // Cuts at the last ";" as loading does and keeps just the file name, since the folder
        // differs from run to run.
        for (const QByteArray& line : readFile(file).split('\n')) {
            if (!line.isEmpty())
                names.append(Path(QFile::decodeName(line.left(line.lastIndexOf(';')))).name());
        }
        QCOMPARE(names, stored);
    }

    // Another instance that hangs while it holds the lock of the shared
    // lists: a clear here empties the list at once and writes its file as
    // soon as the lock is free, or at the end of the run, never without it.
    void clearWaitsForTheLockWithoutWaiting_data()
    {
        QTest::addColumn<bool>("released");  // else this run ends first
        QTest::newRow("the other lets go") << true;
        QTest::newRow("this one ends first, the other has gone") << false;
    }

    void clearWaitsForTheLockWithoutWaiting()
    {
        QFETCH(bool, released);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("old")));
        const QString file = History::filePath(History::FilesOpened);
        const QByteArray old = QFile::encodeName(tree.path(QStringLiteral("old"))) + ";2024-01-02 03:04:05\n";
        QVERIFY(writeFile(file, old));
        auto history = std::make_unique<History>();
        // Stands for the other instance and takes the same lock file that History uses for the
        // shared lists.
        auto holder = std::make_unique<OB::Test::LockHolder>(OB::SharedListsLock::filePath());
        QVERIFY(holder->isLocked());
        history->clear(History::FilesOpened);
        QVERIFY(history->items(History::FilesOpened).isEmpty());
        // The list in memory is already empty, but without the lock the file must keep its old
        // line.
        QCOMPARE(readFile(file), old);
        // Moves the timers on without really waiting that long. While the lock is held, another
        // attempt must not write the file either.
        QVERIFY(OB::Test::TimerClock::advance(QCoreApplication::instance(), 5000) > 0);
        QCOMPARE(readFile(file), old);
        if (released) {
            // Frees the lock. The write comes from the event loop a little later, so QTRY_COMPARE
            // keeps it running until the file is empty.
            holder.reset();
            QTRY_COMPARE(readFile(file), QByteArray());
        } else {
            // The other process goes away and its lock with it. Destroying the history is then the
            // last chance to write the clear.
            holder->kill();
            history.reset();
            QCOMPARE(readFile(file), QByteArray());
        }
        // The time of the clear is stored under the name of the list in both rows, which is what
        // lets another instance drop its older items.
        QVERIFY(readFile(OB::PathUtils::configDir() + QStringLiteral("/history-cleared"))
                    .startsWith("history-files-opened;"));
    }
};

OB_TEST_MAIN(TestHistory)
#include "tst_history.moc"
