/*
 * Checks how a Filter decides whether an item passes its three lists: extensions, dates and names
 * of predefined filters. Extension and date tests use path infos built from fixed values, while
 * predefined filters are tried on real files in a temporary tree, because some of them look at the
 * content. The tree is made once and shared, but a fresh core with loaded predefined filters is
 * set up before a test function or data row runs and dropped after it. Most tests pair a data
 * function, which fills the rows, with a function of the same name that runs once per row.
 */
#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"

#include "privatecore.h"
#include "temptree.h"
#include "testmain.h"

#include <memory>
#include <time.h>

using OB::Filter;
using OB::Path;
using OB::PathInfo;

namespace {

// 2024-05-01 23:30:00 UTC.
constexpr qint64 lateOnMayFirst = 1714606200;

// The mode 0100644 marks a regular file, and the time defaults to one whose local date depends on
// the zone.
PathInfo fileInfo(const QString& text, qint64 timestamp = lateOnMayFirst)
{
    return PathInfo(Path(text), 10, timestamp, 0100644);
}

// The second argument of fromString sets the folder flag, because the texts passed here have no
// trailing slash to show it.
PathInfo dirInfo(const QString& text, qint64 timestamp = lateOnMayFirst)
{
    return PathInfo(Path::fromString(text, true), 0, timestamp, 040755);
}

// Sets the local time zone for one test and puts back UTC after it.
class ScopedTimeZone
{
public:
    // The C library reads TZ again in tzset(), so changing the variable alone would not reliably
    // change local dates.
    explicit ScopedTimeZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs also when a failed check returns early from the test, so a Tokyo row cannot shift the
    // dates of later rows.
    ~ScopedTimeZone()
    {
        qputenv("TZ", "UTC");
        tzset();
    }
};

}

class TestFilter : public QObject
{
    Q_OBJECT

private:
    // Replaced around each test function and data row, unlike the tree, which lives as long as the
    // test object.
    std::unique_ptr<OB::Test::PrivateCore> m_core;
    OB::Test::TempTree m_tree;

