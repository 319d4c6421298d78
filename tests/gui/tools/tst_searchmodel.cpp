/*
 * Checks how the search result model sorts, merges, removes, renames and describes its rows, using
 * made-up hits below /s that need no files on disk. Hits go in through addItems() in batches, and
 * the tests read the rows back as names in their shown order. Behind most expectations stands the
 * order of discovery: it is what the path column sorts by, and it settles ties in the other
 * columns. Signal spies check how often the views are told about a change and whether it is
 * announced as new rows or as new data in the old rows.
 */
#include "gui/tools/searchmodel.h"

#include "core/paths/pathmapping.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "guitest.h"

#include <QSignalSpy>

using OB::Path;
using OB::PathInfo;
using OB::SearchModel;
using OB::SearchResult;
using OB::SearchResults;

namespace {

// Builds a hit from values alone. The octal mode 0100644 is a regular file with rw-r--r--, and the
// false passed to fromString() makes the path a file path. A name may hold slashes, as in "d/x",
// to put the hit below a folder.
SearchResult file(const QString& name, qint64 size, qint64 time = 0, int count = 1)
{
    return {PathInfo(Path::fromString(QStringLiteral("/s/") + name, false), size, time, 0100644), count};
}

// The same for a folder: mode 040755 and a path marked as a directory. The match count is fixed at
// 1.
SearchResult folder(const QString& name, qint64 size = 0)
{
    return {PathInfo(Path::fromString(QStringLiteral("/s/") + name, true), size, 0, 040755), 1};
}

// Gives the last path component, so the hit for "d/x" appears as "x".
QStringList names(const SearchModel& model)
{
    QStringList found;
    for (int row = 0; row < model.itemCount(); ++row)
        found << model.item(row).pathInfo.path.name();
    return found;
}

// Equal sizes, times and counts, so ties show whether discovery order breaks them.
const SearchResults firstBatch{file("a", 30, 3, 2), file("b", 10, 1, 5), file("c", 30, 3, 2)};

}

class SearchModelTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // Columns 0 to 3 are path, size, time and count. The count is column 3 only while permissions
    // are not shown; with them it moves to 4.
    void sortsWithDiscoveryOrderBreakingTies_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("path ascending: as found") << 0 << Qt::AscendingOrder << QStringList{"a", "b", "c"};
        QTest::newRow("path descending: newest first") << 0 << Qt::DescendingOrder << QStringList{"c", "b", "a"};
        // a and c both have size 30. They stay in the order a, c in both directions: only the
        // sizes are reversed, not the ties.
        QTest::newRow("size descending") << 1 << Qt::DescendingOrder << QStringList{"a", "c", "b"};
        QTest::newRow("size ascending") << 1 << Qt::AscendingOrder << QStringList{"b", "a", "c"};
        QTest::newRow("time descending") << 2 << Qt::DescendingOrder << QStringList{"a", "c", "b"};
        // The counts are a 2, b 5 and c 2, so b leads here and comes last in the ascending row
        // below.
        QTest::newRow("count descending") << 3 << Qt::DescendingOrder << QStringList{"b", "a", "c"};
        QTest::newRow("count ascending") << 3 << Qt::AscendingOrder << QStringList{"a", "c", "b"};
    }

    void sortsWithDiscoveryOrderBreakingTies()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, expected);
        // Sorted before and after the hits arrive: both give the same rows.
        SearchModel before(true, nullptr);
        before.setSorting(column, order);
        before.addItems(firstBatch);
        QCOMPARE(names(before), expected);
        // The second model sorts rows it already has, while the first one places the hits as they
        // arrive.
        SearchModel after(true, nullptr);
        after.addItems(firstBatch);
        after.setSorting(column, order);
        QCOMPARE(names(after), expected);
    }

    void aBatchMergesIntoTheSortedRows()
    {
        SearchModel model(false, nullptr);
        model.addItems(firstBatch);
        model.setSorting(1, Qt::DescendingOrder);
        QSignalSpy rowsChanged(&model, &SearchModel::rowsChanged);
        // Sizes 20, 40 and 30 join 30, 10 and 30. The new f goes behind a and c, which have the
        // same size but were found earlier, and the whole batch causes a single signal.
        model.addItems({file("d", 20), file("e", 40), file("f", 30)});
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(names(model), (QStringList{"e", "a", "c", "f", "d", "b"}));
        // The path column puts the rows back in the order they were found, across both batches.
        model.setSorting(0, Qt::AscendingOrder);
        QCOMPARE(names(model), (QStringList{"a", "b", "c", "d", "e", "f"}));
    }

    // Hits that come after rows were removed are still the newest.
    void hitsAfterARemovalSortAfterAllEarlierOnes()
    {
        SearchModel model(false, nullptr);
        model.addItems({file("a", 1), file("b", 1), file("c", 1), file("d", 1)});
        // Two rows are left after this. Numbering new hits by the row count would give e and f the
        // numbers 2 and 3 that c and d already have, and the order would no longer be clear.
        model.removeItems({Path::fromString("/s/a", false), Path::fromString("/s/b", false)});
        model.addItems({file("e", 1), file("f", 1)});
        QCOMPARE(names(model), (QStringList{"c", "d", "e", "f"}));
        model.setSorting(0, Qt::DescendingOrder);
        QCOMPARE(names(model), (QStringList{"f", "e", "d", "c"}));
        // A new search counts from the start again, and still in order.
        model.clear();
        model.setSorting(0, Qt::AscendingOrder);
        model.addItems({file("g", 1), file("h", 1)});
        QCOMPARE(names(model), (QStringList{"g", "h"}));
    }

    // A click on another column starts with that column's own first direction: descending for size
    // and time, ascending for the path. A further click on the same column turns the direction
    // around.
    void headerClicks()
    {
        SearchModel model(false, nullptr);
        model.changeSortColumn(1);
        QCOMPARE(model.sortColumn(), 1);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        model.changeSortColumn(1);
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        model.changeSortColumn(0);
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        model.changeSortColumn(0);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        model.changeSortColumn(2);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    }

    // "dx" begins with the same text as "d" but does not lie below it, so it has to stay. Removing
    // by a plain text prefix would take it too. The removed rows also leave the selection, which
    // falls from 5 to 1.
    void removingAFolderRemovesWhatLiesBelow()
    {
        SearchModel model(false, nullptr);
        model.addItems({folder("d"), file("d/x", 1), folder("d/e"), file("d/e/y", 1), file("dx", 1)});
        model.selectAll();
        QCOMPARE(model.selectedItemCount(), 5);
        QSignalSpy rowsChanged(&model, &SearchModel::rowsChanged);
        model.removeItems({Path::fromString("/s/nothing", false)});
        // A removal that matches no row sends no signal, unlike an empty batch passed to
        // addItems().
        QCOMPARE(rowsChanged.count(), 0);
        model.removeItems({Path::fromString("/s/d", true)});
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(names(model), QStringList{"dx"});
        QCOMPARE(model.selectedItemCount(), 1);
    }

    void renamingAFolderRenamesWhatLiesBelowInPlace()
    {
        SearchModel model(false, nullptr);
        model.addItems({file("z", 1), folder("d"), file("d/x", 1)});
        // Newest first, the rows are d/x, d, z. Sorting by name would give z, d/x, d, so this also
        // shows that the path column goes by discovery.
        model.setSorting(0, Qt::DescendingOrder);
        QSignalSpy changed(&model, &SearchModel::rowDataChanged);
        QSignalSpy rowsChanged(&model, &SearchModel::rowsChanged);
        OB::PathMapping mapping;
        // The mapping names only the folder; the new path of the file below it has to be derived
        // from that.
        mapping.append(Path::fromString("/s/d", true), Path::fromString("/s/a", true));
        model.renameItems(mapping);
        // One signal with the arguments 0 and 2 spans all three rows. The rows keep their places,
        // so rowsChanged stays silent.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), 0);
        QCOMPARE(changed.first().at(1).toInt(), 2);
        QCOMPARE(rowsChanged.count(), 0);
        QCOMPARE(model.item(0).pathInfo.path, Path::fromString("/s/a/x", false));
        QCOMPARE(model.item(1).pathInfo.path, Path::fromString("/s/a", true));
        QCOMPARE(model.item(2).pathInfo.path, Path::fromString("/s/z", false));
    }

    // The signal comes although no row was added, so a listener hears of each batch, even one
    // without hits.
    void anEmptyBatchStillSignals()
    {
        SearchModel model(false, nullptr);
        QSignalSpy rowsChanged(&model, &SearchModel::rowsChanged);
        model.addItems({});
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(model.itemCount(), 0);
    }

    void columns_data()
    {
        QTest::addColumn<bool>("permissions");
        QTest::addColumn<bool>("countColumn");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("plain") << false << false << QStringList{"Path", "Size", "Time"};
        QTest::newRow("count") << false << true << QStringList{"Path", "Size", "Time", "Count"};
        QTest::newRow("permissions") << true << false << QStringList{"Path", "Size", "Time", "Permissions"};
        QTest::newRow("both") << true << true << QStringList{"Path", "Size", "Time", "Permissions", "Count"};
    }

    void columns()
    {
        QFETCH(bool, permissions);
        QFETCH(bool, countColumn);
        QFETCH(QStringList, headers);
        // Set before the model is created, so that the model has the permissions column from its
        // start.
        OB::Preferences::displayPermissions.setValue(permissions);
        SearchModel model(countColumn, nullptr);
        model.addItems({file("a", 1, 0, 7)});
        QCOMPARE(model.columnCount(), headers.size());
        QStringList shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown << model.columnName(column);
        QCOMPARE(shown, headers);
        // One text for each column: the full path comes first and the count, when shown, comes
        // last.
        const QStringList texts = model.rowData(0).texts;
        QCOMPARE(texts.size(), headers.size());
        QCOMPARE(texts.first(), QStringLiteral("/s/a"));
        if (countColumn) {
            QCOMPARE(texts.last(), QStringLiteral("7"));
            QCOMPARE(model.columnTextAlignment(headers.size() - 1), Qt::AlignRight);
            // Sorting by the count column sorts by the counts.
            model.addItems({file("b", 1, 0, 9)});
            // The first click sorts in descending order, so b with 9 comes before a with 7. The
            // column index differs between the two rows with a count (3 or 4), which shows that
            // sorting follows the meaning of the column and not a fixed number.
            model.changeSortColumn(headers.size() - 1);
            QCOMPARE(names(model), (QStringList{"b", "a"}));
        }
        QCOMPARE(model.columnTextAlignment(2), Qt::AlignLeft);
        QCOMPARE(model.columnTextAlignment(1), Qt::AlignRight);
    }

    // The size cell of a folder is empty, yet its 100 is still compared with the 5 of the file and
    // puts the folder first.
    void aFolderShowsNoSizeButSortsByIt()
    {
        SearchModel model(false, nullptr);
        model.addItems({file("f", 5), folder("d", 100)});
        QVERIFY(model.rowData(1).texts.at(1).isEmpty());
        QVERIFY(!model.rowData(0).texts.at(1).isEmpty());
        model.changeSortColumn(1);
        QCOMPARE(names(model), (QStringList{"d", "f"}));
    }

    // Not just the rows but also the selection and its totals go back to their initial state, so
    // nothing of an old search is counted in the next one.
    void clearDropsTheSelection()
    {
        SearchModel model(false, nullptr);
        model.addItems(firstBatch);
        model.selectAll();
        QVERIFY(model.hasSelection());
        model.clear();
        QCOMPARE(model.itemCount(), 0);
        QVERIFY(!model.hasSelection());
        QCOMPARE(model.selectionTotals(), OB::SelectionTotals());
    }
};

OB_GUI_TEST_MAIN(SearchModelTest)

#include "tst_searchmodel.moc"
