/*
 * Checks the bookmark list: its defaults, look-ups, edits, storage and behaviour when two
 * processes change it. A typical test fills the list with startWith(), makes an edit, compares the
 * list in memory and the count of changed() signals, then calls restart() and compares again,
 * which proves that the edit reached the settings file. The tests with a second process run the
 * same test function in a child, which makes one change and returns early. The last ones hold the
 * lock of the shared lists to see that a change is kept until it can be written.
 */
#include "core/services/bookmarks.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "lockholder.h"
#include "otherinstance.h"
#include "privatecore.h"
#include "temptree.h"
#include "testenvironment.h"
#include "testmain.h"
#include "timerclock.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using OB::Bookmark;
using OB::Bookmarks;
using OB::CoreObjects;
using OB::Path;
using OB::Test::OtherInstance;
using OB::Test::TempTree;

namespace {

const QString bookmarksKey = QStringLiteral("Bookmarks");

// The path is built as a folder whether or not the text ends in '/', so "/data/z" and "/data/z/"
// give the same bookmark. An empty path text gives a null path, and an empty shortcut text an
// empty key sequence.
Bookmark makeBookmark(const QString& name, const QString& path, const QString& shortcut = QString())
{
    return Bookmark{name, Path::fromString(path, true), QKeySequence(shortcut)};
}

// Asked for at every use rather than kept, so that after restart() the tests talk to the list of
// the new core.
Bookmarks* bookmarks()
{
    return CoreObjects::bookmarks();
}

// The names in list order, so one comparison covers content and order together.
QStringList names()
{
    QStringList result;
    for (const Bookmark& b : bookmarks()->items())
        result.append(b.name);
    return result;
}

}

// Each test has its own settings file; restart() is a new process on it.
class TestBookmarks : public QObject
{
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(), so no list or setting passes from one test to the
    // next.
    std::unique_ptr<OB::Test::PrivateCore> m_core;

    void restart() { m_core->restart(); }

    // Leaves exactly the given bookmarks, in their order, both in memory and in the store. The new
    // ones go to the end first; then the front one is removed until the count fits: six defaults
    // and three added make nine, so six are taken from the front. Removing by path is exact here,
    // because remove() takes the first match and the front bookmark is its own first match. Each
    // step emits changed(), so a QSignalSpy has to be made after this call.
    void startWith(const QList<Bookmark>& list)
    {
        for (const Bookmark& b : list)
            bookmarks()->addBookmark(b);
        // Keep only what was added, without the defaults.
        while (bookmarks()->count() > list.size())
            bookmarks()->remove(bookmarks()->items().first().path);
        QCOMPARE(bookmarks()->count(), list.size());
    }

    // "add <name>" (of the folder /data/<name>), "remove <name>", "rename
    // <name> <new name>" or "move <from> <to>", as the editors do it.
    bool change(const QString& what)
    {
        // Split at every blank, so names used in a step cannot contain one. A word that is not
        // there reads as an empty string through value().
        const QStringList words = what.split(QLatin1Char(' '));
        const QString verb = words.value(0);
        // Only "remove" and "rename" use this index. For "move" the word is a position and not a
        // name, so -1 is no error there.
        const int index = bookmarks()->findIndexByName(words.value(1), Qt::CaseSensitive);
        if (verb == QLatin1String("add")) {
            bookmarks()->addBookmark(makeBookmark(words.value(1), QStringLiteral("/data/") + words.value(1)));
        } else if (verb == QLatin1String("remove") && index >= 0) {
            bookmarks()->remove(bookmarks()->items().at(index).path);
        } else if (verb == QLatin1String("rename") && index >= 0) {
            // Edited as a copy of the whole bookmark, so that path and shortcut stay as they were
            // when setBookmark() replaces the entry.
            Bookmark renamed = bookmarks()->items().at(index);
            renamed.name = words.value(2);
            bookmarks()->setBookmark(index, renamed);
        } else if (verb == QLatin1String("move")) {
            bookmarks()->move(words.value(1).toInt(), words.value(2).toInt());
        } else {
            // An unknown verb, or a name that is not in the list, is reported, so the caller's
            // QVERIFY stops the test instead of comparing a list that nothing has changed.
            return false;
        }
        return true;
    }

