/*
 * The tests drive a ListView from outside with resizes, keys, mouse and wheel events, model
 * changes and repaints, and compare its answers with numbers worked out by hand. Each test builds
 * its own Fixture, so nothing carries over between tests or data rows. Results are read back in
 * four ways: geometry getters, signal spies, the call records of the model, and pixels of a
 * grabbed image. Much of the arithmetic rests on the fixture's starting size, at which a page
 * holds 14 list rows or 2 thumbnail rows of 4 cells. Set the view mode before reading cell sizes
 * or line counts, since both depend on it.
 */
#include "gui/dirlist/listbodywidget.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "listviewtesting.h"
#include "recordinglistmodel.h"
#include "timerclock.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using OB::ListView;
using OB::Preferences;
using OB::RowData;
using OB::ViewMode;
using OB::Test::cellCenter;
using OB::Test::RecordingListModel;
using OB::Test::sendMouse;
using OB::Test::solidPixmap;
using OB::Test::TimerClock;
using Column = RecordingListModel::Column;


namespace {

// The default layout: the first column stretches and the other two are fixed. The fields are the
// minimum width, the policy (1 stretches, 0 is fixed) and whether a press on the header may sort
// by the column.
QList<Column> threeColumns()
{
    return {Column{60, 1, true}, Column{50, 0, true}, Column{40, 0, true}};
}

// Ties a view to a recording model for the length of one test. Tests change `model` and `view`
// directly, so a member set here affects that one test or data row alone.
struct Fixture : OB::Test::ViewFixture<ListView>
{
    explicit Fixture(int rows, const QList<Column>& columns = threeColumns())
        : ViewFixture(rows, columns, true)
    {
    }
};

// The x of the first pixel in [from, to) of the row that differs from the
// background at its start, or -1.
int firstInkX(const QImage& image, int top, int height, int from, int to)
{
    // The background is sampled at the left end of the range, so `from` must lie on a bare pixel;
    // if it fell on a glyph, the bare pixels would count as ink. Coordinates are image pixels,
    // which match widget coordinates only at a device pixel ratio of 1.
    const QRgb background = image.pixel(from, top + 1);
    // Columns are the outer loop, so the first hit is the leftmost ink and not the topmost. The
    // row's first and last pixel lines are skipped to keep its edges out: a row 20 high at top 40
    // is searched from y 41 to 58.
    for (int x = from; x < to; ++x) {
        for (int y = top + 1; y < top + height - 1; ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    // -1 also serves callers that want proof of a bare stretch, so it is a result and not just a
    // failure.
    return -1;
}

}

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name without the ending, which then runs once per
// table row. A new test must be declared here to run.
class TestListView : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void listColumnWidths_data();
    void listColumnWidths();
    void narrowListCutsColumnsOff_data();
    void narrowListCutsColumnsOff();
    void thumbnailShares();
    void narrowThumbnailViewKeepsOneItemPerRow();
    void scrollRange_data();
    void scrollRange();
    void currentIndexLimits_data();
    void currentIndexLimits();
    void removingRowsMovesCurrent_data();
    void removingRowsMovesCurrent();
    void emptyModel();
    void keys_data();
    void keys();
    void hitTests();
    void headerPresses();
    void iconHit();
    void longPress_data();
    void longPress();
    void wheelWithModifierDoesNotScroll();
    void paintAsksVisibleRowsOnly_data();
    void paintAsksVisibleRowsOnly();
    void paintedRows();
    void textStart_data();
    void textStart();
    void nameWithNewlineStaysInItsRow();
    void rightAlignedLastColumnEndsBeforeTheScrollBar();
};

void TestListView::listColumnWidths_data()
{
    // Expected width of each column: base + W times the width of the body + S
    // times the width of the scroll bar.
    QTest::addColumn<QList<Column>>("columns");
    QTest::addColumn<QList<int>>("base");
    QTest::addColumn<QList<int>>("wTimes");
    QTest::addColumn<QList<int>>("sTimes");

    // At a body width of 503 and a scroll bar of width S this gives 50, 393 - S and 60 + S, which
    // add up to 503. The fixed last column grows by S because it reaches under the bar; the
    // stretching column gives up that width.
    QTest::newRow("stretch between fixed") << QList<Column>{{50, 0}, {80, 1}, {60, 0}} << QList<int>{50, -110, 60}
                                           << QList<int>{0, 1, 0} << QList<int>{0, -1, 1};
    // With no stretching column the last one takes 503 - 130 = 373, far more than its own 60.
    QTest::newRow("all fixed: the last absorbs the rest")
        << QList<Column>{{50, 0}, {80, 0}, {60, 0}} << QList<int>{50, 80, -130} << QList<int>{0, 0, 1}
        << QList<int>{0, 0, 0};
    // A stretching last column takes 503 - 50 = 453 with no part set aside for the bar, since it
    // is itself the column that lies under it.
    QTest::newRow("last stretches") << QList<Column>{{50, 0}, {80, 1}} << QList<int>{50, -50} << QList<int>{0, 1}
                                    << QList<int>{0, 0};
    QTest::newRow("one column") << QList<Column>{{70, 0}} << QList<int>{0} << QList<int>{1} << QList<int>{0};
}

void TestListView::listColumnWidths()
{
    QFETCH(QList<Column>, columns);
    QFETCH(QList<int>, base);
    QFETCH(QList<int>, wTimes);
    QFETCH(QList<int>, sTimes);
    Fixture f(5, columns);
    f.view.resize(503, 300);
    const int w = f.view.body()->width();
    const int s = f.view.verticalScrollBar()->sizeHint().width();
    // The body spans the whole view, and the scroll bar takes no width from it. The expected
    // widths below count on this.
    QCOMPARE(w, 503);
    int sum = 0;
    for (int column = 0; column < columns.size(); ++column) {
        QCOMPARE(f.view.columnWidth(column), base.at(column) + wTimes.at(column) * w + sTimes.at(column) * s);
        sum += f.view.columnWidth(column);
    }
    // The widths must add up to the last pixel; a rounding gap would leave a strip at the right
    // that belongs to no column.
    QCOMPARE(sum, w);
    QCOMPARE(f.view.columnAt(0), 0);
    QCOMPARE(f.view.columnAt(w - 1), int(columns.size()) - 1);
    // Valid positions run from 0 to w - 1, so w is the first one outside.
    QCOMPARE(f.view.columnAt(w), -1);
}

void TestListView::narrowListCutsColumnsOff_data()
{
    QTest::addColumn<QList<Column>>("columns");
    QTest::newRow("stretch first") << threeColumns();
    QTest::newRow("stretch between fixed") << QList<Column>{{50, 0}, {80, 1}, {60, 0}};
}

// Only the stretching columns hold the view's width; narrower than all
// columns, each keeps its minimum and what does not fit is cut off.
void TestListView::narrowListCutsColumnsOff()
{
    QFETCH(QList<Column>, columns);
    Fixture f(5, columns);
    const int s = f.view.verticalScrollBar()->sizeHint().width();
    int stretchSum = 0;
    for (const Column& column : columns)
        stretchSum += column.policy == 1 ? column.minimumWidth : 0;
    // Fixed columns do not count towards the minimum: for the default layout it is 60 plus the
    // scroll bar, although the three columns need 150.
    QCOMPARE(f.view.minimumWidth(), stretchSum + s);
    f.view.resize(f.view.minimumWidth(), 300);
    QCOMPARE(f.view.body()->width(), stretchSum + s);
    // The last column is compared with its plain minimum too: at this width there is nothing left
    // over for it to absorb, not even the part under the scroll bar.
    for (int column = 0; column < columns.size(); ++column)
        QCOMPARE(f.view.columnWidth(column), columns.at(column).minimumWidth);
}

void TestListView::thumbnailShares()
{
    // The third column is not sortable. In the thumbnail view it gets no width, and the three
    // sortable ones share the header equally, whatever their minimum widths and policies are.
    Fixture f(5, {Column{60, 1, true}, Column{50, 0, true}, Column{40, 0, false}, Column{40, 0, true}});
    f.view.setViewMode(ViewMode::Thumbnails);
    // Neighbouring widths leave different remainders when divided by three, so the leftover pixels
    // have to be handed out correctly in each case.
    for (int width : {400, 401, 402, 503}) {
        f.view.resize(width, 300);
        const int available = f.view.body()->width() - f.view.verticalScrollBar()->sizeHint().width();
        const int shares[] = {f.view.columnWidth(0), f.view.columnWidth(1), f.view.columnWidth(3)};
        QCOMPARE(shares[0] + shares[1] + shares[2], available);
        QCOMPARE(f.view.columnWidth(2), 0);
        // Whole pixels cannot always be exact thirds, so one pixel of difference is allowed. For
        // 385 available pixels, a third is 128.33: shares of 128 and 129 pass, 127 and 130 do not.
        for (int share : shares)
            QVERIFY2(qAbs(share - available / 3.0) <= 1.0, qPrintable(QString::number(share)));
        // The strip kept for the scroll bar hits no column.
        QCOMPARE(f.view.columnAt(available), -1);
    }
}

void TestListView::narrowThumbnailViewKeepsOneItemPerRow()
{
    Fixture f(10);
    f.view.setViewMode(ViewMode::Thumbnails);
    // Qt does not resize a widget below its minimum width, so that limit has to go first or the
    // view would stay too wide for this case.
    f.view.setMinimumWidth(0);
    // Half a cell is the critical width: dividing it by the cell width gives 0 items per row,
    // which would break every later calculation that divides by that count.
    f.view.resize(f.view.thumbnailMinimumCellWidth() / 2, f.view.height());
    QCOMPARE(f.view.itemsPerRow(), 1);
    QVERIFY(f.view.cellWidth() >= 1);
    QCOMPARE(f.view.verticalScrollBar()->maximum(),
             10 * f.view.thumbnailCellLines() - f.view.verticalScrollBar()->pageStep());
    f.view.setCurrentIndex(0);
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.view.currentIndex(), 1);
    // Painting has to get through with a cell wider than the view; the image itself is not looked
    // at.
    f.view.grab();
}

