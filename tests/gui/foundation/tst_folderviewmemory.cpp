/*
 * Plays whole program runs in one process to check that a folder's sorting and thumbnail mode are
 * remembered. A test loads the preferences, sets and asks values through static calls, then drops
 * the preferences, and that drop writes both stores: a text file with one line per sorted folder,
 * and a list of folders under one settings key. Stored data that a test plants must be in place
 * before the load, and results on disk are compared only after the drop. Asking for a folder
 * without a stored sorting gives the default, column 0 ascending.
 */
#include "gui/foundation/preferences.h"

#include "core/paths/path.h"
#include "core/paths/pathutils.h"
#include "core/tasks/coreobjects.h"

#include "guitestmain.h"
#include "preferencestesting.h"
#include "smallvolume.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSet>

using OB::CoreObjects;
using OB::Path;
using OB::Preferences;
using OB::Sorting;
using OB::Test::ScopedEnvironmentVariable;
using OB::Test::writeFile;
using OB::Test::readFile;

namespace {

// The tests read and plant the thumbnail list under this key directly, so it has to match the key
// the preferences use.
const QString thumbnailedDirsKey = QStringLiteral("Preferences/ThumbnailedDirs");

// Compared as a set, so the order of the stored list does not matter. A missing key and an empty
// list both give an empty set, so this cannot tell them apart.
QSet<QString> storedThumbnailedDirs()
{
    const QStringList list = CoreObjects::settings()->value(thumbnailedDirsKey).toStringList();
    return QSet<QString>(list.cbegin(), list.cend());
}

}

class TestFolderViewMemory : public OB::Test::PreferencesTest
{
    Q_OBJECT

private:
    // A folder that exists, below the session's home.
    Path makeFolder(const QString& name)
    {
        // The name may itself contain slashes, as in pathWithLineFeed(); mkpath() then makes each
        // level. On failure the caller gets a null path, which the setters ignore.
        const QString path = session().homeDir() + QLatin1Char('/') + name;
        if (!QDir().mkpath(path))
            return Path();
        return Path::fromString(path, true);
    }

private slots:
    void roundTrip()
    {
        loadPreferences();
        const Path sorted = makeFolder(QStringLiteral("sorted"));
        const Path thumbnails = makeFolder(QStringLiteral("thumbnails"));
        QCOMPARE(Preferences::sortingForFolder(sorted), Sorting());
        QVERIFY(!Preferences::hasThumbnailMode(thumbnails));
        Preferences::setSortingForFolder(sorted, {2, Qt::DescendingOrder});
        Preferences::setThumbnailMode(thumbnails, true);
        QCOMPARE(Preferences::sortingForFolder(sorted), Sorting({2, Qt::DescendingOrder}));
        QVERIFY(Preferences::hasThumbnailMode(thumbnails));
        // Nothing is written before exit.
        QVERIFY(!QFile::exists(Preferences::sortingFileName()));
        QVERIFY(!CoreObjects::settings()->contains(thumbnailedDirsKey));

        dropPreferences();
        // A line is path, column and order, parted by semicolons. Qt::DescendingOrder is 1, so {2,
        // descending} ends in ";2;1".
        QCOMPARE(readFile(Preferences::sortingFileName()), sorted.toString().toUtf8() + ";2;1\n");
        QCOMPARE(storedThumbnailedDirs(), QSet<QString>({thumbnails.toString()}));

        // Starts the second run: with the preferences dropped, the answers below have to come from
        // what was stored.
        session().restart();
        loadPreferences();
        QCOMPARE(Preferences::sortingForFolder(sorted), Sorting({2, Qt::DescendingOrder}));
        QVERIFY(Preferences::hasThumbnailMode(thumbnails));
        // The two memories are separate: the sorted folder has gained no thumbnails, and the
        // thumbnail folder has gained no sorting.
        QVERIFY(!Preferences::hasThumbnailMode(sorted));
        QCOMPARE(Preferences::sortingForFolder(thumbnails), Sorting());
    }

