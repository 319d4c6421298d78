/*
 * Checks how listing rows are ordered, once by comparing items and once by comparing row numbers
 * of a loaded folder. Tables of short item descriptions pin down single rules, a small real folder
 * checks whole sort results, and random items are run through a test for a strict weak order. The
 * order depends on process-wide state, the default locale and the core preferences, so the tests
 * set what they rely on before they compare. The last test also holds the comparer's own sort()
 * against std::sort.
 */
#include "gui/dirlist/dirlistitemcomparer.h"

#include "core/services/corepreferences.h"
#include "gui/dirlist/dirlistdata.h"
#include "gui/dirlist/dirlistitem.h"

#include "dirlisttesting.h"
#include "guitestmain.h"
#include "temptree.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

using OB::CorePreferences;
using OB::DirContentInfo;
using OB::DirListData;
using OB::DirListItem;
using OB::DirListItemComparer;
using OB::DirListItemIndexComparer;
using OB::FolderModificationTimeOption;
using OB::Path;
using OB::PathInfo;
using OB::Test::dirPath;
using OB::Test::namesOf;

namespace {

const Path baseDir = dirPath(QStringLiteral("/base"));

// An item from a short description: a name ("." is the base folder, a
// trailing "/" makes a folder), then any of "s=size", "t=time" and
// "c=state,size,time" for the collected content.
DirListItem parseItem(const QString& text)
{
    // Tokens are split at spaces, so a name given here can't hold one. Empty text gives an empty
    // name, as value(0) doesn't fail on a short list.
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PathInfo info;
    const QString name = tokens.value(0);
    if (name == QLatin1String("."))
        info.path = baseDir;
    else if (name.endsWith(QLatin1Char('/')))
        info.path = baseDir.childDir(name.chopped(1));
    else
        info.path = baseDir.childFile(name);
    DirListItem item(info);
    for (const QString& token : tokens.mid(1)) {
        // Drops the two characters of the key, "s=", "t=" or "c=", before it is known which one it
        // is. A token with another key is ignored.
        const QString value = token.mid(2);
        if (token.startsWith(QLatin1String("s=")))
            item.pathInfo.size = value.toLongLong();
        else if (token.startsWith(QLatin1String("t=")))
            item.pathInfo.timestamp = value.toLongLong();
        else if (token.startsWith(QLatin1String("c="))) {
            // Parts left out read as 0, because value() gives an empty string for them. "c=2,10,0"
            // sets status 2, size 10 and time 0.
            const QStringList parts = value.split(QLatin1Char(','));
            item.contentInfo.status = parts.value(0).toInt();
            item.contentInfo.totalSize = parts.value(1).toLongLong();
            item.contentInfo.latestTime = parts.value(2).toLongLong();
        }
    }
    return item;
}

// Whether less() over n elements is a strict weak order: irreflexive,
// asymmetric, transitive, and with transitive incomparability (what any sort
// needs). Empty when it is, else the first violation.
QString checkStrictWeakOrder(int n, const std::function<bool(int, int)>& less)
{
    // One row of the matrix takes this many 64-bit words, rounded up: 500 elements need (500 + 63)
    // / 64 = 8 words.
    const int words = (n + 63) / 64;
    // Bit j of row i in lt says that i sorts before j, and in eq that neither sorts before the
    // other.
    std::vector<quint64> lt(size_t(n) * size_t(words), 0);
    std::vector<quint64> eq(size_t(n) * size_t(words), 0);
    // For j = 70 this sets bit 6 of word 1 in row i.
    auto bit = [words](std::vector<quint64>& m, int i, int j) {
        m[size_t(i) * words + j / 64] |= quint64(1) << (j % 64);
    };
    auto has = [words](const std::vector<quint64>& m, int i, int j) {
        return (m[size_t(i) * words + j / 64] >> (j % 64)) & 1;
    };
    // Asks less() once for every ordered pair, 250000 calls for 500 elements. The checks below
    // work on the stored answers only.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (less(i, j))
                bit(lt, i, j);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (has(lt, i, i))
            return QStringLiteral("%1 sorts before itself").arg(i);
        for (int j = 0; j < n; ++j) {
            if (has(lt, i, j) && has(lt, j, i))
                return QStringLiteral("%1 and %2 sort before each other").arg(i).arg(j);
            // An element also ties with itself here, since the check above has ruled out that it
            // sorts before itself.
            if (!has(lt, i, j) && !has(lt, j, i))
                bit(eq, i, j);
        }
    }
    // i < j implies that everything after j is after i; the same for "equal".
    for (const auto* m : {&lt, &eq}) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (!has(*m, i, j))
                    continue;
                for (int w = 0; w < words; ++w) {
                    // Every k that follows j must follow i too, so bits set in j's row but clear
                    // in i's row are violations. This tests 64 values of k in one step instead of
                    // looping over them.
                    const quint64 lost = (*m)[size_t(j) * words + w] & ~(*m)[size_t(i) * words + w];
                    // The lowest bit left names the third element of the report: bit 6 in word 1
                    // is element 70.
                    if (lost != 0)
                        return QStringLiteral("%1 %2 %3, %3 %2 %4, but not %1 %2 %4")
                            .arg(i)
                            .arg(m == &lt ? QStringLiteral("<") : QStringLiteral("~"))
                            .arg(j)
                            .arg(w * 64 + std::countr_zero(lost));
                }
            }
        }
    }
    return QString();
}