    bool storeHasKey()
    {
        // Writes what is pending and takes in what other processes wrote, so the answer holds for
        // the file as well as for this object.
        CoreObjects::settings()->sync();
        return CoreObjects::settings()->contains(bookmarksKey);
    }

private slots:
    void initTestCase()
    {
        // The music folder has a lower-case name, so that sorting by name must
        // ignore letter case to put it between Home and Pictures.
        const QString home = OB::Test::homeDir();
        // Qt reads the standard folders from this file on Linux. It has to be there before init()
        // makes the first core, because the default bookmarks are built from those folders.
        QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // Only the music folder is named; the others fall back to Qt's usual names, such as
        // Documents.
        dirs.write("XDG_MUSIC_DIR=\"$HOME/music\"\n");
    }

    void init()
    {
        m_core = std::make_unique<OB::Test::PrivateCore>();
        QVERIFY(m_core->isValid());
    }

    void cleanup() { m_core.reset(); }

    void defaultsWithoutStoredList()
    {
        const QString home = OB::Test::homeDir();
        // Comparing by character code would put "music" last, behind "Videos", since lower-case
        // letters come after all upper-case ones.
        QCOMPARE(names(), QStringList({"Documents", "Downloads", "Home", "music", "Pictures", "Videos"}));
        const Bookmark homeMark = bookmarks()->findByName(QStringLiteral("Home"), Qt::CaseSensitive);
        QCOMPARE(homeMark.path, Path::fromString(home, true));
        QVERIFY(homeMark.path.isDir());
        // Home comes with a shortcut of its own, unlike the music folder checked below.
        QCOMPARE(homeMark.shortcut, QKeySequence(Qt::ALT | Qt::Key_H));
        const Bookmark music = bookmarks()->findByName(QStringLiteral("music"), Qt::CaseSensitive);
        QCOMPARE(music.path.toString(), home + QStringLiteral("/music"));
        QVERIFY(music.shortcut.isEmpty());
        // None of the standard folders exists here, yet all are bookmarked.
        QVERIFY(!QDir(home + QStringLiteral("/Documents")).exists());
        QVERIFY(bookmarks()->contains(Path::fromString(home + QStringLiteral("/Documents"), true)));

        // Built afresh at every start, never stored by themselves.
        QVERIFY(!storeHasKey());
        restart();
        QCOMPARE(bookmarks()->count(), 6);
        QVERIFY(!storeHasKey());
    }

    void emptyStoredListHasNoBookmarks()
    {
        // A stored empty list is not the same as no stored list: without the key the six defaults
        // would be back after the restart.
        CoreObjects::settings()->setValue(bookmarksKey, QVariantList());
        restart();
        QCOMPARE(bookmarks()->count(), 0);
        bookmarks()->addBookmark(makeBookmark(QStringLiteral("a"), QStringLiteral("/a")));
        // Removing the last bookmark has to store an empty list and not drop the key, or the next
        // start would bring the defaults.
        bookmarks()->remove(Path::fromString(QStringLiteral("/a"), true));
        restart();
        QCOMPARE(bookmarks()->count(), 0);
    }

