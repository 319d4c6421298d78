/*
 * Runs real searches over small temporary trees and checks which items are reported, with which
 * match counts, in which order and how a search ends. runSearch() starts the thread, collects its
 * reports while it works and returns them after it has finished. hits() then turns them into short
 * "path|count" texts that the tests compare. A report with a null path marks the end of a search,
 * also of an interrupted one. The tests that interrupt do so from the static step hook, which is
 * taken out again after a test.
 */
#include "core/paths/textsearchparams.h"
#include "gui/tools/searchthread.h"

#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "textsamples.h"
#include "treeguitest.h"

#include <QAtomicInt>

// Test data columns hold their values by meta type, so both types are declared before addColumn()
// and QFETCH use them.
Q_DECLARE_METATYPE(OB::SearchParams)
Q_DECLARE_METATYPE(OB::TextSearchParams)

using OB::Path;
using OB::SearchParams;
using OB::SearchResults;
using OB::SearchThread;

namespace {

// makeTree() gives each of its items one of these two modification times, so the time bounds in
// the tests have exact answers.
constexpr qint64 older = 1500000000;
constexpr qint64 newer = 1600000000;

// One emission of progressReported: the path it names and the hits it brings, which may be none.
struct Report
{
    Path path;
    SearchResults results;
};

// Runs one search to its end and keeps every report, in order.
QList<Report> runSearch(const SearchParams& params, SearchThread** running = nullptr)
{
    // Declared before the thread, so it is destroyed after it and the connected lambda never
    // writes to a list that is gone.
    QList<Report> reports;
    SearchThread thread(params, nullptr);
    // Handed out before start(), so a step hook can already interrupt the thread at the first
    // item. The thread is a local object: the pointer must not be used after this function
    // returns.
    if (running)
        *running = &thread;
    // Direct: the reports are kept on the search thread; wait() orders them before the reading.
    QObject::connect(&thread, &SearchThread::progressReported, &thread,
                     [&reports](const Path& path, const SearchResults& results) { reports.append({path, results}); },
                     Qt::DirectConnection);
    thread.start();
    // Ends the whole test program, because going on would destroy a QThread that is still running.
    // A search that blocks thus shows up after 60 seconds.
    if (!thread.wait(60000))
        qFatal("the search did not end");
    return reports;
}

}

class SearchThreadTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void cleanupFunction() override
    {
        // The hook is static and the tests' hooks capture their local variables by reference. Left
        // in place, it would be called in the next test with references to variables that no
        // longer exist.
        SearchThread::setStepHook({});
        TreeGuiTest::cleanupFunction();
    }

    Path root() const { return Path::fromString(m_tree->root(), true); }

    // Each hit as its path below the tree ("/" after a folder) and its count.
    QStringList hits(const QList<Report>& reports) const
    {
        QStringList found;
        for (const Report& report : reports) {
            for (const OB::SearchResult& result : report.results) {
                QString name = result.pathInfo.path.toString().mid(m_tree->root().size() + 1);
                // The slash tells a folder from a file of the same name. It is added only when
                // missing, so that "arc.zip/" does not get two.
                if (result.pathInfo.path.isDir() && !name.endsWith(QLatin1Char('/')))
                    name += QLatin1Char('/');
                found << QStringLiteral("%1|%2").arg(name).arg(result.matchCount);
            }
        }
        return found;
    }

    // Makes the comparison independent of the order in which items are visited. Texts sort by
    // character code and "|" comes after the letters, which is why ".hidden/c.txt|1" stands before
    // ".hidden/|1" in the expected lists.
    QStringList sortedHits(const QList<Report>& reports) const
    {
        QStringList found = hits(reports);
        found.sort();
        return found;
    }

    // A tree with one item for each special case: hidden files and folders, an empty file, a line
    // break in a name, binary data and a link to a folder. A search that entered the link would
    // report b.txt a second time.
    void makeTree()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two one\n"));
        // The length 8 is given because the text holds null bytes, where the array would otherwise
        // end. "one" occurs once among them, so the file is a hit only when binary files are
        // searched.
        QVERIFY(m_tree->makeFile(QStringLiteral("big.bin"), QByteArray("\0\0one\0\x01\x02", 8) + QByteArray(200, '\0')));
        QVERIFY(m_tree->makeFile(QStringLiteral("line\nbreak.txt"), "one\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("empty.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral(".h.txt"), "x"));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/b.txt"), "ONE one\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral(".hidden/c.txt"), "one"));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("link"), QStringLiteral("sub")));
        // Times are set after everything has been created, since adding an entry to a folder
        // changes the modification time of that folder.
        for (const char* name : {"a.txt", "line\nbreak.txt", "empty.txt", ".h.txt", ".hidden/c.txt", "sub", ".hidden", "link"})
            QVERIFY(m_tree->setTime(QString::fromUtf8(name), older));
        for (const char* name : {"big.bin", "sub/b.txt"})
            QVERIFY(m_tree->setTime(QString::fromUtf8(name), newer));
    }