    void defaultSortingIsNotWritten()
    {
        loadPreferences();
        const Path first = makeFolder(QStringLiteral("first"));
        const Path second = makeFolder(QStringLiteral("second"));
        Preferences::setSortingForFolder(first, {2, Qt::DescendingOrder});
        Preferences::setSortingForFolder(second, {1, Qt::AscendingOrder});
        // Back to column 0 ascending, which equals Sorting(), so the folder's line must go
        // although it had {2, descending} before.
        Preferences::setSortingForFolder(first, {0, Qt::AscendingOrder});
        // Column 0 alone does not make a sorting the default: the order differs, so this one is
        // written, as ";0;1".
        Preferences::setSortingForFolder(second, {0, Qt::DescendingOrder});
        QCOMPARE(Preferences::sortingForFolder(first), Sorting());
        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), second.toString().toUtf8() + ";0;1\n");
    }

    // A null path must leave no trace in memory or on disk; otherwise every folder whose path
    // could not be made would share one entry.
    void nullPathIsIgnored()
    {
        loadPreferences();
        Preferences::setSortingForFolder(Path(), {3, Qt::DescendingOrder});
        Preferences::setThumbnailMode(Path(), true);
        QCOMPARE(Preferences::sortingForFolder(Path()), Sorting());
        QVERIFY(!Preferences::hasThumbnailMode(Path()));
        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), QByteArray());
        QCOMPARE(storedThumbnailedDirs(), QSet<QString>());
    }

    // Each row gives the file's bytes, the folder asked for, and the column and order expected. A
    // pair of 0 and 0 is the default, which means that the line was dropped.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");

        QTest::newRow("plain") << QByteArray("/a;3;1\n") << "/a" << 3 << 1;
        QTest::newRow("no line end") << QByteArray("/a;3;1") << "/a" << 3 << 1;
        // Folder /a first gets {3, 1}, then {2, 0}, and the second pair replaces the first.
        QTest::newRow("later line wins") << QByteArray("/a;3;1\n/b;1;1\n/a;2;0\n") << "/a" << 2 << 0;
        QTest::newRow("two parts") << QByteArray("/a;3\n") << "/a" << 0 << 0;
        QTest::newRow("four parts") << QByteArray("/a;3;1;1\n") << "/a" << 0 << 0;
        // The semicolon in the path makes four parts, so the line is dropped whole rather than
        // read from its end.
        QTest::newRow("path with ;") << QByteArray("/a;b;3;1\n") << "/a;b" << 0 << 0;
        // A column that cannot be read counts as 0 while the order of the same line is kept, hence
        // 0 and 1 rather than the default.
        QTest::newRow("column no number") << QByteArray("/a;abc;1\n") << "/a" << 0 << 1;
        // The number is above 2147483647, the largest int, so it is treated like text that is no
        // number.
        QTest::newRow("column out of range") << QByteArray("/a;99999999999;1\n") << "/a" << 0 << 1;
        QTest::newRow("order no number") << QByteArray("/a;3;x\n") << "/a" << 3 << 0;
        // A number that is no sort order drops the whole line. If just the order fell back to 0,
        // the second line would give column 2 instead of 0.
        QTest::newRow("order no order") << QByteArray("/a;3;7\n/a;2;-1\n") << "/a" << 0 << 0;
        QTest::newRow("carriage return") << QByteArray("/a;3;1\r\n") << "/a" << 3 << 1;
        // The line ";;" does have three parts, but its path is empty. None of the broken lines may
        // stop the good one after them from being read.
        QTest::newRow("blank and broken lines") << QByteArray("\n;;\nbroken\n/a;3;1\n\n") << "/a" << 3 << 1;
        // The byte 0xff cannot occur in UTF-8. The damaged path must not keep the next line from
        // being read.
        QTest::newRow("not UTF-8") << QByteArray("/\xff;3;1\n/a;1;1\n") << "/a" << 1 << 1;
    }

    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, folder);
        QFETCH(int, column);
        QFETCH(int, order);
        // Written before the load, since the load is what reads the file. The folders named in the
        // rows need not exist for this.
        QVERIFY(writeFile(OB::PathUtils::configDir() + QStringLiteral("/sorting"), content));
        loadPreferences();
        const Path path = Path::fromString(folder, true);
        QCOMPARE(Preferences::sortingForFolder(path), Sorting({column, Qt::SortOrder(order)}));
    }

    void missingFile()
    {
        loadPreferences();
        QCOMPARE(Preferences::sortingForFolder(Path::fromString(QStringLiteral("/a"), true)), Sorting());
    }

    // A second load, after an import of preferences, adds to what is held.
    void secondLoadMerges()
    {
        const Path kept = makeFolder(QStringLiteral("kept"));
        QVERIFY(writeFile(Preferences::sortingFileName(), "/stored;4;0\n"));
        CoreObjects::settings()->setValue(thumbnailedDirsKey, QStringList({QStringLiteral("/stored")}));
        loadPreferences();
        // Held in memory only: the file still has just the /stored line when the second load reads
        // it, so a load that began by emptying the memory would lose this folder.
        Preferences::setSortingForFolder(kept, {1, Qt::DescendingOrder});
        Preferences::setThumbnailMode(kept, true);
        Preferences::load();
        QCOMPARE(Preferences::sortingForFolder(kept), Sorting({1, Qt::DescendingOrder}));
        QCOMPARE(Preferences::sortingForFolder(Path::fromString(QStringLiteral("/stored"), true)),
                 Sorting({4, Qt::AscendingOrder}));
        QVERIFY(Preferences::hasThumbnailMode(kept));
        QVERIFY(Preferences::hasThumbnailMode(Path::fromString(QStringLiteral("/stored"), true)));
    }

    // A folder deleted during the run loses its sorting, not its thumbnails.
    void vanishedFolder()
    {
        loadPreferences();
        const Path gone = makeFolder(QStringLiteral("gone"));
        const Path kept = makeFolder(QStringLiteral("kept"));
        Preferences::setSortingForFolder(gone, {1, Qt::DescendingOrder});
        Preferences::setSortingForFolder(kept, {2, Qt::AscendingOrder});
        Preferences::setThumbnailMode(gone, true);
        // Removed between setting and dropping, so the check for a folder's existence has to
        // happen at the time of writing, not when the sorting is set.
        QVERIFY(QDir(gone.toString()).removeRecursively());
        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), kept.toString().toUtf8() + ";2;0\n");
        QCOMPARE(storedThumbnailedDirs(), QSet<QString>({gone.toString()}));
    }

    void thumbnailsTurnedOff()
    {
        CoreObjects::settings()->setValue(thumbnailedDirsKey, QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
        loadPreferences();
        Preferences::setThumbnailMode(Path::fromString(QStringLiteral("/a"), true), false);
        Preferences::setThumbnailMode(Path::fromString(QStringLiteral("/b"), true), false);
        dropPreferences();
        // Written also when empty, so that the old list goes.
        QCOMPARE(storedThumbnailedDirs(), QSet<QString>());
        session().restart();
        // The next run must not bring /a back, which it would if the old list had been left under
        // the key.
        loadPreferences();
        QVERIFY(!Preferences::hasThumbnailMode(Path::fromString(QStringLiteral("/a"), true)));
    }

    // A line feed in a path would split its line into two; the second could
    // set the sorting of another folder.
    void pathWithLineFeed()
    {
        loadPreferences();
        const Path target = makeFolder(QStringLiteral("target"));
        // Written as it is, {1, ascending} for this path would give three lines: one ending in
        // "odd", then the target's path with ";3;1", which reads as a valid sorting of target,
        // then "x;1;0".
        const Path odd = makeFolder(QStringLiteral("odd\n") + target.toString() + QStringLiteral(";3;1\nx"));
        const Path plain = makeFolder(QStringLiteral("plain"));
        // Without this check the test could pass for the wrong reason: a null path is ignored by
        // the setter and would be absent from the file anyway.
        QVERIFY(!odd.isNull());
        Preferences::setSortingForFolder(odd, {1, Qt::AscendingOrder});
        Preferences::setSortingForFolder(plain, {2, Qt::DescendingOrder});
        dropPreferences();
        // The odd folder is left out, and the others are still written.
        QCOMPARE(readFile(Preferences::sortingFileName()), plain.toString().toUtf8() + ";2;1\n");
        loadPreferences();
        QCOMPARE(Preferences::sortingForFolder(target), Sorting());
        QCOMPARE(Preferences::sortingForFolder(plain), Sorting({2, Qt::DescendingOrder}));
    }

    // Written but not read back: the line has more than three parts.
    void pathWithSemicolon()
    {
        loadPreferences();
        const Path folder = makeFolder(QStringLiteral("a;b"));
        Preferences::setSortingForFolder(folder, {1, Qt::DescendingOrder});
        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), folder.toString().toUtf8() + ";1;1\n");
        loadPreferences();
        QCOMPARE(Preferences::sortingForFolder(folder), Sorting());
    }

    void configurationFolderIsMade()
    {
        loadPreferences();
        const Path folder = makeFolder(QStringLiteral("f"));
        Preferences::setSortingForFolder(folder, {1, Qt::DescendingOrder});
        // Taken away while the preferences are loaded, so the write at the drop has to make the
        // folder again before it can make the file.
        QVERIFY(QDir(OB::PathUtils::configDir()).removeRecursively());
        QVERIFY(!QDir(OB::PathUtils::configDir()).exists());
        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), folder.toString().toUtf8() + ";1;1\n");
    }

    // The file is replaced whole or not at all: a full disk at exit keeps
    // every sorting of the last run.
    void failedWriteKeepsOldFile()
    {
        OB::Test::SmallVolume volume(256 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        // Moves the configuration onto the small volume. Declared after the volume, so the
        // variable is put back before the volume goes.
        ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", volume.root());
        const QByteArray old = "/old/one;1;1\n/old/two;2;0\n";
        QVERIFY(writeFile(Preferences::sortingFileName(), old));
        // Makes sure that the move took effect; otherwise the write would go to a disk with room
        // and the test would prove nothing.
        QCOMPARE(Preferences::sortingFileName(), volume.root() + QStringLiteral("/Ombrix/sorting"));

        loadPreferences();
        const Path folder = makeFolder(QStringLiteral("new"));
        // The folders have to exist, as vanished ones are not written. With 201 entries the new
        // text is far longer than the 26 bytes of the old file.
        for (int i = 0; i < 200; ++i)
            Preferences::setSortingForFolder(makeFolder(QStringLiteral("new%1").arg(i)), {3, Qt::DescendingOrder});
        Preferences::setSortingForFolder(folder, {3, Qt::DescendingOrder});

        // Fill the volume to the last byte.
        QFile filler(volume.path(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Blocks first, for speed, then single bytes for the rest that is smaller than a block.
        // The flush is needed because QFile buffers: without it a write could succeed although the
        // volume is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
        filler.close();

        dropPreferences();
        QCOMPARE(readFile(Preferences::sortingFileName()), old);
        // The failed attempt must leave no partly written file beside the old one.
        QCOMPARE(QDir(volume.root() + QStringLiteral("/Ombrix")).entryList(QDir::Files), QStringList({"sorting"}));
    }
};

OB_GUI_TEST_MAIN(TestFolderViewMemory)
#include "tst_folderviewmemory.moc"