void TestListView::scrollRange_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("rows");
    // A row with -1 here ignores the cells column. Otherwise the expected maximum is this number
    // plus the cells times the lines per cell, because the bar counts in lines in both modes.
    QTest::addColumn<int>("maximumLines");  // in list lines; -1: none, bar hidden
    QTest::addColumn<int>("maximumCells");  // in thumbnail cell heights, added

    QTest::newRow("list, fewer than the page") << ViewMode::List << 5 << -1 << 0;
    QTest::newRow("list, exactly the page") << ViewMode::List << 14 << -1 << 0;
    // 15 rows less the 14 that fit leave one step, the smallest range that makes the bar appear.
    QTest::newRow("list, one more") << ViewMode::List << 15 << 1 << 0;
    QTest::newRow("list, 100,000") << ViewMode::List << 100000 << 100000 - 14 << 0;
    QTest::newRow("thumbnails, two full rows") << ViewMode::Thumbnails << 8 << -1 << 0;
    // Nine items at four per row fill three rows; less the two that fit, the view scrolls by one
    // cell height.
    QTest::newRow("thumbnails, one item more") << ViewMode::Thumbnails << 9 << 0 << 1;
    // 100,000 items make 25,000 rows of four, and the last two of them fill the final page.
    QTest::newRow("thumbnails, 100,000") << ViewMode::Thumbnails << 100000 << 0 << 25000 - 2;
}