    // Reads the info from disk, so the folder kind comes from the real item and not from the
    // spelling of the path.
    PathInfo real(const QString& rel) const { return OB::FileSystem::getPathInfo(Path(m_tree.path(rel))); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        QVERIFY(m_tree.makeFile(QStringLiteral("notes.txt"), "plain words\n"));
        QVERIFY(m_tree.makeFile(QStringLiteral("photo.png"),
                                QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489")));
        QVERIFY(m_tree.makeFile(QStringLiteral("a.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
        // A folder named like a text file, so a filter that looked at the name alone would give
        // the wrong answer for it.
        QVERIFY(m_tree.makeDir(QStringLiteral("docs.txt")));
    }

    void init()
    {
        m_core = std::make_unique<OB::Test::PrivateCore>();
        QVERIFY(m_core->isValid());
        // The rows name filters such as "Text files" as plain text, so these must be registered
        // before any matching.
        OB::CoreObjects::predefinedFilters()->load();
    }

    // Destroys the core before the next init() builds one. Without this, the assignment there
    // would construct the new core while the old one still lives.
    void cleanup() { m_core.reset(); }

    void nullFilterMatchesEverything()
    {
        const Filter filter;
        QVERIFY(filter.isNull());
        QVERIFY(filter.match(fileInfo("/d/a.txt")));
        QVERIFY(filter.match(dirInfo("/d/sub")));
        // Without a date list a missing time does no harm; with one, time 0 fails, as the date
        // rows show.
        QVERIFY(filter.match(fileInfo("/d/no-time", 0)));
    }

    void extensions_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<PathInfo>("info");
        QTest::addColumn<bool>("matches");

        // Upper case here against "a.txt" in the rows shows that case is ignored.
        const QStringList txt{"TXT"};
        QTest::newRow("other case") << txt << fileInfo("/d/a.txt") << true;
        QTest::newRow("one of several") << QStringList{"doc", "txt"} << fileInfo("/d/a.txt") << true;
        QTest::newRow("other extension") << txt << fileInfo("/d/a.doc") << false;
        // Just "gz" counts as the extension of "a.tar.gz", so an entry "tar.gz" cannot match it.
        QTest::newRow("last extension only") << QStringList{"tar.gz"} << fileInfo("/d/a.tar.gz") << false;
        QTest::newRow("whole extension") << txt << fileInfo("/d/a.txtx") << false;
        QTest::newRow("no extension") << txt << fileInfo("/d/Makefile") << false;
        // A folder fails an extension list even when its name ends in ".txt".
        QTest::newRow("folder with the extension") << txt << dirInfo("/d/docs.txt") << false;
        QTest::newRow("folder without extension") << txt << dirInfo("/d/docs") << false;
    }

    void extensions()
    {
        QFETCH(QStringList, extensions);
        QFETCH(PathInfo, info);
        QFETCH(bool, matches);
        const Filter filter(extensions, {}, {});
        QVERIFY(!filter.isNull());
        // Both calls must agree, since the two empty lists put no condition on the item.
        QCOMPARE(filter.matchExtension(info), matches);
        QCOMPARE(filter.match(info), matches);
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<bool>("matches");

        QTest::newRow("same date in UTC") << QByteArray("UTC") << lateOnMayFirst << true;
        // Nine hours ahead it is already May 2nd there.
        QTest::newRow("next local date ahead of UTC") << QByteArray("Asia/Tokyo") << lateOnMayFirst << false;
        // One day earlier is April 30th 23:30 in UTC, which is already 08:30 on May 1st in Tokyo.
        QTest::newRow("local date behind UTC") << QByteArray("Asia/Tokyo") << lateOnMayFirst - 86400 << true;
        QTest::newRow("other date") << QByteArray("UTC") << lateOnMayFirst + 86400 << false;
        QTest::newRow("time 0 has no date") << QByteArray("UTC") << qint64(0) << false;
        QTest::newRow("negative time has no date") << QByteArray("UTC") << qint64(-5) << false;
    }

    void dates()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, timestamp);
        QFETCH(bool, matches);
        const ScopedTimeZone scopedZone(zone.constData());
        // One matching date is enough: the rows expected to match meet the second date, not the
        // first.
        const Filter filter({}, {QDate(2023, 1, 1), QDate(2024, 5, 1)}, {});
        QCOMPARE(filter.matchDate(fileInfo("/d/a.txt", timestamp)), matches);
        // Folders have dates too.
        QCOMPARE(filter.match(dirInfo("/d/sub", timestamp)), matches);
    }

    void timeZeroNeverMatchesEvenTheEpochDate()
    {
        // In UTC time 0 would fall on this very date, yet it stands for "no time". One second
        // later counts as a real time and matches.
        const Filter filter({}, {QDate(1970, 1, 1)}, {});
        QVERIFY(!filter.match(fileInfo("/d/a.txt", 0)));
        QVERIFY(filter.match(fileInfo("/d/a.txt", 1)));
    }

    void predefinedFilters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("matches");

        QTest::newRow("text file is a text file") << QStringList{"Text files"} << "notes.txt" << true;
        QTest::newRow("image is no text file") << QStringList{"Text files"} << "photo.png" << false;
        QTest::newRow("image by content") << QStringList{"Images"} << "photo.png" << true;
        QTest::newRow("one of two names") << QStringList{"Images", "Text files"} << "notes.txt" << true;
        QTest::newRow("archive by extension") << QStringList{"Archives"} << "a.zip" << true;
        QTest::newRow("folder") << QStringList{"Folders"} << "docs.txt" << true;
        QTest::newRow("folder is no file") << QStringList{"Files"} << "docs.txt" << false;
        // An unknown name matches nothing; it is not skipped as if the list were empty.
        QTest::newRow("unknown name") << QStringList{"No such filter"} << "notes.txt" << false;
        QTest::newRow("unknown name of a folder") << QStringList{"No such filter"} << "docs.txt" << false;
        // Filter names are case sensitive, unlike extensions.
        QTest::newRow("name in other case") << QStringList{"folders"} << "docs.txt" << false;
        // The names are alternatives, so one known match outweighs an unknown name beside it.
        QTest::newRow("unknown and known name") << QStringList{"No such filter", "Files"} << "a.zip" << true;
    }

    void predefinedFilters()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, item);
        QFETCH(bool, matches);
        const PathInfo info = real(item);
        // A missing item would let the rows that expect false succeed for the wrong reason.
        QVERIFY(!info.isNull());
        const Filter filter({}, {}, names);
        QCOMPARE(filter.matchPredefinedFilter(info), matches);
        QCOMPARE(filter.match(info), matches);
    }

    void predefinedFiltersAreLookedUpWhenMatching()
    {
        // The filter is built before "Mine" exists and is not changed afterwards. The same object
        // matches once the name is registered, so it must hold names and look them up on each
        // match.
        const Filter filter({}, {}, {"Mine"});
        const PathInfo info = real("notes.txt");
        QVERIFY(!filter.match(info));
        OB::CoreObjects::predefinedFilters()->addFilter(
            OB::PredefinedFilter("Mine", OB::PredefinedFilter::ByExtension, {"txt"}));
        QVERIFY(filter.match(info));
    }

    void everyListMustMatch_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("matches");

        QTest::newRow("all match") << QStringList{"txt"} << QStringList{"Text files"} << "notes.txt" << true;
        QTest::newRow("extension fails") << QStringList{"doc"} << QStringList{"Text files"} << "notes.txt" << false;
        QTest::newRow("filter fails") << QStringList{"txt"} << QStringList{"Binary files"} << "notes.txt" << false;
        QTest::newRow("folder fails the extension") << QStringList{"txt"} << QStringList{"Folders"} << "docs.txt"
                                                    << false;
    }

    void everyListMustMatch()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, names);
        QFETCH(QString, item);
        QFETCH(bool, matches);
        // Gives the real item a known date, May 1st in UTC, so the date list passes and the result
        // hangs on the other two lists.
        QVERIFY(m_tree.setTime(item, lateOnMayFirst));
        const PathInfo info = real(item);
        QCOMPARE(Filter(extensions, {QDate(2024, 5, 1)}, names).match(info), matches);
        // A date that does not match fails whatever the rest says.
        QVERIFY(!Filter(extensions, {QDate(2024, 5, 2)}, names).match(info));
    }
};

OB_TEST_MAIN(TestFilter)
#include "tst_filter.moc"
