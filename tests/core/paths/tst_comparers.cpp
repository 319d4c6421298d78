/*
 * Checks the path comparers and the sort functions that must agree with them. makeLess() wraps a
 * comparer as a plain function, so the same checks run over the four kinds; tables fix the
 * expected order of chosen pairs, and seeded random paths test the general rules. Sorted lists are
 * then judged by the comparers, which makes the comparer tests the base for the sort tests. The
 * default locale is shared state that steers the collation: tests that change it put American
 * English back at their end, since later tests count on it.
 */
#include "core/paths/comparers.h"
#include "core/paths/namesorting.h"
#include "core/services/corepreferences.h"
#include "core/services/preferredsorting.h"
#include "core/tasks/coreobjects.h"

#include "testmain.h"

#include <QCollator>
#include <QRandomGenerator>

#include <functional>
#include <memory>

using OB::NameSorting;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Paths;
using OB::PreferredSorting;

namespace {

// Test tables carry these values as int, and the tests cast them back to Kind.
enum Kind { LocalePath, LocaleName, QuickPath, QuickName };
using Less = std::function<bool(const Path&, const Path&)>;

// `numeric` reaches the two locale-aware comparers only; the quick ones take no such option.
Less makeLess(Kind kind, bool numeric)
{
    switch (kind) {
    case LocalePath:
        return OB::LocaleAwarePathComparer(numeric);
    case LocaleName:
        return OB::LocaleAwareNameComparer(numeric);
    case QuickPath:
        return OB::QuickPathComparer();
    case QuickName:
        return OB::QuickNameComparer();
    }
    // Reached only for a value outside the enum; calling the empty function would throw.
    return {};
}

// Size, time and mode are zero because these tests look at the order of the paths alone.
PathInfos infosOf(const Paths& paths)
{
    PathInfos infos;
    for (const Path& p : paths)
        infos.append(PathInfo(p, 0, 0, 0));
    return infos;
}

// Names that trip collators: digit runs, case pairs, dots in odd places,
// accents, characters the collation ignores, a surrogate pair, empty bases.
QStringList randomNames(int count, quint32 seed)
{
    static const QStringList pieces = {
        "a", "A", "b", "B", "z", "file", "File", "2", "10", "007", ".", "..", "-", "_", " ", "é", "e\u0301",
        "ß", "Ω", "\u0001", "\U0001F600", "\uFFFD", "x.tar", ".gz", "img", "IMG", "1", "9"};
    // A fixed seed gives the same names on every run, so a failure can be repeated.
    QRandomGenerator rng(seed);
    QStringList names;
    while (names.size() < count) {
        QString name;
        // One to five pieces, as bounded(5) gives 0 to 4.
        const int n = 1 + int(rng.bounded(5));
        for (int i = 0; i < n; ++i)
            name += pieces.at(int(rng.bounded(int(pieces.size()))));
        // Pieces can add up to "." or "..", which stand for folders and are not names of their
        // own. The loop runs until `count` names are there, so a skipped one is replaced.
        if (name == "." || name == ".." || name.contains('/'))
            continue;
        names.append(name);
    }
    return names;
}

// Returns count + 40 paths, 240 for a count of 200. `count` must be at least 40, because the last
// loop reads the first 40 entries. Parents are added there without a check for repeats, so the
// root, for one, can occur several times and the lists can hold equal paths.
Paths randomPaths(int count, quint32 seed)
{
    // The last components come from the first half in order, while folder names are drawn from the
    // whole list.
    const QStringList names = randomNames(count * 2, seed);
    QRandomGenerator rng(seed + 1);
    Paths paths;
    for (int i = 0; i < count; ++i) {
        Path p = Path::root();
        // No to three folders above the item.
        const int depth = int(rng.bounded(4));
        for (int d = 0; d < depth; ++d)
            p = p.childDir(names.at(int(rng.bounded(int(names.size())))));
        // About one item in three becomes a folder.
        p = p.child(names.at(i), rng.bounded(3) == 0);
        paths.append(p);
    }
    // Folders together with items below them, as in a real plan.
    for (int i = 0; i < 40; ++i)
        paths.append(paths.at(i).isDir() ? paths.at(i).childFile(names.at(i + 1)) : paths.at(i).parent());
    return paths;
}

}