void TestListView::scrollRange()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, rows);
    QFETCH(int, maximumLines);
    QFETCH(int, maximumCells);
    Fixture f(rows);
    f.view.setViewMode(mode);
    const QScrollBar* bar = f.view.verticalScrollBar();
    QCOMPARE(bar->pageStep(), 2 * f.view.thumbnailCellLines());
    QCOMPARE(f.view.body()->fullyVisibleRowCount(), mode == ViewMode::List ? 14 : 2);
    if (maximumLines < 0) {
        QCOMPARE(bar->maximum(), 0);
        // isVisibleTo asks whether the bar itself is hidden, whether or not the view is on screen.
        QVERIFY(!bar->isVisibleTo(&f.view));
    } else {
        QCOMPARE(bar->maximum(), maximumLines + maximumCells * f.view.thumbnailCellLines());
        QVERIFY(bar->isVisibleTo(&f.view));
    }
}

void TestListView::currentIndexLimits_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    // Any negative index means no current row, so -5 becomes -1. One that is too large is held at
    // the last row: 20 becomes 9 with ten rows.
    QTest::newRow("negative") << -5 << -1;
    QTest::newRow("beyond the end") << 20 << 9;
    QTest::newRow("valid") << 4 << 4;
}

void TestListView::currentIndexLimits()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    Fixture f(10);
    // The second round sets the same index again, and both signals must still come once. The spies
    // are made anew inside the loop, so each round counts from zero.
    for (int repeat = 0; repeat < 2; ++repeat) {
        QSignalSpy indexSpy(&f.view, &ListView::currentIndexChanged);
        QSignalSpy itemSpy(&f.view, &ListView::currentItemChanged);
        f.view.setCurrentIndex(index);
        QCOMPARE(f.view.currentIndex(), expected);
        // Also when nothing changed.
        QCOMPARE(indexSpy.count(), 1);
        QCOMPARE(indexSpy.at(0).at(0).toInt(), expected);
        QCOMPARE(itemSpy.count(), 1);
    }
}