// Values that repeat, that are missing and that sit at the ends of the range.
const qint64 someValues[] = {std::numeric_limits<qint64>::min(), -5, 0, 0, 1, 100, 100, qint64(1) << 40,
                             std::numeric_limits<qint64>::max()};

// 0 and 100 stand twice among the nine values, so each of them is drawn with a chance of 2 in 9
// and ties are frequent.
qint64 pick(QRandomGenerator& random)
{
    return someValues[random.bounded(int(std::size(someValues)))];
}

// Names that tie in parts, differ in case and in digit runs.
QString randomName(QRandomGenerator& random)
{
    // The last piece is a letter outside ASCII in UTF-8, which is why the pieces go through
    // fromUtf8().
    static const char* const pieces[] = {"a", "A", "b", "x", "2", "10", "01", ".", "-", " ", "\xc3\xa9"};
    QString name;
    // One to four pieces. The result can be "." or "..", which a caller that creates real entries
    // has to skip.
    const int count = 1 + random.bounded(4);
    for (int i = 0; i < count; ++i)
        name += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
    return name;
}

// Gives an item random times, content and, for a file, a size, but leaves its path alone. The
// number of values drawn depends on the kind of item, so a change here shifts the random sequence
// for the items that follow.
void randomizeState(DirListItem& item, QRandomGenerator& random)
{
    item.pathInfo.timestamp = pick(random);
    // Negative picks become 0 for a file, so the smallest qint64 and -5 add to the ties at 0. A
    // folder keeps the size it has, as its collected size is drawn below.
    if (item.pathInfo.path.isFile())
        item.pathInfo.size = qMax<qint64>(0, pick(random));
    // Statuses 0 to 3, drawn independently of the size and time. An item can thus carry a size
    // with a status that makes it count as missing.
    item.contentInfo.status = random.bounded(4);
    item.contentInfo.totalSize = pick(random);
    item.contentInfo.latestTime = pick(random);
}

}