    void savedAtOnceAndReadBack()
    {
        // The three bookmarks cover what a settings file could garble: a name with quotes and a
        // semicolon, a path with a blank and a trailing '/', and an empty name on the root folder
        // with a shortcut of two key strokes.
        startWith({makeBookmark(QStringLiteral("Zeta"), QStringLiteral("/data/z"), QStringLiteral("Ctrl+1")),
                   makeBookmark(QStringLiteral("Odd name; \"q\""), QStringLiteral("/data/with blank/-x/")),
                   makeBookmark(QString(), QStringLiteral("/"), QStringLiteral("Ctrl+K, Alt+F2"))});
        restart();
        QCOMPARE(bookmarks()->count(), 3);
        const QList<Bookmark>& items = bookmarks()->items();
        QCOMPARE(items.at(0).name, QStringLiteral("Zeta"));
        QCOMPARE(items.at(0).path.toString(), QStringLiteral("/data/z"));
        QVERIFY(items.at(0).path.isDir());
        QCOMPARE(items.at(0).shortcut, QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(items.at(1).name, QStringLiteral("Odd name; \"q\""));
        QCOMPARE(items.at(1).path, Path::fromString(QStringLiteral("/data/with blank/-x"), true));
        QVERIFY(items.at(1).shortcut.isEmpty());
        QVERIFY(items.at(2).name.isEmpty());
        // The root is the one path whose text is nothing but '/', so it must come through although
        // other paths are stored without their trailing '/'.
        QVERIFY(items.at(2).path.isRoot());
        QCOMPARE(items.at(2).shortcut, QKeySequence(QStringLiteral("Ctrl+K, Alt+F2")));

        // Stored as maps; the path without its trailing '/', the shortcut as a
        // key-sequence value.
        const QVariantMap first = CoreObjects::settings()->value(bookmarksKey).toList().at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("path")), QVariant(QStringLiteral("/data/z")));
        QCOMPARE(first.value(QStringLiteral("shortcut")).typeId(), int(QMetaType::QKeySequence));
    }

    void loadToleratesDamagedElements()
    {
        // One element is no map at all, one lacks its path, and one is usable but has its shortcut
        // as text instead of a key-sequence value.
        CoreObjects::settings()->setValue(
            bookmarksKey, QVariantList{QStringLiteral("not a map"),
                              QVariantMap{{QStringLiteral("name"), QStringLiteral("no path")}},
                              QVariantMap{{QStringLiteral("path"), QStringLiteral("/stored/as/file")},
                                          {QStringLiteral("shortcut"), QStringLiteral("Alt+X")}}});
        restart();
        // Damaged elements are kept as bookmarks with empty parts and not skipped, so the
        // positions of the others do not shift.
        QCOMPARE(bookmarks()->count(), 3);
        const QList<Bookmark>& items = bookmarks()->items();
        // Text turned into a map gives an empty one, so both name and path are missing.
        QVERIFY(items.at(0).name.isEmpty());
        QVERIFY(items.at(0).path.isNull());
        QCOMPARE(items.at(1).name, QStringLiteral("no path"));
        QVERIFY(items.at(1).path.isNull());
        // Read back as a folder whatever the stored text says.
        QVERIFY(items.at(2).path.isDir());
        QCOMPARE(items.at(2).shortcut, QKeySequence(Qt::ALT | Qt::Key_X));
        // Two of the loaded bookmarks have a null path, and a null path is looked up like any
        // other.
        QVERIFY(bookmarks()->contains(Path()));
    }

    void lookupsComparePathTextsExactly()
    {
        // The first and third share one path, and the second differs from them only in the case of
        // one letter, which matters in a path.
        startWith({makeBookmark(QStringLiteral("lower"), QStringLiteral("/home/a")),
                   makeBookmark(QStringLiteral("Documents"), QStringLiteral("/home/A/")),
                   makeBookmark(QStringLiteral("again"), QStringLiteral("/home/a"))});
        const Bookmarks* b = bookmarks();
        QVERIFY(b->contains(Path(QStringLiteral("/home/a"))));            // a file path of the same text
        QVERIFY(b->contains(Path(QStringLiteral("/home/A/"))));
        QVERIFY(!b->contains(Path(QStringLiteral("/home/b/"))));
        // The third bookmark has this path too; the first match counts.
        QCOMPARE(b->findIndexByPath(Path(QStringLiteral("/home/a/"))), 0);
        QCOMPARE(b->findIndexByPath(Path(QStringLiteral("/home/A/"))), 1);
        QCOMPARE(b->findByPath(Path(QStringLiteral("/home/a/"))).name, QStringLiteral("lower"));
        QCOMPARE(b->findIndexByPath(Path(QStringLiteral("/nowhere/"))), -1);
        // Nothing found gives an empty bookmark, so callers can tell by the null path or by the
        // index -1.
        QVERIFY(b->findByPath(Path(QStringLiteral("/nowhere/"))).path.isNull());

        // For names the caller chooses whether case counts; paths offer no such choice.
        QCOMPARE(b->findIndexByName(QStringLiteral("documents"), Qt::CaseInsensitive), 1);
        QCOMPARE(b->findByName(QStringLiteral("documents"), Qt::CaseInsensitive).name, QStringLiteral("Documents"));
        QCOMPARE(b->findIndexByName(QStringLiteral("documents"), Qt::CaseSensitive), -1);
        const Bookmark none = b->findByName(QStringLiteral("documents"), Qt::CaseSensitive);
        QVERIFY(none.name.isEmpty() && none.path.isNull() && none.shortcut.isEmpty());
    }

    void removeTakesOnlyTheFirst()
    {
        // "one" and "three" lie on the same folder, so a removal by path has two candidates.
        startWith({makeBookmark(QStringLiteral("one"), QStringLiteral("/x")),
                   makeBookmark(QStringLiteral("two"), QStringLiteral("/y")),
                   makeBookmark(QStringLiteral("three"), QStringLiteral("/x"))});
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->remove(Path(QStringLiteral("/x/")));
        QCOMPARE(names(), QStringList({"two", "three"}));
        // The path is still bookmarked by "three". Whatever answers contains() may forget a path
        // only when its last bookmark goes, which the second removal checks.
        QVERIFY(bookmarks()->contains(Path(QStringLiteral("/x/"))));
        bookmarks()->remove(Path(QStringLiteral("/x/")));
        QCOMPARE(names(), QStringList({"two"}));
        QVERIFY(!bookmarks()->contains(Path(QStringLiteral("/x/"))));
        QCOMPARE(spy.count(), 2);
        restart();
        QCOMPARE(names(), QStringList({"two"}));
    }

    void removeOfUnknownPathDoesNothing()
    {
        // The list still holds the six defaults, so a needless save would show as a key in the
        // store.
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->remove(Path(QStringLiteral("/not/bookmarked/")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(bookmarks()->count(), 6);
        QVERIFY(!storeHasKey());
    }

    void move_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");

        // The target is the position in the finished list. From 2 to 0, C is taken out of A, B, C
        // and put in front, giving C, A, B.
        QTest::newRow("last to first") << 2 << 0 << QStringList{"C", "A", "B"};
        // With A taken out, B and C remain, and position 2 is then the end: B, C, A.
        QTest::newRow("first to last") << 0 << 2 << QStringList{"B", "C", "A"};
        QTest::newRow("neighbours") << 1 << 2 << QStringList{"A", "C", "B"};
        QTest::newRow("in place") << 1 << 1 << QStringList{"A", "B", "C"};
    }

    void move()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        startWith({makeBookmark(QStringLiteral("A"), QStringLiteral("/a")),
                   makeBookmark(QStringLiteral("B"), QStringLiteral("/b")),
                   makeBookmark(QStringLiteral("C"), QStringLiteral("/c"))});
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->move(from, to);
        QCOMPARE(names(), order);
        // A move onto its own place changes nothing and so sends no signal.
        QCOMPARE(spy.count(), from == to ? 0 : 1);
        restart();
        QCOMPARE(names(), order);
        // Look-ups by path must work as before, since a move changes the order and not the
        // content.
        QVERIFY(bookmarks()->contains(Path(QStringLiteral("/c/"))));
    }

    void sortByNameIgnoresCaseAndSaves()
    {
        // The names mix upper and lower case on purpose: sorted by character code they would come
        // out as Delta, Gamma, alpha, beta.
        startWith({makeBookmark(QStringLiteral("beta"), QStringLiteral("/b")),
                   makeBookmark(QStringLiteral("Gamma"), QStringLiteral("/g")),
                   makeBookmark(QStringLiteral("alpha"), QStringLiteral("/a")),
                   makeBookmark(QStringLiteral("Delta"), QStringLiteral("/d"))});
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->sortByName();
        QCOMPARE(names(), QStringList({"alpha", "beta", "Delta", "Gamma"}));
        // The whole sort counts as one change, however many bookmarks trade places.
        QCOMPARE(spy.count(), 1);
        restart();
        QCOMPARE(names(), QStringList({"alpha", "beta", "Delta", "Gamma"}));
    }

    void setBookmarkReplacesEverything()
    {
        startWith({makeBookmark(QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("F3")),
                   makeBookmark(QStringLiteral("B"), QStringLiteral("/b"))});
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        // Name, path and shortcut all differ from the old entry, so a part that was left behind
        // would show.
        bookmarks()->setBookmark(0, makeBookmark(QStringLiteral("Z"), QStringLiteral("/z"), QStringLiteral("F4")));
        QCOMPARE(spy.count(), 1);
        // Replacing a bookmark has to drop its old path from the look-up and enter the new one;
        // the next two checks take one side each.
        QVERIFY(!bookmarks()->contains(Path(QStringLiteral("/a/"))));
        QVERIFY(bookmarks()->contains(Path(QStringLiteral("/z/"))));
        restart();
        QCOMPARE(names(), QStringList({"Z", "B"}));
        QCOMPARE(bookmarks()->items().at(0).shortcut, QKeySequence(Qt::Key_F4));
    }

    void addAppendsLast()
    {
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        // "AAA" would be first in a sorted list, so finding it last shows that adding does not
        // sort. The six defaults and this one make seven.
        bookmarks()->addBookmark(makeBookmark(QStringLiteral("AAA"), QStringLiteral("/aaa")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(bookmarks()->count(), 7);
        QCOMPARE(bookmarks()->items().last().name, QStringLiteral("AAA"));
        QVERIFY(bookmarks()->contains(Path(QStringLiteral("/aaa/"))));
        // The first change stores the defaults with it.
        restart();
        QCOMPARE(bookmarks()->count(), 7);
        QCOMPARE(bookmarks()->items().last().name, QStringLiteral("AAA"));
    }

    void resetStoresSortedDefaults()
    {
        // This already stores a list holding only "mine", so the defaults found after the restart
        // below can come only from a save made by reset().
        startWith({makeBookmark(QStringLiteral("mine"), QStringLiteral("/mine"))});
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->reset();
        QCOMPARE(spy.count(), 1);
        const QStringList defaults{"Documents", "Downloads", "Home", "music", "Pictures", "Videos"};
        QCOMPARE(names(), defaults);
        QVERIFY(!bookmarks()->contains(Path(QStringLiteral("/mine/"))));
        QVERIFY(bookmarks()->contains(Path::fromString(OB::Test::homeDir(), true)));
        QVERIFY(storeHasKey());
        restart();
        QCOMPARE(names(), defaults);
    }

    // Paths are resolved again from their text: a folder inside an archive
    // becomes the path into the archive, an archive bookmarked as a folder
    // stays a folder (its root). What is missing, empty, no folder or only
    // found under another text stays.
    void refreshResolvesPathsIntoArchives()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "a"));
        QVERIFY(tree.makeFile(QStringLiteral("x/note.txt"), "n"));
        // A link to a folder is a trap for refresh(): following it would replace the path with
        // that of "x".
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("x")));
        // Typed text loses its line breaks; a stored name keeps them.
        QVERIFY(tree.makeDir(QStringLiteral("a\nb")));
        // If refresh() treated the stored path as typed text, "a\nb" would become "ab". That
        // folder exists, so the wrong path would resolve without an error and only the comparison
        // below would catch it.
        QVERIFY(tree.makeDir(QStringLiteral("ab")));
        const QString archive = tree.path(QStringLiteral("x/a.zip"));
        // Run from inside "src", so that the entry in the archive is "docs" and not a longer path.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "docs"}, tree.path(QStringLiteral("src"))), 0);
        // The order matters: the first two bookmarks are checked one by one for their new paths,
        // and the loop from index 2 expects all the others unchanged.
        const QList<Bookmark> list{makeBookmark(QStringLiteral("docs"), archive + QStringLiteral("/docs")),
                                   makeBookmark(QStringLiteral("root"), archive),
                                   makeBookmark(QStringLiteral("plain"), tree.path(QStringLiteral("x"))),
                                   makeBookmark(QStringLiteral("missing"), tree.path(QStringLiteral("gone"))),
                                   makeBookmark(QStringLiteral("file"), tree.path(QStringLiteral("x/note.txt"))),
                                   makeBookmark(QStringLiteral("link"), tree.path(QStringLiteral("link"))),
                                   makeBookmark(QStringLiteral("newline"), tree.path(QStringLiteral("a\nb"))),
                                   makeBookmark(QStringLiteral("empty"), QString())};
        startWith(list);
        QVERIFY(list.last().path.isNull());

        // Made after startWith(), so that it counts only what refresh() sends.
        QSignalSpy spy(bookmarks(), &Bookmarks::changed);
        bookmarks()->refresh();
        // One signal for the whole pass, although two bookmarks get a new path.
        QCOMPARE(spy.count(), 1);
        const QList<Bookmark>& items = bookmarks()->items();
        QCOMPARE(items.size(), list.size());
        // The root is built from the archive as a file, hence false, although the bookmark itself
        // names it as a folder.
        const Path root = Path::archiveRoot(Path::fromString(archive, false));
        QCOMPARE(items.at(0).path, root.childDir(QStringLiteral("docs")));
        QVERIFY(items.at(0).path.isArchived());
        QCOMPARE(items.at(1).path, root);
        QVERIFY(items.at(1).path.isDir());
        // Compared with the list as it was put in, so a bookmark that was altered, dropped or
        // moved is reported by its name.
        for (int i = 2; i < list.size(); ++i)
            QVERIFY2(items.at(i).path == list.at(i).path, qPrintable(list.at(i).name));
        // The archived paths keep their text, so the look-ups still find them.
        QVERIFY(bookmarks()->contains(list.at(0).path));
        // The search uses the plain folder path from before the refresh and finds the archive
        // root, because look-ups compare the text of the paths.
        QCOMPARE(bookmarks()->findIndexByPath(list.at(1).path), 1);
    }

    // Refreshing stores nothing: no list appears in place of the defaults,
    // and a stored list is left as it was until the next change saves the
    // resolved paths, in the same text.
    void refreshSavesNothing()
    {
        // The list is still the built-in one here. If a refresh saved it, the defaults would be
        // fixed in the store without any edit by the user.
        bookmarks()->refresh();
        QVERIFY(!storeHasKey());

        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/docs/a.txt"), "a"));
        const QString archive = tree.path(QStringLiteral("a.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "docs"}, tree.path(QStringLiteral("src"))), 0);
        const QString docs = archive + QStringLiteral("/docs");
        startWith({makeBookmark(QStringLiteral("docs"), docs)});
        // A stored form that a save would not write (no name, no shortcut), so that any save shows.
        CoreObjects::settings()->setValue(bookmarksKey, QVariantList{QVariantMap{{QStringLiteral("path"), docs}}});
        // Put into the file before the refresh, so the comparison below starts from a known stored
        // state.
        CoreObjects::settings()->sync();
        bookmarks()->refresh();
        // Proves that the refresh did change the list in memory; otherwise an untouched store
        // would say nothing.
        QVERIFY(bookmarks()->items().at(0).path.isArchived());
        CoreObjects::settings()->sync();
        // A save would have written the name "docs" as well, so an exact match rules one out.
        QCOMPARE(CoreObjects::settings()->value(bookmarksKey),
                 QVariant(QVariantList{QVariantMap{{QStringLiteral("path"), docs}}}));

        // The first real change saves, and it puts out both the resolved bookmark and the new one.
        bookmarks()->addBookmark(makeBookmark(QStringLiteral("other"), QStringLiteral("/other")));
        const QVariantList stored = CoreObjects::settings()->value(bookmarksKey).toList();
        QCOMPARE(stored.size(), 2);
        // The resolved path is stored as the same text as before, so nothing in the file tells
        // that it leads into an archive.
        QCOMPARE(stored.at(0).toMap().value(QStringLiteral("path")), QVariant(docs));
        restart();
        // Loading makes a plain folder path from the text again. Being archived is not stored, so
        // it takes another refresh() after each start.
        QCOMPARE(bookmarks()->items().at(0).path, Path::fromString(docs, true));
        QVERIFY(!bookmarks()->items().at(0).path.isArchived());
    }

    // Two runs of the program on one account: the other one (a process of
    // its own) changes the bookmarks and ends while this one runs, then this
    // one changes them. Nothing either did is lost, and nothing of the
    // other's comes back for this one's list in memory.
    void twoInstancesKeepEachOthersChanges_data()
    {
        // "there" is the step of the other process, "here" the step of this one, and "stored" the
        // names expected after the next start.
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("here");
        QTest::addColumn<QStringList>("stored");

        QTest::newRow("added in both") << "add theirs" << "add mine" << QStringList{"A", "B", "C", "theirs", "mine"};
        // The list in memory still has B when "mine" is added. Writing it out whole would give A,
        // B, C, mine and bring B back; the change has to go into the stored A, C instead.
        QTest::newRow("removed there, added here") << "remove B" << "add mine" << QStringList{"A", "C", "mine"};
        QTest::newRow("added there, removed here") << "add theirs" << "remove B" << QStringList{"A", "C", "theirs"};
        // Each side renames a different bookmark, and this one still knows the old name B. The
        // stored list must end up with both new names.
        QTest::newRow("renamed in both") << "rename B Bee" << "rename C Sea" << QStringList{"A", "Bee", "Sea"};
        // C goes to the front of A, B, C, theirs, and the bookmark unknown to this instance keeps
        // its place at the end.
        QTest::newRow("added there, moved here") << "add theirs" << "move 2 0"
                                                 << QStringList{"C", "A", "B", "theirs"};
    }

    void twoInstancesKeepEachOthersChanges()
    {
        QFETCH(QString, there);
        QFETCH(QString, here);
        QFETCH(QStringList, stored);
        // The child process runs this same function, and there step() is not empty. It makes its
        // change and returns, leaving the checks to the process that started it.
        if (!OtherInstance::step().isEmpty()) {
            // init() has already made a core in the child; starting it over with join puts it on
            // the list of the waiting test, so that its change arrives there.
            m_core->restart(&OtherInstance::join);
            QVERIFY(change(OtherInstance::step()));
            return;
        }

        startWith({makeBookmark(QStringLiteral("A"), QStringLiteral("/a")),
                   makeBookmark(QStringLiteral("B"), QStringLiteral("/b")),
                   makeBookmark(QStringLiteral("C"), QStringLiteral("/c"))});
        // Begins from what is stored, so that memory and file agree before the other process
        // changes the file.
        restart();
        const OB::Test::ChildRun other = OtherInstance::run(there);
        // On failure the child's own output is shown, since its checks do not appear in this
        // process otherwise.
        QVERIFY2(other.passed, other.output.constData());
        // Read once: the other's change shows from the next start.
        QCOMPARE(names(), (QStringList{"A", "B", "C"}));
        // Made while the list in memory is out of date, which is the case under test.
        QVERIFY(change(here));
        // Only a new start reads the store again, so what is compared next is the outcome of both
        // changes and not this instance's memory.
        restart();
        QCOMPARE(names(), stored);
    }

    // Another instance that hangs (stopped) while it holds the lock of the
    // shared lists: a change here does not wait for it, nor is it written
    // without the lock. It is kept, with every change made until the lock is
    // free, and then put into the list stored now: nothing of either
    // instance is lost.
    void changesWaitForTheLockWithoutWaiting()
    {
        // This branch runs only in the child process; in the process that started it, step() is
        // empty and the test goes on below.
        if (OtherInstance::step() == QLatin1String("add theirs")) {
            m_core->restart(&OtherInstance::join);
            QVERIFY(change(OtherInstance::step()));
            return;
        }
        startWith({makeBookmark(QStringLiteral("A"), QStringLiteral("/a")),
                   makeBookmark(QStringLiteral("B"), QStringLiteral("/b"))});
        restart();
        const OB::Test::ChildRun other = OtherInstance::run(QStringLiteral("add theirs"));
        QVERIFY2(other.passed, other.output.constData());
        // Opens the settings file anew at every call, so it takes in what another process has
        // written, and gives the names in stored order. It does not go through the bookmark list,
        // which may be ahead of the file.
        const auto storedOnDisk = [] {
            QSettings disk(CoreObjects::settings()->fileName(), QSettings::IniFormat);
            QStringList stored;
            for (const QVariant& bookmark : disk.value(bookmarksKey).toList())
                stored.append(bookmark.toMap().value(QStringLiteral("name")).toString());
            return stored;
        };
        QCOMPARE(storedOnDisk(), (QStringList{"A", "B", "theirs"}));

        // Held through a pointer, so that the test can let go of the lock at a chosen moment
        // further down.
        auto holder = std::make_unique<OB::Test::LockHolder>(OB::SharedListsLock::filePath());
        // Without a lock that is really held, the changes would be written at once and the test
        // would check something else.
        QVERIFY(holder->isLocked());
        QSignalSpy changed(bookmarks(), &Bookmarks::changed);
        QVERIFY(change(QStringLiteral("add mine")));
        // Two changes of different kinds are left waiting, so that keeping only the latest one
        // would show.
        QVERIFY(change(QStringLiteral("rename A Ay")));
        // Done here at once; not on disk while the other holds the lock.
        QCOMPARE(changed.size(), 2);
        // "theirs" is missing here, since the list in memory was read before the other process
        // added it.
        QCOMPARE(names(), (QStringList{"Ay", "B", "mine"}));
        QCOMPARE(storedOnDisk(), (QStringList{"A", "B", "theirs"}));
        // Looked for again and again while it is held.
        QVERIFY(OB::Test::TimerClock::advance(QCoreApplication::instance(), 5000) > 0);
        QCOMPARE(storedOnDisk(), (QStringList{"A", "B", "theirs"}));

        holder.reset();
        // The kept changes are replayed on what is stored now: A, B, theirs becomes A, B, theirs,
        // mine, and then Ay, B, theirs, mine. This happens in the event loop some time after the
        // release, so the check is repeated until it holds.
        QTRY_COMPARE(storedOnDisk(), (QStringList{"Ay", "B", "theirs", "mine"}));
        restart();
        // The new start also shows "theirs", so the merged list is what a later run works with.
        QCOMPARE(names(), (QStringList{"Ay", "B", "theirs", "mine"}));
    }

    // A change still waiting for the lock when the list goes is written then.
    void keptChangeIsWrittenAtTheEnd()
    {
        // Stored before the lock is taken, so only the change made further down has to wait for
        // it.
        startWith({makeBookmark(QStringLiteral("A"), QStringLiteral("/a"))});
        restart();
        auto holder = std::make_unique<OB::Test::LockHolder>(OB::SharedListsLock::filePath());
        QVERIFY(holder->isLocked());
        // Accepted although the lock is taken; until the restart it exists only in this process.
        QVERIFY(change(QStringLiteral("add mine")));
        // A holder that ended (killed) leaves its lock to be taken over.
        holder->kill();
        // Ends the current list and loads a new one. The waiting change has to be written in
        // between, or the new list would hold A alone.
        restart();
        QCOMPARE(names(), (QStringList{"A", "mine"}));
    }
};

OB_TEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