void TestListView::removingRowsMovesCurrent_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");

    // The range is rows 3 to 5, both included. Row 7 loses three rows above it and becomes 4, and
    // row 9 becomes 6.
    QTest::newRow("after the range") << 7 << 4;
    // The current row itself goes away, so the row that moves into the start of the gap, old row
    // 6, becomes current at 3.
    QTest::newRow("inside the range") << 4 << 3;
    QTest::newRow("before the range") << 2 << 2;
    QTest::newRow("last row") << 9 << 6;
}

void TestListView::removingRowsMovesCurrent()
{
    QFETCH(int, current);
    QFETCH(int, expected);
    Fixture f(10);
    f.view.setCurrentIndex(current);
    f.model.removeRows(3, 5);
    QCOMPARE(f.view.currentIndex(), expected);
}

void TestListView::emptyModel()
{
    Fixture f(0);
    QCOMPARE(f.view.currentIndex(), -1);
    QVERIFY(!f.view.hasCurrentIndex());
    QSignalSpy activated(&f.view, &ListView::itemActivated);
    // Return is among the keys to show that it activates nothing without a current row; the others
    // must not make up an index.
    for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Return})
        QTest::keyClick(&f.view, Qt::Key(key));
    QCOMPARE(f.view.currentIndex(), -1);
    QCOMPARE(activated.count(), 0);
    QVERIFY(!f.view.verticalScrollBar()->isVisibleTo(&f.view));
    // The grab forces a paint, so the count of zero below means that painting asked the model for
    // no row, not that no painting took place.
    f.view.grab();
    QCOMPARE(f.model.rowDataCalls, 0);
}

void TestListView::keys_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    const ViewMode list = ViewMode::List;
    const ViewMode thumbs = ViewMode::Thumbnails;
    // 100 rows; a page is 14 list rows or 2 rows of 4 cells.
    QTest::newRow("list Home") << list << 50 << int(Qt::Key_Home) << 0;
    QTest::newRow("list End") << list << 50 << int(Qt::Key_End) << 99;
    QTest::newRow("list Down") << list << 50 << int(Qt::Key_Down) << 51;
    QTest::newRow("list Up") << list << 50 << int(Qt::Key_Up) << 49;
    QTest::newRow("list Up at the top") << list << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("list PageDown") << list << 50 << int(Qt::Key_PageDown) << 64;
    // 95 + 14 would be 109, so the move stops at the last row instead of being dropped.
    QTest::newRow("list PageDown near the end") << list << 95 << int(Qt::Key_PageDown) << 99;
    QTest::newRow("list PageUp") << list << 50 << int(Qt::Key_PageUp) << 36;
    QTest::newRow("list PageUp near the top") << list << 5 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("list Left does nothing") << list << 50 << int(Qt::Key_Left) << 50;
    QTest::newRow("list Right does nothing") << list << 50 << int(Qt::Key_Right) << 50;
    QTest::newRow("thumbnails Home") << thumbs << 50 << int(Qt::Key_Home) << 0;
    QTest::newRow("thumbnails End") << thumbs << 50 << int(Qt::Key_End) << 99;
    QTest::newRow("thumbnails Down") << thumbs << 50 << int(Qt::Key_Down) << 54;
    // Item 97 is in the last row, 96 to 99. A full step would lead to 101, so the key goes to the
    // last item and does not stay in its column.
    QTest::newRow("thumbnails Down in the last row") << thumbs << 97 << int(Qt::Key_Down) << 99;
    QTest::newRow("thumbnails Up") << thumbs << 50 << int(Qt::Key_Up) << 46;
    QTest::newRow("thumbnails Left") << thumbs << 50 << int(Qt::Key_Left) << 49;
    QTest::newRow("thumbnails Left at the start") << thumbs << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("thumbnails Right") << thumbs << 50 << int(Qt::Key_Right) << 51;
    QTest::newRow("thumbnails Right at the end") << thumbs << 99 << int(Qt::Key_Right) << 99;
    // Two rows of four cells make a page of eight items: 50 + 8 = 58.
    QTest::newRow("thumbnails PageDown") << thumbs << 50 << int(Qt::Key_PageDown) << 58;
    QTest::newRow("thumbnails PageUp") << thumbs << 50 << int(Qt::Key_PageUp) << 42;
}