class TestDirListItemComparer : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    void initFunction() override
    {
        // Natural ordering needs a real collation; the C locale compares code units.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupFunction() override { QLocale::setDefault(QLocale::c()); }

private slots:
    // The expected result is given for both directions: true and false means that a comes first,
    // false and false that the two tie.
    void itemOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("natural");
        QTest::addColumn<int>("timeOption");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");

        for (int column : {0, 1, 2, 3}) {
            for (bool descending : {false, true}) {
                const QByteArray order = descending ? " desc" : " asc";
                // By name and by time "z/" would come after "a" in ascending order, so only the
                // rule that folders precede files puts it first in those rows. It must hold in
                // descending order as well.
                QTest::addRow("folder first, column %d%s", column, order.constData())
                    << column << descending << true << 1 << "z/ t=1" << "a s=1 t=2" << true << false;
                QTest::addRow("base first, column %d%s", column, order.constData())
                    << column << descending << true << 1 << ". t=0" << "a/ t=5 c=2,1,5" << true << false;
                // The base folder must not sort before itself, or the order would not be
                // irreflexive.
                QTest::addRow("base against base, column %d%s", column, order.constData())
                    << column << descending << true << 1 << "." << "." << false << false;
            }
        }
        QTest::newRow("names asc") << 0 << false << true << 1 << "a" << "b" << true << false;
        QTest::newRow("names desc") << 0 << true << true << 1 << "a" << "b" << false << true;
        // Natural ordering reads the digits as numbers, 2 before 10. The plain order of the next
        // row compares "2" with "1" and puts x10 first.
        QTest::newRow("natural x2 before x10") << 0 << false << true << 1 << "x2" << "x10" << true << false;
        QTest::newRow("plain x10 before x2") << 0 << false << false << 1 << "x2" << "x10" << false << true;
        // A tie in the name column stays a tie: the sizes 1 and 2 don't decide it.
        QTest::newRow("equal names") << 0 << false << true << 1 << "a s=1" << "a s=2" << false << false;

        QTest::newRow("sizes asc") << 1 << false << true << 1 << "a s=5" << "b s=10" << true << false;
        QTest::newRow("sizes desc") << 1 << true << true << 1 << "a s=5" << "b s=10" << false << true;
        // Equal sizes fall back to the name, and that stays ascending when the sizes are sorted in
        // descending order. Both rows therefore expect "a" first.
        QTest::newRow("equal sizes by name, asc") << 1 << false << true << 1 << "b s=5" << "a s=5" << false << true;
        QTest::newRow("equal sizes by name, desc") << 1 << true << true << 1 << "b s=5" << "a s=5" << false << true;
        // A folder without a collected size goes after one that has a size in both directions. By
        // name "a/" would be first.
        QTest::newRow("collected folder first, asc")
            << 1 << false << true << 1 << "b/ c=2,10,0" << "a/" << true << false;
        QTest::newRow("collected folder first, desc")
            << 1 << true << true << 1 << "b/ c=2,10,0" << "a/" << true << false;
        // Status 3 makes the size 5 count as missing. If it were used, "a/" would come first, as 5
        // is less than 10.
        QTest::newRow("failed collection is missing")
            << 1 << false << true << 1 << "b/ c=2,10,0" << "a/ c=3,5,0" << true << false;
        QTest::newRow("uncollected folders by name, desc") << 1 << true << true << 1 << "b/" << "a/" << false << true;

        QTest::newRow("times asc") << 2 << false << true << 1 << "a t=100" << "b t=200" << true << false;
        QTest::newRow("times desc") << 2 << true << true << 1 << "a t=100" << "b t=200" << false << true;
        // Time 0 counts as missing and goes last in both directions, instead of being the oldest
        // time.
        QTest::newRow("time 0 last, asc") << 2 << false << true << 1 << "a t=0" << "b t=100" << false << true;
        QTest::newRow("time 0 last, desc") << 2 << true << true << 1 << "a t=0" << "b t=100" << false << true;
        QTest::newRow("equal times by name, desc") << 2 << true << true << 1 << "b t=7" << "a t=7" << false << true;
        // With option 1 the collected time 100 replaces the folder's own time 10, so the folder of
        // time 50 comes first. Option 0 compares 10 with 50 and turns the result around.
        QTest::newRow("folder content time, option 1")
            << 2 << false << true << 1 << "a/ t=10 c=2,0,100" << "b/ t=50" << false << true;
        QTest::newRow("folder own time, option 0")
            << 2 << false << true << 0 << "a/ t=10 c=2,0,100" << "b/ t=50" << true << false;
        // While the status is 1 the own time 10 is not used as a substitute. The folder counts as
        // having no time and goes last.
        QTest::newRow("folder being measured has no time, option 1")
            << 2 << false << true << 1 << "a/ t=10 c=1,0,0" << "b/ t=50" << false << true;
        QTest::newRow("folder content time, option 2")
            << 2 << false << true << 2 << "a/ t=10 c=0,0,0" << "b/ t=5 c=0,0,50" << false << true;

        // Columns other than 0, 1 and 2 sort by name and ignore the descending flag.
        QTest::newRow("other column by name asc") << 3 << true << true << 1 << "a" << "b" << true << false;
        QTest::newRow("negative column by name asc") << -1 << true << true << 1 << "b" << "a" << false << true;
    }

    void itemOrder()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(bool, natural);
        QFETCH(int, timeOption);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);

        CorePreferences::folderModificationTimeOption.setValue(FolderModificationTimeOption(timeOption));
        const DirListItemComparer less(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder, natural, baseDir);
        const DirListItem itemA = parseItem(a);
        const DirListItem itemB = parseItem(b);
        // Both directions are asked, since a comparer that answered true twice would pass a check
        // of one direction alone.
        QCOMPARE(less(itemA, itemB), aFirst);
        QCOMPARE(less(itemB, itemA), bFirst);
    }

    void timeCompareSigns()
    {
        const DirListItem early = parseItem(QStringLiteral("a t=1"));
        const DirListItem late = parseItem(QStringLiteral("b t=9"));
        const DirListItem none = parseItem(QStringLiteral("c t=0"));
        // True as the last argument asks for ascending order. A missing time gives the same sign
        // for either value, which keeps it last.
        QVERIFY(OB::timeCompare(early, late, true) < 0);
        QVERIFY(OB::timeCompare(early, late, false) > 0);
        QCOMPARE(OB::timeCompare(early, early, true), qint64(0));
        QVERIFY(OB::timeCompare(none, early, true) > 0);
        QVERIFY(OB::timeCompare(none, early, false) > 0);
        QVERIFY(OB::timeCompare(early, none, false) < 0);
        // The widest times still give the right sign.
        const DirListItem newest = parseItem(QStringLiteral("d t=9223372036854775807"));
        // If this time counted, ascending order would put it first. The negative result below
        // shows that it is taken as missing. A plain difference of the two values would also
        // overflow qint64.
        const DirListItem oldest = parseItem(QStringLiteral("e t=-9223372036854775807"));
        QVERIFY(OB::timeCompare(newest, oldest, true) < 0);  // a present time before a missing one
        QVERIFY(OB::timeCompare(oldest, newest, false) > 0);
    }

    // The index comparer over a real listing, which is in name order.
    void indexOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("name asc") << 0 << false << QStringList{"d1", "d2", "a", "b", "c"};
        QTest::newRow("name desc") << 0 << true << QStringList{"d2", "d1", "c", "b", "a"};
        // Of the folders only d1 has a size. Files a and c tie at three bytes and follow in name
        // order, after b with one byte.
        QTest::newRow("size asc") << 1 << false << QStringList{"d1", "d2", "b", "a", "c"};
        QTest::newRow("size desc") << 1 << true << QStringList{"d1", "d2", "a", "c", "b"};
        // Here d1 counts with its content time 70, not its own 50, and so follows d2 with 60. File
        // b has time 0 and stays last in both directions.
        QTest::newRow("time asc") << 2 << false << QStringList{"d2", "d1", "c", "a", "b"};
        QTest::newRow("time desc") << 2 << true << QStringList{"d1", "d2", "a", "c", "b"};
        QTest::newRow("other column asc") << 3 << false << QStringList{"d1", "d2", "a", "b", "c"};
        QTest::newRow("other column desc") << 3 << true << QStringList{"d1", "d2", "a", "b", "c"};
    }

    void indexOrder()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, names);

        OB::Test::TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("l/d1")) && tree.makeDir(QStringLiteral("l/d2")));
        QVERIFY(tree.makeFile(QStringLiteral("l/a"), "333") && tree.setTime(QStringLiteral("l/a"), 300));
        QVERIFY(tree.makeFile(QStringLiteral("l/b"), "1") && tree.setTime(QStringLiteral("l/b"), 0));
        QVERIFY(tree.makeFile(QStringLiteral("l/c"), "333") && tree.setTime(QStringLiteral("l/c"), 100));
        QVERIFY(tree.setTime(QStringLiteral("l/d1"), 50) && tree.setTime(QStringLiteral("l/d2"), 60));
        DirListData data(nullptr);
        QCOMPARE(data.load(dirPath(tree.path(QStringLiteral("l")))).code, OB::Result::Success);
        QVERIFY(data.hasBaseItem());
        // Row 0 is the base folder and the listing is in name order, so row 1 is d1. Only the
        // content is taken from the parsed item, not its name.
        data.item(1).contentInfo = parseItem(QStringLiteral("x c=2,10,70")).contentInfo;

        // Row numbers are sorted, not items, so the listing itself stays as it is. The base row is
        // left out: five entries give the rows 1 to 5.
        std::vector<int> rows(size_t(data.rowCount() - 1));
        std::iota(rows.begin(), rows.end(), 1);
        std::sort(rows.begin(), rows.end(),
                  DirListItemIndexComparer(data, column, descending ? Qt::DescendingOrder : Qt::AscendingOrder));
        QStringList sorted;
        for (int row : rows)
            sorted.append(data.item(row).pathInfo.path.name());
        QCOMPARE(sorted, names);
    }

    void strictWeakOrder_data()
    {
        QTest::addColumn<bool>("indices");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("timeOption");

        for (bool indices : {false, true}) {
            for (int column : {0, 1, 2, 3}) {
                for (bool descending : {false, true}) {
                    for (int option : {0, 1, 2}) {
                        // The time option is varied for the time column only. That makes 6
                        // combinations of column and option, and 24 rows with both directions and
                        // both comparers.
                        if (option != 1 && column != 2)
                            continue;
                        QTest::addRow("%s, column %d, %s, time option %d", indices ? "indices" : "items", column,
                                      descending ? "desc" : "asc", option)
                            << indices << column << descending << option;
                    }
                }
            }
        }
    }

    // 500 random items, their names, sizes, times and collected contents
    // drawn from small sets so that ties and extremes are common.
    void strictWeakOrder()
    {
        QFETCH(bool, indices);
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(int, timeOption);
        constexpr int count = 500;

        CorePreferences::folderModificationTimeOption.setValue(FolderModificationTimeOption(timeOption));
        // The item comparer is handed natural ordering as an argument. The index comparer takes no
        // such argument, so the preference is set too.
        CorePreferences::naturalNumericSorting.setValue(true);
        // The seed is built from the row's parameters, so a failure repeats on the next run.
        // Column 2, descending, option 1 gives 1 + 20 + 100 + 1000 = 1121.
        QRandomGenerator random(quint32(1 + column * 10 + int(descending) * 100 + timeOption * 1000));
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;

        if (!indices) {
            std::vector<DirListItem> items;
            // Two equal base items, so that the special case of the base folder is also checked
            // for a tie between different elements.
            items.push_back(parseItem(QStringLiteral(". t=5")));
            items.push_back(parseItem(QStringLiteral(". t=5")));
            while (items.size() < size_t(count)) {
                const QString name = randomName(random);
                const bool dir = random.bounded(10) < 4;
                DirListItem item(PathInfo(dir ? baseDir.childDir(name) : baseDir.childFile(name), 0, 0, 0));
                randomizeState(item, random);
                items.push_back(item);
            }
            const DirListItemComparer less(column, order, true, baseDir);
            const QString failure = checkStrictWeakOrder(count, [&](int a, int b) { return less(items[a], items[b]); });
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }

        // Unique names in a real folder; the state is then set on the items.
        OB::Test::TempTree tree;
        QSet<QString> names;
        while (names.size() < count) {
            const QString name = randomName(random);
            // "." and ".." exist in every folder and can't be created. Names that differ only in
            // case count as two, so the tree must lie on a file system that keeps "a" and "A"
            // apart.
            if (name == QLatin1String(".") || name == QLatin1String("..") || names.contains(name))
                continue;
            names.insert(name);
            const QString rel = QStringLiteral("l/") + name;
            QVERIFY2(random.bounded(10) < 4 ? tree.makeDir(rel) : tree.makeFile(rel), qPrintable(rel));
        }
        DirListData data(nullptr);
        QCOMPARE(data.load(dirPath(tree.path(QStringLiteral("l")))).code, OB::Result::Success);
        // One row more than the entries made, for the base folder in row 0.
        QCOMPARE(data.rowCount(), count + 1);
        for (int row = 1; row < data.rowCount(); ++row)
            randomizeState(data.item(row), random);
        const DirListItemIndexComparer less(data, column, order);
        // The check numbers its elements from 0, while the entries start at row 1 after the base
        // folder.
        const QString failure = checkStrictWeakOrder(count, [&](int a, int b) { return less(a + 1, b + 1); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The sort over keys read once orders the rows as the comparer does.
        QList<int> byComparer(count);
        std::iota(byComparer.begin(), byComparer.end(), 1);
        QList<int> byKeys = byComparer;
        // std::sort promises nothing about the order of equal elements. The exact comparison below
        // therefore relies on the comparer leaving no two rows tied.
        std::sort(byComparer.begin(), byComparer.end(), less);
        less.sort(byKeys.begin(), byKeys.end());
        QCOMPARE(byKeys, byComparer);
    }
};

OB_GUI_TEST_MAIN(TestDirListItemComparer)
#include "tst_dirlistitemcomparer.moc"