class TestComparers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The collator follows the default locale; pin one that has collation rules.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // A row states both directions, so a pair that counts as equal has false twice. A trailing
    // slash makes a path a folder.
    void order_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aFirst"); // a before b
        QTest::addColumn<bool>("bFirst"); // b before a

        // As numbers 2 comes before 10; in the next row the digits are compared one by one and '1'
        // comes before '2'.
        QTest::newRow("name numeric 2<10") << int(LocaleName) << true << "/d/file2" << "/d/file10" << true << false;
        QTest::newRow("name plain 10<2") << int(LocaleName) << false << "/d/file2" << "/d/file10" << false << true;
        QTest::newRow("path numeric 2<10") << int(LocalePath) << true << "/d/file2/" << "/d/file10/" << true << false;
        QTest::newRow("path plain 10<2") << int(LocalePath) << false << "/d/file2" << "/d/file10" << false << true;
        // Names put folders before files of the same depth, whatever the letters say.
        QTest::newRow("name folder b before file a") << int(LocaleName) << false << "/d/b/" << "/d/a.txt" << true << false;
        QTest::newRow("name folder z before file a") << int(LocaleName) << false << "/d/z/" << "/d/a.txt" << true << false;
        // Base names are compared before extensions: "a" comes before "a.b". Compared as whole
        // names, "a.b.txt" would come first, as b precedes z.
        QTest::newRow("name base a before a.b") << int(LocaleName) << false << "/d/a.zip" << "/d/a.b.txt" << true << false;
        QTest::newRow("name txt before zip") << int(LocaleName) << false << "/d/a.txt" << "/d/a.zip" << true << false;
        QTest::newRow("name dotfile first") << int(LocaleName) << false << "/d/.bashrc" << "/d/a" << true << false;
        // Three components come before four, although z sorts after a.
        QTest::newRow("name depth wins") << int(LocaleName) << false << "/z/z/zz" << "/a/a/a/a" << true << false;
        QTest::newRow("name case sensitive") << int(LocaleName) << false << "/d/a" << "/d/A" << true << false;
        QTest::newRow("name equal") << int(LocaleName) << false << "/d/a.txt" << "/d/a.txt" << false << false;
        QTest::newRow("name folder and file same name") << int(LocaleName) << false << "/d/x/" << "/d/x" << true << false;
        QTest::newRow("path folder before child") << int(LocalePath) << false << "/a/" << "/a/b" << true << false;
        // Path order has no rule for folders: b.txt comes before c/ by its letters, and in the
        // next row a.txt before b/.
        QTest::newRow("path no folders first") << int(LocalePath) << false << "/a/b.txt" << "/a/c/" << true << false;
        QTest::newRow("path file before folder") << int(LocalePath) << false << "/a/a.txt" << "/a/b/" << true << false;
        QTest::newRow("path earlier component decides") << int(LocalePath) << false << "/a/z/q" << "/b/a" << true << false;
        QTest::newRow("path base before extension") << int(LocalePath) << false << "/d/a.zip" << "/d/a.b.txt" << true << false;
        QTest::newRow("path inner component whole") << int(LocalePath) << false << "/d/a.b/x" << "/d/a.zip/x" << true << false;
        QTest::newRow("path root first") << int(LocalePath) << false << "/" << "/a" << true << false;
        QTest::newRow("path equal") << int(LocalePath) << false << "/a/b" << "/a/b" << false << false;
        // The slash of a folder takes part in the quick comparison: '.' is 0x2E and '/' is 0x2F,
        // so abc.txt comes before abc/.
        QTest::newRow("quick name folder after file") << int(QuickName) << false << "/d/abc.txt" << "/d/abc/" << true << false;
        QTest::newRow("quick name prefix") << int(QuickName) << false << "/d/abc" << "/d/abcd" << true << false;
        QTest::newRow("quick name ignores folder") << int(QuickName) << false << "/z/a" << "/a/b" << true << false;
        // Quick order goes by character codes: 'B' is 0x42 and 'a' is 0x61.
        QTest::newRow("quick name upper first") << int(QuickName) << false << "/d/B" << "/d/a" << true << false;
        // '/' is 0x2F and '0' is 0x30, so the folder ab/ comes before ab0.
        QTest::newRow("quick name dir vs slash-less") << int(QuickName) << false << "/d/ab/" << "/d/ab0" << true << false;
        QTest::newRow("quick path upper first") << int(QuickPath) << false << "/B" << "/a" << true << false;
        // The row passes true to show that it changes nothing: '1' still comes before '2', so
        // file10 is first.
        QTest::newRow("quick path no numeric") << int(QuickPath) << true << "/file10" << "/file2" << true << false;
        QTest::newRow("quick path folder slash") << int(QuickPath) << false << "/a.b" << "/a/" << true << false;
        QTest::newRow("quick path equal") << int(QuickPath) << false << "/a/b/" << "/a/b/" << false << false;
    }

    void order()
    {
        QFETCH(int, kind);
        QFETCH(bool, numeric);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        const Less less = makeLess(Kind(kind), numeric);
        // Both directions are asked, so a comparer that puts each of two paths before the other
        // fails here.
        QCOMPARE(less(Path(a), Path(b)), aFirst);
        QCOMPARE(less(Path(b), Path(a)), bFirst);
    }

    // The three-way form must agree with the order above. Equal names in different folders give 0,
    // and abc/ is greater than abc.txt because '/' follows '.'.
    void quickCompareSigns()
    {
        QCOMPARE(OB::QuickNameComparer::compare(Path("/x/abc/"), Path("/y/abc/")), 0);
        QVERIFY(OB::QuickNameComparer::compare(Path("/x/abc/"), Path("/y/abc.txt")) > 0);
        QVERIFY(OB::QuickPathComparer::compare(Path("/a"), Path("/b")) < 0);
        QCOMPARE(OB::QuickPathComparer::compare(Path("/a/"), Path("/a/")), 0);
    }

    void compareNames()
    {
        // This collator is passed in with its own locale and numeric mode, so the checks do not
        // depend on the default locale.
        QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
        collator.setNumericMode(true);
        // With true the extension is split off, so "a" meets "a.b" and comes first. With false, as
        // below, the whole names meet, and "a.zip" comes after "a.b.txt" because z follows b.
        QVERIFY(NameSorting::compareNames(u"a.zip", true, u"a.b.txt", true, collator) < 0);
        // A folder's dots are part of its base name.
        QVERIFY(NameSorting::compareNames(u"a.zip", false, u"a.b.txt", false, collator) > 0);
        QCOMPARE(NameSorting::compareNames(u"x2.txt", true, u"x2.txt", true, collator), 0);
        // The form that takes paths uses their names, and 2 comes before 10 in numeric mode.
        QVERIFY(NameSorting::compareNames(Path("/d/x2.txt"), Path("/e/x10.txt"), collator) < 0);
    }

    void strictWeakOrdering_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("locale path") << int(LocalePath) << false;
        QTest::newRow("locale path numeric") << int(LocalePath) << true;
        QTest::newRow("locale name") << int(LocaleName) << false;
        QTest::newRow("locale name numeric") << int(LocaleName) << true;
        QTest::newRow("quick path") << int(QuickPath) << false;
        QTest::newRow("quick name") << int(QuickName) << false;
    }

    // std::sort has undefined behaviour with a comparer that breaks these rules, so they are
    // tested on awkward names and not only on the pairs of the table.
    void strictWeakOrdering()
    {
        QFETCH(int, kind);
        QFETCH(bool, numeric);
        const Less less = makeLess(Kind(kind), numeric);
        const Paths paths = randomPaths(200, 7);
        const qsizetype n = paths.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A path must not come before itself.
            QVERIFY2(!less(paths[i], paths[i]), qPrintable(paths[i].asString()));
            for (qsizetype j = i + 1; j < n; ++j)
                QVERIFY2(!(less(paths[i], paths[j]) && less(paths[j], paths[i])),
                         qPrintable(paths[i].asString() + " | " + paths[j].asString()));
        }
        // Transitivity of the order and of equivalence on random triples.
        QRandomGenerator rng(11);
        // Two paths are equivalent when neither comes before the other, which is how sort
        // functions see equality.
        const auto equiv = [&](const Path& a, const Path& b) { return !less(a, b) && !less(b, a); };
        // All triples of 240 paths would be over 13 million, so 10000 random ones stand for them.
        // The same path may be drawn twice in a triple.
        for (int t = 0; t < 10000; ++t) {
            const Path& a = paths[rng.bounded(int(n))];
            const Path& b = paths[rng.bounded(int(n))];
            const Path& c = paths[rng.bounded(int(n))];
            if (less(a, b) && less(b, c))
                QVERIFY(less(a, c));
            if (equiv(a, b) && equiv(b, c))
                QVERIFY(equiv(a, c));
        }
    }

    // The sort functions precompute collation keys; their order must be the comparers' order.
    void sortsFollowComparers_data()
    {
        // The sorts are tried under several locales, since the collation rules differ between
        // them. The C row also asks for numeric mode.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
        QTest::newRow("en_US numeric") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("de_DE numeric") << QLocale(QLocale::German, QLocale::Germany) << true;
        QTest::newRow("C") << QLocale::c() << true;
    }

    void sortsFollowComparers()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, numeric);
        // Set before a comparer is made or a sort runs, so that both collate by the same locale.
        QLocale::setDefault(locale);
        const Paths paths = randomPaths(300, 3);

        // A failed check returns from this lambda only, so the test goes on and still puts the
        // locale back at its end.
        const auto checkSorted = [](const Paths& sorted, const Paths& original, const Less& less) {
            QCOMPARE(sorted.size(), original.size());
            // It is enough to look at neighbours, as the order is transitive. Equal paths may
            // stand in either order, so only a pair the wrong way round fails.
            for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
                QVERIFY2(!less(sorted[i + 1], sorted[i]),
                         qPrintable(sorted[i].asString() + " | " + sorted[i + 1].asString()));
            // Compares the two lists as multisets. A sort that lost one path and doubled another
            // would keep the size and could pass the neighbour check, but the counts for those
            // paths would differ here.
            QMultiHash<Path, int> a;
            QMultiHash<Path, int> b;
            for (const Path& p : sorted)
                a.insert(p, 0);
            for (const Path& p : original)
                b.insert(p, 0);
            QCOMPARE(a, b);
        };

        Paths byPath = paths;
        NameSorting::sortByPath(byPath, numeric);
        checkSorted(byPath, paths, OB::LocaleAwarePathComparer(numeric));

        PathInfos infos = infosOf(paths);
        NameSorting::sortByPath(infos, numeric);
        checkSorted(infos.toPaths(), paths, OB::LocaleAwarePathComparer(numeric));

        // Starts from the unsorted paths again; otherwise this sort would get the result of the
        // last one as its input.
        infos = infosOf(paths);
        NameSorting::sortByName(infos, numeric);
        checkSorted(infos.toPaths(), paths, OB::LocaleAwareNameComparer(numeric));

        Paths quick = paths;
        NameSorting::sortByPathQuick(quick);
        checkSorted(quick, paths, OB::QuickPathComparer());

        infos = infosOf(paths);
        NameSorting::sortByPathQuick(infos);
        checkSorted(infos.toPaths(), paths, OB::QuickPathComparer());

        infos = infosOf(paths);
        NameSorting::sortByNameQuick(infos);
        checkSorted(infos.toPaths(), paths, OB::QuickNameComparer());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The three items differ in size, time and mode, so a sort that moved paths without their
    // other fields would show. The expected order is the folder first, then 2 before 10.
    void sortsKeepInfos()
    {
        PathInfos infos;
        infos << PathInfo(Path("/d/file10"), 10, 100, 0644) << PathInfo(Path("/d/sub/"), 0, 5, 0755)
              << PathInfo(Path("/d/file2"), 2, 20, 0600);
        NameSorting::sortByName(infos, true);
        QCOMPARE(infos.at(0), PathInfo(Path("/d/sub/"), 0, 5, 0755));
        QCOMPARE(infos.at(1), PathInfo(Path("/d/file2"), 2, 20, 0600));
        QCOMPARE(infos.at(2), PathInfo(Path("/d/file10"), 10, 100, 0644));
    }

    void sortsFollowNaturalSortingPreference()
    {
        const auto core = std::make_unique<OB::CoreObjects>(nullptr);
        const Paths input{Path("/d/file10"), Path("/d/file2"), Path("/d/file1")};
        const Paths numeric{Path("/d/file1"), Path("/d/file2"), Path("/d/file10")};
        const Paths plain{Path("/d/file1"), Path("/d/file10"), Path("/d/file2")};
        // The second true shows that a sort reads the preference when it runs: a value kept from
        // the false round would give file1, file10, file2.
        for (const bool natural : {true, false, true}) {
            OB::CorePreferences::naturalNumericSorting.setValue(natural);
            const Paths& expected = natural ? numeric : plain;
            Paths paths = input;
            PreferredSorting::sortByPath(paths);
            QCOMPARE(paths, expected);
            PathInfos infos = infosOf(input);
            PreferredSorting::sortByPath(infos);
            QCOMPARE(infos.toPaths(), expected);
            infos = infosOf(input);
            PreferredSorting::sortByName(infos);
            QCOMPARE(infos.toPaths(), expected);
        }
        // Leaves the preference at false for the tests that follow.
        OB::CorePreferences::naturalNumericSorting.setValue(false);
    }

    // In the C locale names sort by their code units, a name before a longer
    // one that starts with it: around the sixteenth unit too, where the sort
    // stops looking at a prefix.
    void cLocaleNamesSortByCodeUnits()
    {
        QLocale::setDefault(QLocale::c());
        // The names are 4 to 17 units long, with 15, 16 and 17 among them. U+1F600 is stored as a
        // surrogate pair starting with 0xD83D, so it comes before U+FFFD by code units, although
        // its code point is higher.
        const QStringList names{"abcdefgh",  "abcdefghi", "abcdefgh1", "abcdefgg", "abcdefg",   "abcdefgi",
                                "abcdefghij", "abcdefghia", "Abcdefgh", "abc\u00e9defgh", "abc\U0001F600x", "abc\uFFFDx",
                                "b",         "abcdefgh0000", "abcdefgh00", "abcdefghijklmnop", "abcdefghijklmnopq",
                                "abcdefghijklmnoq", "abcdefghijklmnop1", "abcdefghijklmno", "abcdefghijklmnopp"};
        PathInfos infos;
        // All are files in one folder and have no dot, so depth, kind and extension are equal and
        // only the names decide.
        for (const QString& name : names)
            infos.append(PathInfo(Path("/d/").childFile(name), 0, 0, 0));
        // Numeric mode is asked for, yet the expected order is still that of the code units.
        NameSorting::sortByName(infos, true);
        QStringList expected = names;
        // QString::compare goes by code units here, which gives an expected order that does not
        // come from the code under test. The names are all different, so just one order is right.
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
        QStringList sorted;
        for (const PathInfo& info : std::as_const(infos))
            sorted.append(info.path.name());
        QCOMPARE(sorted, expected);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Lists with no item or one item have no neighbours to compare; the sorts must leave them as
    // they are.
    void sortsOfTinyLists()
    {
        Paths empty;
        NameSorting::sortByPath(empty, true);
        NameSorting::sortByPathQuick(empty);
        QVERIFY(empty.isEmpty());
        Paths one{Path("/x")};
        NameSorting::sortByPath(one, false);
        QCOMPARE(one, Paths{Path("/x")});
        PathInfos infos{PathInfo(Path("/y/"), 0, 0, 0)};
        NameSorting::sortByName(infos, false);
        NameSorting::sortByNameQuick(infos);
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.at(0).path, Path("/y/"));
    }
};

OB_TEST_MAIN(TestComparers)
#include "tst_comparers.moc"