void TestListView::keys()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    Fixture f(100);
    f.view.setViewMode(mode);
    // The expected numbers in the table hold for exactly this many items per row, so a change in
    // the fixture's size shows up here first.
    QCOMPARE(f.view.itemsPerRow(), mode == ViewMode::List ? 1 : 4);
    f.view.setCurrentIndex(start);
    QTest::keyClick(&f.view, Qt::Key(key));
    QCOMPARE(f.view.currentIndex(), expected);
    // A key that moves the current row must also scroll it fully into sight. Rows of the table
    // where the index stays put are left out of this check.
    if (expected != start)
        QVERIFY(f.view.isCurrentRowFullyVisible());
}

void TestListView::hitTests()
{
    Fixture f(10);
    const int header = f.view.headerHeight();
    const int line = f.view.lineHeight();
    // Positions are given in the coordinates of the view, so the body's offset is added to the top
    // of its contents. The value is used again below for the second fixture and for the thumbnail
    // view.
    const int top = f.view.body()->pos().y() + f.view.body()->contentsRect().top();
    QCOMPARE(f.view.indexAt(QPoint(20, top + 2 * line + line / 2)), 2);
    // The first pixel line of the body belongs to row 0 already; an error of one pixel at the
    // header's edge would show here.
    QCOMPARE(f.view.indexAt(QPoint(20, top)), 0);
    QCOMPARE(f.view.indexAt(QPoint(20, header / 2)), -1);

    // Below the last item: nothing, so a double click there activates nothing.
    Fixture few(5);
    const QPoint below(20, top + 7 * line);
    QCOMPARE(few.view.indexAt(below), -1);
    QSignalSpy activated(&few.view, &ListView::itemActivated);
    few.view.setCurrentIndex(1);
    // A press comes before the double click, as with a real mouse. It must not move or clear the
    // current row either, which is why row 1 is set first.
    sendMouse(few.view, QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    sendMouse(few.view, QEvent::MouseButtonDblClick, below, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(few.view.currentIndex(), 1);
    sendMouse(few.view, QEvent::MouseButtonDblClick, cellCenter(few.view, 3), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 3);

    f.view.setViewMode(ViewMode::Thumbnails);
    const int cellWidth = f.view.cellWidth();
    const int cellHeight = f.view.cellHeight();
    const int left = f.view.body()->contentsRect().left();
    // The third cell of the second row: 1 * 4 + 2 = 6. The three extra pixels keep the point clear
    // of the cell's border.
    QCOMPARE(f.view.indexAt(QPoint(left + 2 * cellWidth + 3, top + cellHeight + 3)), 6);
    // Checks the helper itself, since other tests aim their clicks with it.
    QCOMPARE(cellCenter(f.view, 6), QPoint(left + 2 * cellWidth, top + cellHeight) +
                                        QPoint((cellWidth - 1) / 2, (cellHeight - 1) / 2));
    // Right of the last full cell of row 0: not item 4 of the next row.
    const QPoint strip(left + 4 * cellWidth + 1, top + 3);
    QCOMPARE(f.view.indexAt(strip), -1);
    QSignalSpy thumbActivated(&f.view, &ListView::itemActivated);
    sendMouse(f.view, QEvent::MouseButtonDblClick, strip, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(thumbActivated.count(), 0);
    // Below the last item of the last row.
    QCOMPARE(f.view.indexAt(QPoint(left + 3 * cellWidth + 3, top + 2 * cellHeight)), -1);
}

void TestListView::headerPresses()
{
    Fixture f(10, {Column{60, 1, true}, Column{50, 0, false}, Column{40, 0, true}});
    const int y = f.view.headerHeight() / 2;
    // Two pixels past the first two columns, so the press falls inside the third one and clear of
    // the boundary.
    const int thirdColumn = f.view.columnWidth(0) + f.view.columnWidth(1) + 2;
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(thirdColumn, y), Qt::RightButton, Qt::RightButton);
    QCOMPARE(f.model.changedSortColumns, QList<int>());
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(thirdColumn, y), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(f.model.changedSortColumns, QList<int>{2});
    // Not sortable.
    sendMouse(f.view, QEvent::MouseButtonPress, QPoint(f.view.columnWidth(0) + 2, y), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(f.model.changedSortColumns, QList<int>{2});
    // Presses on the header are not passed on to the rows: the index is still the initial -1.
    QCOMPARE(f.view.currentIndex(), -1);
}

void TestListView::iconHit()
{
    Fixture f(10);
    const int line = f.view.lineHeight();
    const int top = f.view.headerHeight();
    // In the list the icon stands at the left of the row, in about a square of one line height.
    // The point is at the middle of that square in row 3.
    QVERIFY(f.view.iconHit(QPoint(line / 2, top + 3 * line + line / 2)));
    QVERIFY(!f.view.iconHit(QPoint(line + 5, top + 3 * line + line / 2)));
    // The same x on the top pixel line of the row misses, because the icon does not fill the row's
    // whole height.
    QVERIFY(!f.view.iconHit(QPoint(line / 2, top + 3 * line)));
    QVERIFY(!f.view.iconHit(QPoint(line / 2, top + 12 * line + line / 2)));  // no item

    f.view.setViewMode(ViewMode::Thumbnails);
    // The picture measures 20 logical pixels at a ratio of 2, so it reaches 10 from its centre. An
    // offset of 9 below hits and one of 12 misses; a hit test that used device pixels would take
    // both.
    f.model.thumbnailPixmap = solidPixmap(20, Qt::red, 2.0);
    const QRect cell = f.view.cellRect(5);
    const int imageCentreY = cell.top() + Preferences::thumbnailMargin() + Preferences::thumbnailHeight() / 2;
    QVERIFY(f.view.iconHit(QPoint(cell.left() + f.view.cellWidth() / 2, imageCentreY)));
    QVERIFY(f.view.iconHit(QPoint(cell.left() + f.view.cellWidth() / 2 + 9, imageCentreY - 9)));
    QVERIFY(!f.view.iconHit(QPoint(cell.left() + f.view.cellWidth() / 2 + 12, imageCentreY)));
    // The corner belongs to the item's cell but not to its picture: only the picture counts as the
    // icon.
    QVERIFY(!f.view.iconHit(cell.topLeft() + QPoint(1, 1)));
}

void TestListView::longPress_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("overItem");
    QTest::addColumn<bool>("fires");

    QTest::newRow("left over an item") << QString() << Qt::LeftButton << true << true;
    QTest::newRow("right over an item") << QString() << Qt::RightButton << true << true;
    // Empty space fires too. The leave row further down starts from empty space as well, so there
    // it is the leave event that cancels.
    QTest::newRow("left over empty space") << QString() << Qt::LeftButton << false << true;
    QTest::newRow("small move") << QStringLiteral("small move") << Qt::LeftButton << true << true;
    QTest::newRow("move of the drag distance") << QStringLiteral("move") << Qt::LeftButton << true << false;
    QTest::newRow("release") << QStringLiteral("release") << Qt::LeftButton << true << false;
    QTest::newRow("focus out") << QStringLiteral("focus out") << Qt::LeftButton << true << false;
    QTest::newRow("enter") << QStringLiteral("enter") << Qt::LeftButton << true << false;
    QTest::newRow("leave") << QStringLiteral("leave") << Qt::LeftButton << false << false;
}

void TestListView::longPress()
{
    QFETCH(QString, cancel);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, overItem);
    QFETCH(bool, fires);
    Fixture f(3);
    QSignalSpy spy(&f.view, &ListView::longMouseButtonPressed);
    // With three rows, position 6 lies below the last item. The comparison that follows makes sure
    // of this before the press.
    const QPoint pos = overItem ? cellCenter(f.view, 1) : cellCenter(f.view, 6);
    QCOMPARE(f.view.indexAt(pos) >= 0, overItem);
    sendMouse(f.view, QEvent::MouseButtonPress, pos, button, button);
    const int distance = QApplication::startDragDistance();
    if (cancel == QLatin1String("small move")) {
        sendMouse(f.view, QEvent::MouseMove, pos + QPoint(distance - 1, 0), Qt::NoButton, button);
    } else if (cancel == QLatin1String("move")) {
        // One pixel down is added to the small move above. At a drag distance of 10 this is 9 + 1
        // = 10 when both directions are summed, but only about 9.06 in a straight line, so the
        // test fixes the summed measure and the limit as inclusive.
        sendMouse(f.view, QEvent::MouseMove, pos + QPoint(distance - 1, 1), Qt::NoButton, button);
    } else if (cancel == QLatin1String("release")) {
        sendMouse(f.view, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    } else if (cancel == QLatin1String("focus out")) {
        QFocusEvent event(QEvent::FocusOut);
        QApplication::sendEvent(&f.view, &event);
    } else if (cancel == QLatin1String("enter")) {
        QEnterEvent event{QPointF(pos), QPointF(pos), QPointF(f.view.mapToGlobal(pos))};
        QApplication::sendEvent(&f.view, &event);
    } else if (cancel == QLatin1String("leave")) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&f.view, &event);
    }
    // The timers are driven by hand, so the test does not wait. One step short of 1000 nothing may
    // have fired yet, not even in the rows that are expected to fire.
    TimerClock::advance(&f.view, 999);
    QCOMPARE(spy.count(), 0);
    TimerClock::advance(&f.view, 1000);
    QCOMPARE(spy.count(), fires ? 1 : 0);
    // The signal carries the button as its second argument, which tells left from right.
    if (fires)
        QCOMPARE(spy.at(0).at(1).value<Qt::MouseButton>(), button);
}

