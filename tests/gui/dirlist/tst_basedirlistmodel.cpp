/*
 * Exercises selection, row lookup, column widths, icons, tinting and thumbnails of
 * BaseDirListModel through a small subclass that holds its rows in memory. Selection tests apply
 * one operation to a fresh model and compare the marked rows, the count the model keeps and the
 * signals it sent. Picture tests plant pixmaps in the items and compare cache keys to tell the
 * very same pixmap from a scaled or tinted copy. The application palette is shared by the tests,
 * so initFunction saves it and cleanupFunction puts it back.
 */
#include "gui/dirlist/basedirlistmodel.h"

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/services/filter.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/foundation/asynciconloader.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/thumbnailprovider.h"

#include "guitestmain.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

using OB::BaseDirListModel;
using OB::DirListItem;
using OB::Path;
using OB::PathInfo;
using OB::Preferences;
using OB::RowData;
using OB::ThumbnailProvider;

namespace {

const Path folder = Path::fromString(QStringLiteral("/data/folder"), true);

// Time and last argument are fixed, so two infos of the same name can differ in size alone.
PathInfo fileInfo(const QString& name, qint64 size = 10)
{
    return PathInfo(folder.childFile(name), size, 1600000000, 0x81A4);
}

// Rows held in memory; with a base row, row 0 is the folder itself ("..").
class MemoryModel : public BaseDirListModel
{
public:
    // The base row has to go in first, because firstSelectableRow looks at the first item. It
    // shifts the files by one: file2.txt is row 2 without it and row 3 with it.
    MemoryModel(int files, bool withBase)
        : BaseDirListModel(nullptr)
    {
        if (withBase)
            items.append(DirListItem(PathInfo(folder, 0, 1600000000, 0x41ED)));
        for (int i = 0; i < files; ++i)
            items.append(DirListItem(fileInfo(QStringLiteral("file%1.txt").arg(i))));
    }

    int itemCount() const override { return int(items.size()); }
    QString columnName(int column) const override { return QStringLiteral("Column %1").arg(column); }
    RowData rowData(int) const override { return RowData(); }
    const DirListItem& item(int row) const override { return items.at(row); }
    DirListItem& item(int row) override { return items[row]; }
    // Worked out from the rows at each call, so it stays right when a test appends or replaces
    // items. With the base row alone it returns 1, which equals the row count and leaves nothing
    // selectable.
    int firstSelectableRow() const override
    {
        return !items.isEmpty() && items.first().pathInfo.path == folder ? 1 : 0;
    }
    Path baseDir() const override { return folder; }

    // Reads the marks from the items themselves, which makes it an independent check on the count
    // the model keeps. The rows come out ascending, so expected lists must be ascending too.
    QList<int> markedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < itemCount(); ++row) {
            if (items.at(row).isSelected())
                rows.append(row);
        }
        return rows;
    }

    // Open to the tests, which plant icons and thumbnails here or change rows directly. After
    // marks are changed this way, updateSelectionTotals has to be called to bring the kept count
    // in line.
    QList<DirListItem> items;
};

QPixmap filled(int width, int height, const QColor& color)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// Both images are brought to one format first, since images with equal pixels but different
// storage formats would not compare equal.
bool sameImage(const QPixmap& a, const QPixmap& b)
{
    return a.size() == b.size()
        && a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The tint tests steer the colour of selected rows through this palette role. The change is
// application-wide and lasts until cleanupFunction restores the saved palette.
void setBrightText(const QColor& color)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::BrightText, color);
    QApplication::setPalette(palette);
}

enum Operation { Select, Deselect, Toggle, SelectAll, Clear, Invert, ToggleSelection, SelectList };

// Operations take what they need and ignore the rest: the first three use the range, SelectList
// uses the rows, and the others use neither. The test table fills unused places with 0 and an
// empty list.
void apply(MemoryModel& model, Operation operation, int first, int last, const QList<int>& rows)
{
    switch (operation) {
    case Select:
        model.selectItems(first, last, true);
        break;
    case Deselect:
        model.selectItems(first, last, false);
        break;
    case Toggle:
        model.toggleItemSelection(first, last);
        break;
    case SelectAll:
        model.selectAll();
        break;
    case Clear:
        model.clearSelection();
        break;
    case Invert:
        model.invertSelection();
        break;
    case ToggleSelection:
        model.toggleSelection();
        break;
    case SelectList:
        model.selectItems(rows, true);
        break;
    }
}

}