private slots:
    // The closing report comes even when there was nothing to search, so whoever waits for it is
    // not left waiting.
    void noRootsGiveOneEmptyFinalReport()
    {
        SearchParams params;
        const QList<Report> reports = runSearch(params);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().path.isNull());
        QVERIFY(reports.first().results.isEmpty());
    }

    void searchByName_data()
    {
        QTest::addColumn<SearchParams>("params");
        QTest::addColumn<QStringList>("expected");
        // The root that is searched is not itself among the hits. Without a text to look for, the
        // count of a hit is 1.
        const QStringList everything{".h.txt|1", ".hidden/c.txt|1", ".hidden/|1", "a.txt|1", "big.bin|1",
                                     "empty.txt|1", "line\nbreak.txt|1", "link/|1", "sub/b.txt|1", "sub/|1"};
        SearchParams p;
        QTest::newRow("everything") << p << everything;
        // Back to the defaults before each case, so that a row differs from a plain search only in
        // the fields set right above it.
        p = {};
        p.searchDirs = false;
        QTest::newRow("files only") << p
                                    << QStringList{".h.txt|1", ".hidden/c.txt|1", "a.txt|1", "big.bin|1",
                                                   "empty.txt|1", "line\nbreak.txt|1", "sub/b.txt|1"};
        p = {};
        p.searchFiles = false;
        QTest::newRow("folders only; a link to a folder is tested, not entered")
            << p << QStringList{".hidden/|1", "link/|1", "sub/|1"};
        p = {};
        p.includeHidden = false;
        QTest::newRow("hidden items neither reported nor entered")
            << p << QStringList{"a.txt|1", "big.bin|1", "empty.txt|1", "line\nbreak.txt|1", "link/|1", "sub/b.txt|1",
                                "sub/|1"};
        p = {};
        p.searchHiddenDirs = false;
        QTest::newRow("a hidden folder reported, not entered")
            << p << QStringList{".h.txt|1", ".hidden/|1", "a.txt|1", "big.bin|1", "empty.txt|1",
                                "line\nbreak.txt|1", "link/|1", "sub/b.txt|1", "sub/|1"};
        p = {};
        p.searchSubfolders = false;
        QTest::newRow("no subfolders") << p
                                       << QStringList{".h.txt|1", ".hidden/|1", "a.txt|1", "big.bin|1", "empty.txt|1",
                                                      "line\nbreak.txt|1", "link/|1", "sub/|1"};
        p = {};
        // Drops empty.txt with its 0 bytes, and the folders as well, whatever size they have on
        // disk.
        p.minSize = 1;
        QTest::newRow("a minimum size passes no folder")
            << p << QStringList{".h.txt|1", ".hidden/c.txt|1", "a.txt|1", "big.bin|1", "line\nbreak.txt|1",
                                "sub/b.txt|1"};
        p = {};
        p.maxSize = 0;
        QTest::newRow("a maximum size passes no folder") << p << QStringList{"empty.txt|1"};
        p = {};
        // Both bounds are the same second, so items are found only if each bound includes its own
        // value.
        p.minModified = newer;
        p.maxModified = newer;
        QTest::newRow("both time bounds inclusive") << p << QStringList{"big.bin|1", "sub/b.txt|1"};
        p = {};
        p.maxModified = older;
        // Folders are left out, because they carry the older time too and would pass.
        p.searchDirs = false;
        QTest::newRow("only a latest time")
            << p << QStringList{".h.txt|1", ".hidden/c.txt|1", "a.txt|1", "empty.txt|1", "line\nbreak.txt|1"};
        p = {};
        p.namePattern = QStringLiteral("*.TXT");
        QTest::newRow("name pattern ignoring case")
            << p << QStringList{".h.txt|1", ".hidden/c.txt|1", "a.txt|1", "empty.txt|1", "line\nbreak.txt|1",
                                "sub/b.txt|1"};
        p = {};
        p.namePattern = QStringLiteral("*.TXT");
        p.nameCaseSensitive = true;
        QTest::newRow("case-sensitive name pattern") << p << QStringList{};
        p = {};
        // Only the name is given here; the filter itself is added in the test function before the
        // search runs.
        p.predefinedFilter = QStringLiteral("Binaries");
        QTest::newRow("predefined filter") << p << QStringList{"big.bin|1"};
        p = {};
        p.predefinedFilter = QStringLiteral("No such filter");
        QTest::newRow("an unknown filter name is no filter") << p << everything;
    }

    void searchByName()
    {
        QFETCH(SearchParams, params);
        QFETCH(QStringList, expected);
        makeTree();
        OB::CoreObjects::predefinedFilters()->addFilter(
            OB::PredefinedFilter(QStringLiteral("Binaries"), OB::PredefinedFilter::ByExtension, {"bin"}));
        // Filled in here and not in the rows, because Qt Test calls the data function once, before
        // the set-up for the single rows.
        params.searchPaths = {root()};
        const QList<Report> reports = runSearch(params);
        QCOMPARE(sortedHits(reports), expected);
        QVERIFY(reports.last().path.isNull());
        // Only the last report may have a null path; an earlier one would look like the end of the
        // search.
        for (int i = 0; i + 1 < reports.size(); ++i)
            QVERIFY(!reports.at(i).path.isNull());
    }

    // The three flags after the text are case sensitivity, whole words and regular expression.
    // Matches are counted, not lines: "one two one" gives 2 for a.txt.
    void searchByText_data()
    {
        QTest::addColumn<OB::TextSearchParams>("text");
        QTest::addColumn<bool>("binaryFiles");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("counts per file")
            << OB::TextSearchParams{"one", false, false, false} << false
            << QStringList{".hidden/c.txt|1", "a.txt|2", "line\nbreak.txt|1", "sub/b.txt|2"};
        // "ONE one" holds the upper-case form once, so the count of sub/b.txt falls from 2 to 1.
        QTest::newRow("case-sensitive") << OB::TextSearchParams{"ONE", true, false, false} << false
                                        << QStringList{"sub/b.txt|1"};
        QTest::newRow("binary files too") << OB::TextSearchParams{"one", false, false, false} << true
                                          << QStringList{".hidden/c.txt|1", "a.txt|2", "big.bin|1",
                                                         "line\nbreak.txt|1", "sub/b.txt|2"};
        // The end of the data counts as one more, empty, line.
        QTest::newRow("empty text matches once more than the lines hold")
            << OB::TextSearchParams{"^$", false, false, true} << true
            << QStringList{".h.txt|1", ".hidden/c.txt|1", "a.txt|1", "big.bin|1", "empty.txt|1", "line\nbreak.txt|1",
                           "sub/b.txt|1"};
        // Binary files are let in as well, so the empty result is due to the expression alone.
        QTest::newRow("an invalid expression matches nothing")
            << OB::TextSearchParams{"(", false, false, true} << true << QStringList{};
    }

    void searchByText()
    {
        QFETCH(OB::TextSearchParams, text);
        QFETCH(bool, binaryFiles);
        QFETCH(QStringList, expected);
        makeTree();
        SearchParams params;
        params.searchDirs = false;
        params.binaryFiles = binaryFiles;
        params.textSearchParams = text;
        params.searchPaths = {root()};
        QCOMPARE(sortedHits(runSearch(params)), expected);
    }

    // UTF-16 without a mark is read as UTF-16: its words are found, and a
    // digit is not found in the low byte of a letter.
    void wideTextIsSearchedAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<OB::TextSearchParams>("search");
        QTest::addColumn<int>("count");
        // Each sample runs in both byte orders. The expected number is counted in the text itself
        // with case respected, which is why the search is case-sensitive too.
        for (const OB::Test::TextSample& sample : OB::Test::textSamples()) {
            for (const bool bigEndian : {false, true}) {
                QTest::addRow("%s, UTF-16%s", sample.tag, bigEndian ? "BE" : "LE")
                    << sample.text << bigEndian << OB::TextSearchParams{sample.word, true, false, false}
                    << int(sample.text.count(sample.word));
            }
        }
        // The text has two numbers, 5 and 100. The digit 5 is therefore expected once and the
        // expression [0-9]+ twice. The letter "е" is U+0435 with the low byte 0x35, the code of
        // "5", so a search by single bytes would count more.
        const QString russian = QStringLiteral("Скидка 5 процентов, цена 100 рублей\n");
        // The low bytes of "е" and "о" are the digits 5 and 1.
        QTest::newRow("a digit among Cyrillic letters") << russian << false << OB::TextSearchParams{"5", true, false, false}
                                                        << 1;
        QTest::newRow("digits among Cyrillic letters, an expression")
            << russian << true << OB::TextSearchParams{"[0-9]+", false, false, true} << 2;
        QTest::newRow("without case") << QStringLiteral("The quick brown fox.\n") << false
                                      << OB::TextSearchParams{"FOX", false, false, false} << 1;
        // The plain word and the one in curly quotes count, "someone" does not: 2. Curly quotes
        // thus have to be taken as the end of a word.
        QTest::newRow("whole words") << QStringLiteral("one someone “one”\n") << true
                                     << OB::TextSearchParams{"one", false, true, false} << 2;
    }

    void wideTextIsSearchedAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(bool, bigEndian);
        QFETCH(OB::TextSearchParams, search);
        QFETCH(int, count);
        QVERIFY(m_tree->makeFile(QStringLiteral("wide.txt"), OB::Test::utf16(text, bigEndian)));
        // A file of plain 8-bit text next to the wide one, which must not become a hit.
        QVERIFY(m_tree->makeFile(QStringLiteral("other.txt"), "nothing\n"));
        SearchParams params;
        params.searchDirs = false;
        params.textSearchParams = search;
        params.searchPaths = {root()};
        QCOMPARE(hits(runSearch(params)), QStringList{QStringLiteral("wide.txt|%1").arg(count)});
    }

    // A match across the end of a piece of a very long line is not seen.
    void longLinesAreReadInPieces()
    {
        // The first line has its "abc" at offsets 1048574 to 1048576, so a piece that ends after
        // 1048576 bytes separates "ab" from "c". The count of 1 comes from the short second line,
        // which also shows that reading goes on properly after the long one.
        QByteArray content(1048575, 'a');
        content += "bc\nabc\n";
        QVERIFY(m_tree->makeFile(QStringLiteral("long.txt"), content));
        SearchParams params;
        params.textSearchParams.text = QStringLiteral("abc");
        params.searchPaths = {root()};
        QCOMPARE(hits(runSearch(params)), QStringList{"long.txt|1"});
    }

    // A FIFO is never opened for reading, which would wait for a writer forever.
    void aFifoDoesNotBlockTheSearch()
    {
        QVERIFY(m_tree->makeFifo(QStringLiteral("pipe.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral("z.txt"), "one"));
        SearchParams params;
        // Lets binary files in, so that this setting cannot be what keeps the pipe from being
        // read. If the search did block on it, the time limit in runSearch() would end the
        // program.
        params.binaryFiles = true;
        params.textSearchParams.text = QStringLiteral("one");
        params.searchPaths = {root()};
        QCOMPARE(hits(runSearch(params)), QStringList{"z.txt|1"});
    }

    // The two settings apply to what is found below a root, not to the root itself, which was
    // asked for by name. c.txt is reported because its own name is not hidden.
    void aHiddenRootIsSearched()
    {
        makeTree();
        SearchParams params;
        params.includeHidden = false;
        params.searchHiddenDirs = false;
        params.searchPaths = {treeDir(QStringLiteral(".hidden"))};
        QCOMPARE(hits(runSearch(params)), QStringList{".hidden/c.txt|1"});
    }

    void rootsAreSearchedInTheirOrder()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("x/1.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral("y/2.txt")));
        SearchParams params;
        // y comes before x on purpose: the hits are compared unsorted, so a search that sorted its
        // roots would fail.
        params.searchPaths = {treeDir(QStringLiteral("y")), treeDir(QStringLiteral("x"))};
        QCOMPARE(hits(runSearch(params)), (QStringList{"y/2.txt|1", "x/1.txt|1"}));
    }

    void abortStopsBeforeTheNextItem()
    {
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            QVERIFY(m_tree->makeFile(QString::fromUtf8(name)));
        SearchThread* thread = nullptr;
        // Captures the pointer by reference, since it is still null here and runSearch() fills it
        // in later. The hook is called for 2.txt before that item is reported, so 1.txt stays the
        // only hit. This relies on the files being visited in the order of their names.
        SearchThread::setStepHook([&thread](const Path& path) {
            if (path.name() == QLatin1String("2.txt"))
                thread->requestInterruption();
        });
        SearchParams params;
        params.searchPaths = {root()};
        const QList<Report> reports = runSearch(params, &thread);
        QCOMPARE(hits(reports), QStringList{"1.txt|1"});
        // An interrupted search still sends its closing report.
        QVERIFY(reports.last().path.isNull());
    }

    void aFileWhoseReadingWasAbortedIsNoHit()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("1.txt"), "one\none\none\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("2.txt"), "one\n"));
        SearchThread* thread = nullptr;
        int steps = 0;
        // The item itself, its first line, then the second line.
        SearchThread::setStepHook([&](const Path& path) {
            // Steps are counted for 1.txt alone, since the name is compared first. At the third
            // step the first line has already given a match, yet the file must not be reported
            // with a partial count.
            if (path.name() == QLatin1String("1.txt") && ++steps == 3)
                thread->requestInterruption();
        });
        SearchParams params;
        params.textSearchParams.text = QStringLiteral("one");
        params.searchPaths = {root()};
        const QList<Report> reports = runSearch(params, &thread);
        // Still 3, so the third line of the file was never reached. 2.txt is no hit either, as the
        // search ended there.
        QCOMPARE(steps, 3);
        QCOMPARE(hits(reports), QStringList{});
        QVERIFY(reports.last().path.isNull());
    }

    void archivesAreSearchedWhole_data()
    {
        QTest::addColumn<bool>("searchArchives");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // "arc.zip/" is the top folder inside the archive and "arc.zip" the file on disk, so the
        // archive gives two hits besides those of its members.
        QTest::newRow("every item, hidden or deep") << true << QString()
                                                    << QStringList{"arc.zip/.inner.txt|1", "arc.zip/deep/d1/leaf.txt|1",
                                                                   "arc.zip/deep/d1/|1", "arc.zip/deep/|1",
                                                                   "arc.zip/top.txt|1", "arc.zip/|1", "arc.zip|1"};
        QTest::newRow("not entered") << false << QString() << QStringList{"arc.zip|1"};
        // The members do contain "one", so a search that read them would report hits below
        // arc.zip/.
        QTest::newRow("contents never read") << true << QStringLiteral("one") << QStringList{};
    }

    void archivesAreSearchedWhole()
    {
        QFETCH(bool, searchArchives);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QVERIFY(m_tree->makeFile(QStringLiteral("src/top.txt"), "one"));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/.inner.txt"), "one"));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/deep/d1/leaf.txt"), "one"));
        // Runs inside src, so the members get names without "src/" in front. The hidden file is
        // listed by name, and 0 is the exit code of success.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", m_tree->path(QStringLiteral("arc.zip")), "top.txt", ".inner.txt",
                                        "deep"},
                                       m_tree->path(QStringLiteral("src"))),
                 0);
        SearchParams params;
        // Hidden items and subfolders are switched off for the disk. That .inner.txt and
        // deep/d1/leaf.txt are still expected shows that neither setting limits the search inside
        // an archive.
        params.includeHidden = false;
        params.searchSubfolders = false;
        params.searchArchives = searchArchives;
        params.binaryFiles = true;
        params.textSearchParams.text = text;
        params.searchPaths = {root()};
        QStringList found = sortedHits(runSearch(params));
        // The source folder lies in the same root and is reported too; it has no part in what is
        // tested here.
        found.removeIf([](const QString& hit) { return hit.startsWith(QLatin1String("src")); });
        // The archive file itself is a binary file like any other: tiny
        // members are stored as they are, so its own bytes may match.
        if (!text.isEmpty())
            found.removeIf([](const QString& hit) { return hit.startsWith(QLatin1String("arc.zip|")); });
        QCOMPARE(found, expected);
    }
};

OB_GUI_TEST_MAIN(SearchThreadTest)

#include "tst_searchthread.moc"