void TestListView::wheelWithModifierDoesNotScroll()
{
    Fixture f(1000);
    const QPoint pos = cellCenter(f.view, 2);
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        // An angle of -120 is one notch downwards. The view starts at the top with far more rows
        // than fit, so any scrolling would change the first line.
        QWheelEvent event(QPointF(pos), QPointF(f.view.mapToGlobal(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          modifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.view, &event);
        QCOMPARE(f.view.firstLine(), 0);
    }
    // The same event without a modifier must scroll; without this the checks above would also pass
    // if wheel events never reached the view.
    QWheelEvent event(QPointF(pos), QPointF(f.view.mapToGlobal(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &event);
    QVERIFY(f.view.firstLine() > 0);
}

void TestListView::paintAsksVisibleRowsOnly_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("firstLine");

    QTest::newRow("list, top") << ViewMode::List << 0;
    QTest::newRow("list, middle") << ViewMode::List << 50000;
    QTest::newRow("thumbnails, top") << ViewMode::Thumbnails << 0;
    QTest::newRow("thumbnails, middle") << ViewMode::Thumbnails << 70000;
}

void TestListView::paintAsksVisibleRowsOnly()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, firstLine);
    Fixture f(100000);
    f.view.setViewMode(mode);
    f.view.verticalScrollBar()->setValue(firstLine);
    // Setting the mode and scrolling may ask the model for data as well, so the counters are
    // cleared just before the one paint that is measured.
    f.model.resetCounters();
    f.view.grab();
    // One more than the full rows, for the one cut off by the bottom edge. That makes 15 calls in
    // the list and 3 * 4 = 12 in the thumbnail view; the exact count also rules out asking twice
    // for the same item.
    const int rows = f.view.body()->fullyVisibleRowCount() + 1;
    if (mode == ViewMode::List) {
        QCOMPARE(f.model.rowDataCalls, rows);
        QCOMPARE(f.model.iconCalls, rows);
        QCOMPARE(f.model.thumbnailCalls, 0);
    } else {
        QCOMPARE(f.model.rowDataCalls, rows * 4);
        QCOMPARE(f.model.thumbnailCalls, rows * 4);
        QCOMPARE(f.model.iconCalls, 0);
    }
}