// Needed to use the enum as a test data column. It stands outside the unnamed namespace because
// the macro specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(Operation)

class TestBaseDirListModel : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    QPalette m_palette;

    void initFunction() override { m_palette = QApplication::palette(); }
    // Besides restoring the palette, this waits for work still on the global thread pool, so that
    // it cannot run on into the next test.
    void cleanupFunction() override
    {
        QApplication::setPalette(m_palette);
        QThreadPool::globalInstance()->waitForDone();
    }

    // The count the model keeps is the number of marked rows.
    static bool countIsKept(const MemoryModel& model)
    {
        if (model.selectedItemCount() == model.markedRows().size())
            return true;
        // A failing QVERIFY reports just the expression, so the two numbers are logged here. The
        // cast makes the size match the %lld format on every platform.
        qWarning("selected count %d, marked rows %lld", model.selectedItemCount(),
                 qlonglong(model.markedRows().size()));
        return false;
    }

    static int iconEdge() { return Preferences::itemIconSize(); }

private slots:
    void selection_data()
    {
        // Each row below must stream its values in the order and with the types of these columns.
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("withBase");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("allSelected");
        // The range reported by rowDataChanged; (-1, -1) for no signal.
        QTest::addColumn<int>("changedFirst");
        QTest::addColumn<int>("changedLast");

        const QList<int> none;
        // The ends 2 and 1 are swapped, and the signal reports the ordered range 1 to 2.
        QTest::newRow("range given backwards") << 4 << false << none << Select << 2 << 1 << none << QList<int>{1, 2}
                                               << false << 1 << 2;
        // With 4 rows the last index is 3, so an end of 4 refuses the whole range; it is not cut
        // down to 0 to 3.
        QTest::newRow("range beyond the end refused") << 4 << false << none << Select << 0 << 4 << none << none
                                                      << false << -1 << -1;
        QTest::newRow("range up to the last row") << 4 << false << none << Select << 0 << 3 << none
                                                  << QList<int>{0, 1, 2, 3} << true << 0 << 3;
        // There are 5 rows here and row 0 cannot be selected. The start moves from 0 to 1, and the
        // signal carries the raised start, not the one asked for.
        QTest::newRow("start raised past the base row") << 4 << true << none << Select << 0 << 2 << none
                                                        << QList<int>{1, 2} << false << 1 << 2;
        QTest::newRow("negative start raised") << 4 << false << none << Select << -3 << 1 << none
                                               << QList<int>{0, 1} << false << 0 << 1;
        // Raising -3 to 0 puts the start behind the end, -1. That range is empty and must not be
        // mistaken for one given backwards, which could mark row 0.
        QTest::newRow("range before the first row") << 4 << false << none << Select << -3 << -1 << none << none
                                                    << false << -1 << -1;
        // The same emptiness with a base row: 0 to 0 becomes 1 to 0, so neither a mark nor a
        // signal results.
        QTest::newRow("only the base row") << 4 << true << none << Select << 0 << 0 << none << none << false << -1
                                           << -1;
        // Row 3 was not marked before, yet the signal covers the full range 1 to 3 and not just
        // the rows whose mark changed.
        QTest::newRow("deselect a range") << 4 << false << QList<int>{0, 1, 2} << Deselect << 1 << 3 << none
                                          << QList<int>{0} << false << 1 << 3;
        // Every row in the range flips by itself: 1 and 3 lose their marks and 2 gains one.
        QTest::newRow("toggle") << 4 << false << QList<int>{1, 3} << Toggle << 1 << 3 << none << QList<int>{2}
                                << false << 1 << 3;
        QTest::newRow("toggle beyond the end refused") << 4 << false << QList<int>{1} << Toggle << 2 << 9 << none
                                                       << QList<int>{1} << false << -1 << -1;
        QTest::newRow("select all with the base row") << 4 << true << none << SelectAll << 0 << 0 << none
                                                      << QList<int>{1, 2, 3, 4} << true << 1 << 4;
        QTest::newRow("select all without it") << 3 << false << none << SelectAll << 0 << 0 << none
                                               << QList<int>{0, 1, 2} << true << 0 << 2;
        // An empty list does not count as all selected, although no selectable row is left
        // unmarked. The next case, with just the base row, gives the opposite answer.
        QTest::newRow("select all, nothing to select") << 0 << false << none << SelectAll << 0 << 0 << none << none
                                                       << false << -1 << -1;
        // Nothing selectable counts as all selected.
        QTest::newRow("select all, only the base row") << 0 << true << none << SelectAll << 0 << 0 << none << none
                                                       << true << -1 << -1;
        // The reported range is all selectable rows, 1 to 4, although marks were removed from rows
        // 2 and 4 alone.
        QTest::newRow("clear") << 4 << true << QList<int>{2, 4} << Clear << 0 << 0 << none << none << false << 1
                               << 4;
        // The base row stays unmarked and outside the reported range; inverting {1} among rows 1
        // to 4 gives {2, 3, 4}.
        QTest::newRow("invert with the base row") << 4 << true << QList<int>{1} << Invert << 0 << 0 << none
                                                  << QList<int>{2, 3, 4} << false << 1 << 4;
        QTest::newRow("invert to all") << 3 << true << none << Invert << 0 << 0 << none << QList<int>{1, 2, 3}
                                       << true << 1 << 3;
        // One marked row out of three is enough for the toggle to clear; it selects all when
        // nothing is marked.
        QTest::newRow("toggle a selection clears it") << 3 << false << QList<int>{1} << ToggleSelection << 0 << 0
                                                      << none << none << false << 0 << 2;
        QTest::newRow("toggle no selection selects all") << 3 << true << none << ToggleSelection << 0 << 0 << none
                                                         << QList<int>{1, 2, 3} << true << 1 << 3;
        // Selecting by list adds to the marks already there, and row 0, listed again, stays
        // marked. This form sends no rowDataChanged, hence the -1 pair, but it does send
        // selectionChanged.
        QTest::newRow("listed rows") << 4 << false << QList<int>{0} << SelectList << 0 << 0 << QList<int>{0, 2}
                                     << QList<int>{0, 2} << false << -1 << -1;
    }

    void selection()
    {
        QFETCH(int, files);
        QFETCH(bool, withBase);
        QFETCH(QList<int>, before);
        QFETCH(Operation, operation);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, after);
        QFETCH(bool, allSelected);
        QFETCH(int, changedFirst);
        QFETCH(int, changedLast);

        MemoryModel model(files, withBase);
        // The starting marks go in before the spies exist, so the signal sent for them is not
        // counted against the operation under test.
        model.selectItems(before, true);
        QCOMPARE(model.markedRows(), before);
        QVERIFY(countIsKept(model));

        QSignalSpy changed(&model, &BaseDirListModel::rowDataChanged);
        QSignalSpy selectionChanged(&model, &BaseDirListModel::selectionChanged);
        apply(model, operation, first, last, rows);

        QCOMPARE(model.markedRows(), after);
        QVERIFY(countIsKept(model));
        QCOMPARE(model.hasSelection(), !after.isEmpty());
        QCOMPARE(model.hasAllSelected(), allSelected);
        if (changedFirst < 0) {
            QCOMPARE(changed.size(), 0);
        } else {
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.first(), (QVariantList{changedFirst, changedLast}));
        }
        // In the table, selectionChanged accompanies each rowDataChanged and is absent when an
        // operation had no effect. SelectList is the exception, with selectionChanged alone.
        const bool anySignal = changedFirst >= 0 || operation == SelectList;
        QCOMPARE(selectionChanged.size(), anySignal ? 1 : 0);
    }

    void disabledSelectionIgnoresEverything()
    {
        const QList<int> before{1, 3};
        for (Operation operation : {Select, Deselect, Toggle, SelectAll, Clear, Invert, ToggleSelection, SelectList}) {
            MemoryModel model(4, true);
            // The marks have to be set before selection is switched off, since afterwards this
            // call would be ignored as well.
            model.selectItems(before, true);
            model.setSelectionEnabled(false);
            QSignalSpy selectionChanged(&model, &BaseDirListModel::selectionChanged);
            // With selection enabled, these arguments would alter {1, 3} for each of the
            // operations: Toggle over 1 to 4 would give {2, 4}, for instance, and SelectList would
            // add rows 2 and 4. Unchanged marks therefore show that the call was ignored.
            apply(model, operation, 1, 4, QList<int>{2, 4});
            QCOMPARE(model.markedRows(), before);
            QVERIFY(countIsKept(model));
            QCOMPARE(selectionChanged.size(), 0);
        }
    }

    void countAfterBulkChanges()
    {
        MemoryModel model(5, false);
        model.selectItems(0, 1, true);
        // Rows replaced behind the model's back, as a relisting does.
        model.items.removeFirst();
        // Rows 0 and 1 were marked; removing the first row leaves one mark, now at row 0. This
        // adds one at row 3, so the recount must arrive at 2.
        model.items[3].setSelected(true);
        model.updateSelectionTotals();
        QVERIFY(countIsKept(model));
        QCOMPARE(model.selectedItemCount(), 2);

        // A mark set twice counts once.
        model.setItemSelected(2, true);
        model.setItemSelected(2, true);
        QVERIFY(countIsKept(model));
        QCOMPARE(model.selectedItemCount(), 3);
        // Rows outside the list, here -1 and 4, answer false instead of reaching into the items.
        QVERIFY(!model.isItemSelected(-1));
        QVERIFY(!model.isItemSelected(model.itemCount()));
    }

    void selectByFilter()
    {
        MemoryModel model(0, true);
        model.items.append(DirListItem(fileInfo(QStringLiteral("a.jpg"))));
        model.items.append(DirListItem(fileInfo(QStringLiteral("b.txt"))));
        model.items.append(DirListItem(fileInfo(QStringLiteral("c.JPG"))));
        // The suffix matches regardless of case, so c.JPG in row 3 is marked along with a.jpg in
        // row 1. The base row 0 is left alone.
        model.selectByFilter(OB::Filter({QStringLiteral("jpg")}, {}, {}), true);
        QCOMPARE(model.markedRows(), (QList<int>{1, 3}));
        QVERIFY(countIsKept(model));
        // The same filter with false takes the marks away again from the rows it matches.
        model.selectByFilter(OB::Filter({QStringLiteral("jpg")}, {}, {}), false);
        QCOMPARE(model.markedRows(), QList<int>());
        QVERIFY(countIsKept(model));
    }

    void findRow()
    {
        MemoryModel model(3, true);
        QCOMPARE(model.findRow(folder), 0);
        // The base row is found by the folder's own path at row 0, which puts file0.txt at row 1
        // and file2.txt at row 3.
        QCOMPARE(model.findRow(folder.childFile(QStringLiteral("file2.txt"))), 3);
        QCOMPARE(model.findRow(folder.childFile(QStringLiteral("none"))), -1);
    }

    // --- Columns ---

    void columns_data()
    {
        QTest::addColumn<bool>("permissions");
        QTest::addColumn<bool>("thermometer");
        QTest::newRow("three columns") << false << false;
        QTest::newRow("three columns, thermometer") << false << true;
        QTest::newRow("permissions shown") << true << false;
    }

    void columns()
    {
        QFETCH(bool, permissions);
        QFETCH(bool, thermometer);
        // Both preferences are set before the model is built, so the result does not depend on
        // when the model reads them.
        Preferences::displayPermissions.setValue(permissions);
        Preferences::showThermometer.setValue(thermometer);
        MemoryModel model(1, false);

        QCOMPARE(model.columnCount(), permissions ? 4 : 3);
        QCOMPARE(model.columnTextAlignment(1), Qt::AlignRight);
        QCOMPARE(model.columnTextAlignment(0), Qt::AlignLeft);
        QCOMPARE(model.columnTextAlignment(2), Qt::AlignLeft);
        QCOMPARE(model.columnWidthPolicy(0), 1);
        QCOMPARE(model.columnWidthPolicy(1), 0);
        QVERIFY(model.isColumnSortable(0) && model.isColumnSortable(1) && model.isColumnSortable(2));
        // When shown, the permissions are column 3 and cannot be sorted by. Without them the model
        // has three columns, and index 3 answers true.
        QCOMPARE(model.isColumnSortable(3), !permissions);

        // Each column is as wide as the widest of its caption (with the sort
        // arrow) and its placeholders, with a space on each side.
        const QFontMetrics metrics(QApplication::font());
        const int space = Preferences::spaceWidth();
        const int line = Preferences::baseLineHeight();
        // Mirrors the padding rule for placeholders: each text gets a space on both sides, so a
        // text of 100 pixels with a space of 4 needs 108. An empty list gives 0 and leaves the
        // caption to decide.
        auto widest = [&](const QStringList& texts) {
            int width = 0;
            for (const QString& text : texts)
                width = std::max(width, metrics.horizontalAdvance(text) + 2 * space);
            return width;
        };
        QCOMPARE(model.columnWidthPlaceholder(0), QStringList{QStringLiteral("XXXXXXXXXX.XXX")});
        QCOMPARE(model.columnWidthPlaceholder(1), QStringList{QStringLiteral("9999 MB")});
        QCOMPARE(model.columnWidthPlaceholder(2), Preferences::formatDateTimePlaceholders());
        QCOMPARE(model.columnWidthPlaceholder(3), QStringList{QStringLiteral("drwxrwxrwx")});
        QVERIFY(model.columnWidthPlaceholder(4).isEmpty());
        for (int column = 0; column < 3; ++column) {
            const int caption = metrics.horizontalAdvance(model.columnName(column)) + 2 * space + line;
            const int expected = std::max(caption, widest(model.columnWidthPlaceholder(column)));
            // The thermometer's extra line height is added after the maximum is taken, so column 2
            // grows by it whether caption or placeholder was the wider one.
            QCOMPARE(model.minimumColumnWidth(column), column == 2 && thermometer ? expected + line : expected);
        }
        if (permissions) {
            // This column cannot be sorted, so its caption has no room for an arrow; it gets four
            // spaces where the others get two plus a line height.
            const int caption = metrics.horizontalAdvance(model.columnName(3)) + 4 * space;
            QCOMPARE(model.minimumColumnWidth(3), std::max(caption, widest({QStringLiteral("drwxrwxrwx")})));
        }
        // A placeholder wider than the caption decides.
        QVERIFY(model.minimumColumnWidth(0) >= metrics.horizontalAdvance(QStringLiteral("XXXXXXXXXX.XXX")));
    }

    // --- Icons ---

    void icon_data()
    {
        QTest::addColumn<int>("cachedEdge");   // in tenths of the asked edge; 0 for none
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("shown");    // "cached", "scaled" or "by extension"
        QTest::addColumn<bool>("requested");

        // An exact match is the one case here of an item outside an archive that causes no
        // request.
        QTest::newRow("exact icon cached") << 10 << false << "cached" << false;
        // A picture of 8 tenths, 32 pixels for an edge of 40, is scaled up as a stopgap while the
        // exact one is requested.
        QTest::newRow("smaller icon cached, scaled") << 8 << false << "scaled" << true;
        QTest::newRow("larger icon cached, scaled") << 15 << false << "scaled" << true;
        // The limits are exclusive: half the edge, 20 of 40 pixels, and twice the edge, 80, are
        // already too far off to scale, whereas 32 and 60 are scaled.
        QTest::newRow("icon of half the edge") << 5 << false << "by extension" << true;
        QTest::newRow("icon of twice the edge") << 20 << false << "by extension" << true;
        QTest::newRow("far too small") << 3 << false << "by extension" << true;
        QTest::newRow("none yet") << 0 << false << "by extension" << true;
        QTest::newRow("archived, none") << 0 << true << "by extension" << false;
        // A usable picture is still scaled for an archived item, but no exact one is asked for.
        QTest::newRow("archived, scaled") << 8 << true << "scaled" << false;
    }

    void icon()
    {
        QFETCH(int, cachedEdge);
        QFETCH(bool, archived);
        QFETCH(QString, shown);
        QFETCH(bool, requested);

        MemoryModel model(1, false);
        if (archived) {
            const Path archive = Path::archiveRoot(Path(QStringLiteral("/data/box.7z")));
            model.items[0] = DirListItem(PathInfo(archive.childFile(QStringLiteral("inner.txt")), 5, 1600000000, 0x81A4));
        }
        // An asked edge whose tenths are whole pixels.
        const double dpr = 40.0 / iconEdge();
        const int edge = int(iconEdge() * dpr);
        // The conversion above truncates, so a product just below 40 would become 39 and upset the
        // tenths. With 40, one tenth is 4 pixels and 15 tenths are 60.
        QCOMPARE(edge, 40);
        const QPixmap cached = cachedEdge ? filled(edge * cachedEdge / 10, edge * cachedEdge / 10, Qt::red) : QPixmap();
        model.items[0].icon = cached;

        QSignalSpy requests(model.iconLoader(), &OB::AsyncIconLoader::iconRequested);
        const QPixmap icon = model.icon(0, false, dpr);

        QCOMPARE(requests.size(), requested ? 1 : 0);
        if (requested) {
            QCOMPARE(requests.first().at(0).value<PathInfo>(), model.items[0].pathInfo);
            // The loader is asked in device pixels, with the ratio passed along separately.
            QCOMPARE(requests.first().at(1).toInt(), edge);
            QCOMPARE(requests.first().at(2).toDouble(), dpr);
        }
        if (shown == QLatin1String("cached")) {
            // Equal cache keys mean the cached pixmap itself came back, neither scaled nor copied
            // pixel by pixel.
            QCOMPARE(icon.cacheKey(), cached.cacheKey());
        } else if (shown == QLatin1String("scaled")) {
            QCOMPARE(icon.size(), QSize(edge, edge));
            QCOMPARE(icon.devicePixelRatio(), dpr);
            // The red centre shows that the picture was made from the cached one and is not a type
            // icon of the right size.
            QCOMPARE(icon.toImage().pixelColor(edge / 2, edge / 2), QColor(Qt::red));
        } else {
            // While the exact icon is on its way, a type not seen before shows
            // the generic one; archived items are never asked for and show
            // their type's icon.
            const PathInfo& info = model.items[0].pathInfo;
            QVERIFY(sameImage(icon, archived ? OB::IconProvider::getSimpleSystemIconPixmap(info, edge, dpr)
                                             : OB::IconProvider::getKnownSimpleSystemIconPixmap(info, edge, dpr)));
        }
        // The model's own picture is kept until the exact one arrives.
        QCOMPARE(model.items[0].icon.cacheKey(), cached.cacheKey());
    }

    void busyLoaderIsNotAskedAgain()
    {
        MemoryModel model(3, false);
        QSignalSpy requests(model.iconLoader(), &OB::AsyncIconLoader::iconRequested);
        model.icon(0, false, 1.0);
        model.icon(1, false, 1.0);
        model.icon(2, false, 1.0);
        // The first paint occupies the loader. The requests of rows 1 and 2 are dropped, not
        // queued, so those rows depend on a later paint to ask again.
        QCOMPARE(requests.size(), 1);
        // The answer makes the loader idle; the next paint asks for the next icon.
        QTRY_VERIFY(model.iconLoader()->isIdle());
        model.icon(1, false, 1.0);
        QCOMPARE(requests.size(), 2);
    }

    void loadedIcon()
    {
        MemoryModel model(2, false);
        QSignalSpy loaded(&model, &BaseDirListModel::iconLoaded);
        const QPixmap exact = filled(iconEdge(), iconEdge(), Qt::blue);

        // Changed (here grown) since the request: no row has that info any more.
        PathInfo changed = model.items[1].pathInfo;
        // An answer is matched by the whole info and not by path alone: with size 11 against the
        // row's 10 it is discarded without a signal.
        changed.size += 1;
        model.onIconLoaded(changed, exact);
        QVERIFY(model.items[1].icon.isNull());
        QCOMPARE(loaded.size(), 0);

        // A null pixmap, as from a failed load, is ignored even though the info matches, so it
        // triggers no iconLoaded.
        model.onIconLoaded(model.items[1].pathInfo, QPixmap());
        QVERIFY(model.items[1].icon.isNull());
        QCOMPARE(loaded.size(), 0);

        model.onIconLoaded(model.items[1].pathInfo, exact);
        QCOMPARE(model.items[1].icon.cacheKey(), exact.cacheKey());
        QVERIFY(model.items[0].icon.isNull());
        QCOMPARE(loaded.size(), 1);
        // The stored icon has exactly the asked edge at ratio 1.0, so the next paint returns it as
        // it is.
        QCOMPARE(model.icon(1, false, 1.0).cacheKey(), exact.cacheKey());
    }

    // --- Tint of selected rows ---

    void tintFormula_data()
    {
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<QColor>("expected");

        const QColor orange(255, 165, 0);
        // grey = (11 r + 16 g + 5 b) >> 5; each channel grey × tint / 255, truncated.
        QTest::newRow("white") << orange << QColor(255, 255, 255) << QColor(255, 165, 0);
        QTest::newRow("black") << orange << QColor(0, 0, 0) << QColor(0, 0, 0);
        // The grey is (2200 + 1600 + 250) >> 5 = 4050 >> 5 = 126. Red is 126 × 255 / 255 = 126,
        // green 126 × 165 / 255 = 81.5, cut to 81, and blue 0.
        QTest::newRow("mixed") << orange << QColor(200, 100, 50) << QColor(126, 81, 0);
        QTest::newRow("pure green") << QColor(255, 255, 255) << QColor(0, 255, 0) << QColor(127, 127, 127);
        // The grey is 1275 >> 5 = 39, and the channels 15.3, 22.9 and 30.6 are cut to 15, 22 and
        // 30; rounding would give 23 and 31.
        QTest::newRow("pure blue, grey tint") << QColor(100, 150, 200) << QColor(0, 0, 255)
                                              << QColor(15, 22, 30);
        QTest::newRow("transparent stays transparent") << orange << QColor(0, 0, 0, 0) << QColor(0, 0, 0, 0);
        QTest::newRow("alpha kept") << QColor(255, 255, 255) << QColor(255, 255, 255, 128)
                                    << QColor(255, 255, 255, 128);
    }

    void tintFormula()
    {
        QFETCH(QColor, tint);
        QFETCH(QColor, pixel);
        QFETCH(QColor, expected);

        // Two pixels wide, so that checking the second one proves the tint goes beyond the first.
        // The format is not premultiplied, which keeps the colours of half-transparent pixels
        // exact.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.fill(pixel);
        const QImage tinted = BaseDirListModel::tintedImage(image, tint);
        QCOMPARE(tinted.pixelColor(1, 0), expected);
    }

    void selectedRowsAreTinted()
    {
        setBrightText(QColor(255, 165, 0));
        MemoryModel model(2, false);
        const QPixmap picture = filled(iconEdge(), iconEdge(), QColor(200, 100, 50));
        model.items[0].icon = picture;
        model.items[1].icon = picture;
        model.selectItems(1, 1, true);

        // Both rows hold the same pixmap, but the unselected one gets it back untouched.
        QCOMPARE(model.icon(0, false, 1.0).cacheKey(), picture.cacheKey());
        const QPixmap tinted = model.icon(1, false, 1.0);
        QCOMPARE(tinted.toImage().pixelColor(0, 0), QColor(126, 81, 0));
        // The next paint finds the same tinted pixmap.
        QCOMPARE(model.icon(1, false, 1.0).cacheKey(), tinted.cacheKey());

        // Another palette: the tint follows, not the cache.
        setBrightText(QColor(0, 0, 255));
        // The grey is 126 as before, and a pure blue tint puts it all into the blue channel. An
        // old orange result here would mean that a cached tint was reused without regard to its
        // colour.
        QCOMPARE(model.icon(1, false, 1.0).toImage().pixelColor(0, 0), QColor(0, 0, 126));
        setBrightText(QColor(255, 165, 0));
        QCOMPARE(model.icon(1, false, 1.0).toImage().pixelColor(0, 0), QColor(126, 81, 0));
    }

    void tintKeepsTransparency()
    {
        QPixmap picture(8, 8);
        picture.fill(Qt::transparent);
        picture.setDevicePixelRatio(2.0);
        const QPixmap tinted = BaseDirListModel::tintedPixmap(picture);
        QCOMPARE(tinted.size(), picture.size());
        // The ratio has to survive the trip through an image, or the tinted icon would be drawn at
        // twice its size.
        QCOMPARE(tinted.devicePixelRatio(), 2.0);
        const QImage image = tinted.toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        }
    }

    // --- Thumbnails ---

    void thumbnail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("held");   // the item's thumbnail in tenths of the size; 0 for none
        QTest::addColumn<QString>("shown");

        QTest::newRow("no thumbnail yet") << "photo.png" << 0 << "waiting";
        QTest::newRow("thumbnail of the size") << "photo.png" << 10 << "held";
        QTest::newRow("smaller thumbnail") << "photo.png" << 5 << "scaled";
        QTest::newRow("file without thumbnails") << "notes.txt" << 0 << "icon";
    }

    void thumbnail()
    {
        QFETCH(QString, name);
        QFETCH(int, held);
        QFETCH(QString, shown);

        // Declared before the model and therefore destroyed after it, so the provider outlives
        // every use the model makes of it.
        ThumbnailProvider provider;
        MemoryModel model(0, false);
        model.items.append(DirListItem(fileInfo(name, 1000)));
        const double dpr = 1.0;
        const QSize size(Preferences::thumbnailWidth(), Preferences::thumbnailHeight());
        const QPixmap picture = held ? filled(size.width() * held / 10, size.height() * held / 10, Qt::green) : QPixmap();
        model.items[0].thumbnail = picture;

        const QPixmap thumbnail = model.thumbnail(0, false, dpr);
        if (shown == QLatin1String("waiting")) {
            // The placeholder is drawn in the palette's text colour at a quarter of the thumbnail
            // width.
            const QPixmap waiting = OB::IconProvider::createPixmap(
                QStringLiteral("waiting.svg"), QApplication::palette().color(QPalette::Text), size.width() / 4, dpr);
            QVERIFY(!waiting.isNull());
            QVERIFY(sameImage(thumbnail, waiting));
            // The placeholder is not stored in the item, so it cannot pass for a real thumbnail at
            // the next paint.
            QVERIFY(model.items[0].thumbnail.isNull());
        } else if (shown == QLatin1String("held")) {
            QCOMPARE(thumbnail.cacheKey(), picture.cacheKey());
            QCOMPARE(model.items[0].thumbnail.cacheKey(), picture.cacheKey());
        } else if (shown == QLatin1String("scaled")) {
            QCOMPARE(thumbnail.size(), size);
            QCOMPARE(thumbnail.toImage().pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::green));
            // The enlarged copy is for display; the item keeps its half-size original.
            QCOMPARE(model.items[0].thumbnail.cacheKey(), picture.cacheKey());
        } else {
            // The type icon's edge comes from the thumbnail height and the scale preference,
            // truncated to whole pixels like the model's own value.
            const int edge = int(Preferences::thumbnailScale() * Preferences::thumbnailHeight() * dpr);
            QVERIFY(sameImage(thumbnail, OB::IconProvider::getKnownSimpleSystemIconPixmap(model.items[0].pathInfo, edge, dpr)));
        }
    }

    void thumbnailOfSelectedRowIsTinted()
    {
        setBrightText(QColor(255, 255, 255));
        ThumbnailProvider provider;
        MemoryModel model(0, false);
        model.items.append(DirListItem(fileInfo(QStringLiteral("photo.png"), 1000)));
        const QSize size(Preferences::thumbnailWidth(), Preferences::thumbnailHeight());
        model.items[0].thumbnail = filled(size.width(), size.height(), QColor(0, 255, 0));
        model.selectAll();
        // With a white tint the result is the bare grey: 16 × 255 = 4080, and 4080 >> 5 = 127 in
        // all three channels. The held thumbnail has the asked size, so no scaling blurs the
        // value.
        QCOMPARE(model.thumbnail(0, false, 1.0).toImage().pixelColor(1, 1), QColor(127, 127, 127));
    }
};

// The test class with its Q_OBJECT is defined in a source file, so the generated moc code has to
// be included after it, as the next line does.
OB_GUI_TEST_MAIN(TestBaseDirListModel)
#include "tst_basedirlistmodel.moc"