void TestListView::paintedRows()
{
    Fixture f(6);
    const QPalette palette = QGuiApplication::palette();
    // With a palette that gives both colours the same value, the comparison for row 3 below would
    // prove nothing.
    QVERIFY(palette.color(QPalette::AlternateBase) != palette.color(QPalette::Base));
    RowData faded;
    faded.texts = QStringList{QStringLiteral("faded"), QString(), QString()};
    faded.semitransparent = true;
    faded.alternatedBackground = true;
    // The position in the list is the row number, so the faded row is row 3 and the ones before it
    // are plain.
    f.model.special = {RowData(), RowData(), RowData(), faded};
    f.view.setCurrentIndex(2);
    const QImage image = f.view.grab().toImage();
    // Right of every text; no scroll bar on 6 rows.
    const int x = f.view.body()->contentsRect().right() - 1;
    auto colourAt = [&](int row) { return QColor(image.pixel(x, cellCenter(f.view, row).y())); };
    QCOMPARE(colourAt(2), palette.color(QPalette::Highlight));
    QCOMPARE(colourAt(1), palette.color(QPalette::Base));
    // Half transparency applies to the row's content only: the background must have the full
    // palette colour, without blending.
    QCOMPARE(colourAt(3), palette.color(QPalette::AlternateBase));

    // The row stays current and only loses its highlight, so it is painted like any plain row.
    f.view.setCurrentRowHighlighted(false);
    QCOMPARE(QColor(f.view.grab().toImage().pixel(x, cellCenter(f.view, 2).y())), palette.color(QPalette::Base));
}

void TestListView::textStart_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("thermometer");
    QTest::addColumn<int>("shiftInLines");

    QTest::newRow("icon moves the name") << 0 << true << false << 1;
    QTest::newRow("null icon: the name starts left") << 0 << false << false << 0;
    // A marked column reserves the square even when there is no colour to fill it with, so that
    // texts in the column stay aligned.
    QTest::newRow("invalid dot colour keeps its square") << 1 << false << true << 1;
}

void TestListView::textStart()
{
    QFETCH(int, column);
    QFETCH(bool, icon);
    QFETCH(bool, thermometer);
    QFETCH(int, shiftInLines);
    Fixture f(4);
    // The transparent icon takes up its space but leaves no ink, so the first ink found is still
    // that of the text.
    if (icon)
        f.model.iconPixmap = solidPixmap(Preferences::itemIconSize(), Qt::transparent);
    RowData plain;
    // The same word in all columns starts with the same glyph, so the blank space before its first
    // stroke cancels out in the comparison.
    plain.texts = QStringList{QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Same")};
    RowData marked = plain;
    if (thermometer)
        marked.thermometerColumn = column;  // an invalid time: no colour
    f.model.special = {plain, marked};
    const QImage image = f.view.grab().toImage();
    // Where a text starts in a column, measured from the column's left edge.
    auto textOffset = [&](int row, int c) {
        int left = f.view.body()->contentsRect().left();
        for (int before = 0; before < c; ++before)
            left += f.view.columnWidth(before);
        const int x = firstInkX(image, f.view.cellRect(row).top(), f.view.lineHeight(), left,
                                left + f.view.columnWidth(c));
        return x < 0 ? -1 : x - left;
    };
    // Column 2 of a plain row has neither icon nor dot: the reference.
    const int reference = textOffset(0, 2);
    QVERIFY(reference > 0);
    // Both an icon and a dot take one line height. Without either the difference has to be exactly
    // 0.
    QCOMPARE(textOffset(1, column) - reference, shiftInLines * f.view.lineHeight());
}

// A newline in a name is shown as a space within the row's one line, not as
// two lines cut in half by the row's edges.
void TestListView::nameWithNewlineStaysInItsRow()
{
    Fixture f(3);
    RowData twoLines;
    twoLines.texts = QStringList{QStringLiteral("upper\nlower"), QStringLiteral("x\ny"), QString()};
    RowData oneLine;
    oneLine.texts = QStringList{QStringLiteral("upper lower"), QStringLiteral("x y"), QString()};
    f.model.special = {RowData(), twoLines, oneLine};
    // The highlight goes to row 0, away from the two rows compared, which would otherwise differ
    // in their background.
    f.view.setCurrentIndex(0);
    const QImage image = f.view.grab().toImage();
    const QRect first = f.view.cellRect(1);
    const QRect second = f.view.cellRect(2);
    QCOMPARE(first.size(), second.size());
    // Two blank rows would be equal as well, so the row with the spaces must show some ink first.
    QVERIFY(firstInkX(image, second.top(), second.height(), second.left(), second.right()) >= 0);
    QCOMPARE(image.copy(first), image.copy(second));
}

// The last column reaches under the scroll bar, but a text set to its right
// edge must stay in sight.
void TestListView::rightAlignedLastColumnEndsBeforeTheScrollBar()
{
    // 40 rows are more than fit, which brings up the scroll bar that this test depends on.
    Fixture f(40, {Column{60, 1, true}, Column{120, 0, true, Qt::AlignRight}});
    RowData shortText;
    shortText.texts = QStringList{QString(), QStringLiteral("WWWW")};
    f.model.special = {RowData(), shortText};
    f.view.setCurrentIndex(0);
    const QScrollBar* bar = f.view.verticalScrollBar();
    QVERIFY(bar->isVisible());
    const QImage image = f.view.grab().toImage();
    const QRect row = f.view.cellRect(1);
    const int columnLeft = f.view.body()->contentsRect().left() + f.view.columnWidth(0);
    // The column right of its text, up to the scroll bar, is bare.
    const int barLeft = bar->geometry().left();
    const int textLeft = firstInkX(image, row.top(), row.height(), columnLeft, barLeft);
    QVERIFY(textLeft >= 0);
    const QFontMetrics metrics(f.view.body()->font());
    // The text's end is worked out from its start and its advance width, with two pixels to spare
    // for smoothed edges. Were the text placed at the column's real edge, under the bar, this sum
    // would reach past the bar's left side and the next check would fail.
    const int textEnd = textLeft + metrics.horizontalAdvance(QStringLiteral("WWWW")) + 2;
    QVERIFY2(textEnd < barLeft, qPrintable(QStringLiteral("%1 %2").arg(textEnd).arg(barLeft)));
    // The calculated end is then checked against the picture: from there to the bar no ink may
    // follow, so the text is not longer than its metrics say.
    QCOMPARE(firstInkX(image, row.top(), row.height(), textEnd, barLeft), -1);
}

OB_GUI_TEST_MAIN(TestListView)
#include "tst_listview.moc"
