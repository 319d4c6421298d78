/*
 * Drives a selectable list view with synthetic keys and mouse events and checks which rows the
 * model holds as selected, which row is current and whether selection mode is on. Each test builds
 * its own SelectableFixture, which joins a view to a recording model; rows can be selected
 * directly in the model, while clicks go through the view. Key and mouse cases come from data
 * tables, where the expected rows spell out the range rules. Long presses depend on TimerClock,
 * which moves the view's timers forward without waiting.
 */
#include "gui/dirlist/selectablelistview.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "listviewtesting.h"
#include "recordinglistmodel.h"
#include "timerclock.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

using OB::Preferences;
using OB::SelectableListView;
using OB::ViewMode;
using OB::Test::cellCenter;
using OB::Test::RecordingListModel;
using OB::Test::sendMouse;
using OB::Test::TimerClock;
using Column = RecordingListModel::Column;


namespace {

struct SelectableFixture : OB::Test::ViewFixture<SelectableListView>
{
    explicit SelectableFixture(int rows)
        : ViewFixture(rows, {Column{60, 1, true}, Column{50, 0, true}}, false)
    {
    }

    // Sets the starting selection in the model itself, so that no click or key rule of the view is
    // involved.
    void select(const QList<int>& rows)
    {
        for (int row : rows)
            model.setItemSelected(row, true);
    }

    void click(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Press and release share one position, so this is a click and not a drag. The release
        // reports no button as still held, as a real one does.
        const QPoint pos = cellCenter(view, row);
        sendMouse(view, QEvent::MouseButtonPress, pos, button, button, modifiers);
        sendMouse(view, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
    }
};

using Keys = QList<QKeySequence>;

}

class TestSelectableListView : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void keysWithSelectionDisabled();
    void mouse_data();
    void mouse();
    void longPressAndDrag();
    void longRightPressKeepsModeOff();
    void escapeLeavesModeThenClears();
};

void TestSelectableListView::keys_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    // Key sequences, rather than key codes, let one column hold plain keys, keys with modifiers
    // and the platform's own binding for Select All.
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");

    const ViewMode list = ViewMode::List;
    const ViewMode thumbs = ViewMode::Thumbnails;
    const QKeySequence shiftDown(Qt::SHIFT | Qt::Key_Down);
    // Insert selects the current item and then moves on, so the item it arrives at is not
    // selected.
    QTest::newRow("Insert") << list << 10 << 3 << Keys{Qt::Key_Insert} << QList<int>{3} << 4;
    QTest::newRow("Insert twice") << list << 10 << 3 << Keys{Qt::Key_Insert, Qt::Key_Insert} << QList<int>{3, 4} << 5;
    // There is no next item to move to: row 9 is selected and stays current.
    QTest::newRow("Insert on the last item") << list << 10 << 9 << Keys{Qt::Key_Insert} << QList<int>{9} << 9;
    // Each press selects the item it leaves: 5, then 6. Row 7 is reached but not selected.
    QTest::newRow("list Shift+Down twice") << list << 10 << 5 << Keys{shiftDown, shiftDown} << QList<int>{5, 6} << 7;
    QTest::newRow("list Shift+Up") << list << 10 << 5 << Keys{Qt::SHIFT | Qt::Key_Up} << QList<int>{5} << 4;
    // Thumbnails stand four in a row here, so Down goes from 5 to 9. All items passed are
    // selected, from 5 up to 8, without the one reached.
    QTest::newRow("thumbnails Shift+Down") << thumbs << 20 << 5 << Keys{shiftDown} << QList<int>{5, 6, 7, 8} << 9;
    // The same move from 5 to 9, but now 9 is the last item. No later press could leave it, so it
    // is selected as well.
    QTest::newRow("thumbnails Shift+Down to the last") << thumbs << 10 << 5 << Keys{shiftDown}
                                                        << QList<int>{5, 6, 7, 8, 9} << 9;
    // Upwards the rule is mirrored: from 9 to 5 the items 9 down to 6 are selected and 5 is left
    // out.
    QTest::newRow("thumbnails Shift+Up") << thumbs << 20 << 9 << Keys{Qt::SHIFT | Qt::Key_Up}
                                         << QList<int>{6, 7, 8, 9} << 5;
    QTest::newRow("thumbnails Shift+Right") << thumbs << 20 << 5 << Keys{Qt::SHIFT | Qt::Key_Right} << QList<int>{5}
                                            << 6;
    // A single column has nothing to the right. Since the current item does not change, Shift must
    // not select it either.
    QTest::newRow("list Shift+Right moves nothing") << list << 20 << 5 << Keys{Qt::SHIFT | Qt::Key_Right}
                                                    << QList<int>{} << 5;
    // End and Home reach an end of the list, so the item reached belongs to the range: 5 to 9
    // here, 0 to 3 in the next row.
    QTest::newRow("Shift+End") << list << 10 << 5 << Keys{Qt::SHIFT | Qt::Key_End} << QList<int>{5, 6, 7, 8, 9} << 9;
    QTest::newRow("Shift+Home") << list << 10 << 3 << Keys{Qt::SHIFT | Qt::Key_Home} << QList<int>{0, 1, 2, 3} << 0;
    // A page is 14 rows at the fixture's view size: 0 + 14 = 14, with 0 to 13 selected. A
    // different size or row height changes these numbers and those of PageUp, where 20 - 14 = 6.
    QTest::newRow("Shift+PageDown") << list << 30 << 0 << Keys{Qt::SHIFT | Qt::Key_PageDown}
                                    << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13} << 14;
    QTest::newRow("Shift+PageUp") << list << 30 << 20 << Keys{Qt::SHIFT | Qt::Key_PageUp}
                                  << QList<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20} << 6;
    QTest::newRow("Down without Shift") << list << 10 << 5 << Keys{Qt::Key_Down} << QList<int>{} << 6;
    QTest::newRow("Select All") << list << 5 << 0 << Keys{QKeySequence::SelectAll} << QList<int>{0, 1, 2, 3, 4} << 0;
    // With everything already selected, the second press deselects all. The current item stays
    // where it was both times.
    QTest::newRow("Select All twice") << list << 5 << 0 << Keys{QKeySequence::SelectAll, QKeySequence::SelectAll}
                                      << QList<int>{} << 0;
}

void TestSelectableListView::keys()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(Keys, keys);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    SelectableFixture f(rows);
    f.view.setViewMode(mode);
    f.view.setCurrentIndex(start);
    for (const QKeySequence& key : keys)
        QTest::keySequence(&f.view, key);
    QCOMPARE(f.model.selectedRows(), selected);
    QCOMPARE(f.view.currentIndex(), current);
}

void TestSelectableListView::keysWithSelectionDisabled()
{
    SelectableFixture f(10);
    f.model.setSelectionEnabled(false);
    f.view.setCurrentIndex(3);
    QTest::keyClick(&f.view, Qt::Key_Insert);
    // Shift+End decides the final row: it reaches 9 from wherever Insert left the current item, so
    // the check below says nothing about Insert's own move.
    QTest::keyClick(&f.view, Qt::Key_End, Qt::ShiftModifier);
    QTest::keySequence(&f.view, QKeySequence::SelectAll);
    QCOMPARE(f.model.selectedRows(), QList<int>());
    // The list view still moves.
    QCOMPARE(f.view.currentIndex(), 9);
}

void TestSelectableListView::mouse_data()
{
    // "persistent" is the preference that decides whether a click without modifiers keeps the
    // earlier selection; "selectionMode" is set on the view before the click.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<bool>("persistent");
    QTest::addColumn<bool>("selectionMode");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("row");  // -1: below the last item
    QTest::addColumn<QList<int>>("selected");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Item 3 is current before the press.
    QTest::newRow("Shift+click a range") << QList<int>{} << true << false << Qt::LeftButton << shift << 9
                                         << QList<int>{3, 4, 5, 6, 7, 8, 9};
    // Both ends of the range 3 to 5 are selected beforehand, so the range is deselected and 6 to 9
    // remain. Unlike with the Shift keys, the clicked item is included.
    QTest::newRow("Shift+click on a selected item") << QList<int>{3, 4, 5, 6, 7, 8, 9} << true << false
                                                    << Qt::LeftButton << shift << 5 << QList<int>{6, 7, 8, 9};
    QTest::newRow("Ctrl+click adds") << QList<int>{2} << true << false << Qt::LeftButton << ctrl << 4
                                     << QList<int>{2, 4};
    // Persistence is off, yet 4 stays selected: Ctrl changes one item and does not clear the
    // others. The middle button below behaves the same.
    QTest::newRow("Ctrl+click removes") << QList<int>{2, 4} << false << false << Qt::LeftButton << ctrl << 2
                                        << QList<int>{4};
    QTest::newRow("middle click") << QList<int>{2} << false << false << Qt::MiddleButton << none << 4
                                  << QList<int>{2, 4};
    QTest::newRow("plain click keeps a persistent selection") << QList<int>{2} << true << false << Qt::LeftButton
                                                              << none << 4 << QList<int>{2};
    QTest::newRow("plain click clears") << QList<int>{2} << false << false << Qt::LeftButton << none << 4
                                        << QList<int>{};
    QTest::newRow("plain click below the items clears") << QList<int>{2} << false << false << Qt::LeftButton << none
                                                        << -1 << QList<int>{};
    QTest::newRow("selection mode toggles") << QList<int>{2} << true << true << Qt::LeftButton << none << 4
                                            << QList<int>{2, 4};
    // The old selection is dropped before the tap takes effect, so 2 goes and 4 is selected; with
    // persistence on, as in the row above, both remain.
    QTest::newRow("selection mode clears first") << QList<int>{2} << false << true << Qt::LeftButton << none << 4
                                                 << QList<int>{4};
    // Neither the mode's toggling nor the clearing of a selection that is not persistent applies
    // to the right button.
    QTest::newRow("right click selects nothing") << QList<int>{2} << false << true << Qt::RightButton << none << 4
                                                 << QList<int>{2};
}

void TestSelectableListView::mouse()
{
    QFETCH(QList<int>, before);
    QFETCH(bool, persistent);
    QFETCH(bool, selectionMode);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, row);
    QFETCH(QList<int>, selected);
    SelectableFixture f(12);
    // Set for each row, because it is a static preference and not part of the fixture's view.
    Preferences::persistentSelection.setValue(persistent);
    f.select(before);
    f.view.setSelectionMode(selectionMode);
    f.view.setCurrentIndex(3);
    // The fixture has rows 0 to 11, so the centre computed for row 13 lies below the last item.
    f.click(row < 0 ? 13 : row, button, modifiers);
    QCOMPARE(f.model.selectedRows(), selected);
    QVERIFY(!f.view.isSelectingWithMouseMove());
    // A right press leaves selection mode.
    QCOMPARE(f.view.hasSelectionMode(), selectionMode && button != Qt::RightButton);
}

// Follows one gesture after another on the same view, so each block starts from the selection and
// mode the block before it left.
void TestSelectableListView::longPressAndDrag()
{
    SelectableFixture f(12);
    const QPoint start = cellCenter(f.view, 2);
    sendMouse(f.view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!f.view.hasSelectionMode());
    // The first check shows that the press alone does not start the mode; only the time that
    // passes while the button is held does.
    TimerClock::advance(&f.view, 1000);
    QVERIFY(f.view.hasSelectionMode());
    QCOMPARE(f.view.cursor().shape(), Qt::PointingHandCursor);
    // The long press switches the mode on but leaves the pressed item unselected; item 2 joins
    // only when the drag begins.
    QCOMPARE(f.model.selectedRows(), QList<int>());

    // The drag selects from the pressed item on; going back undoes nothing.
    sendMouse(f.view, QEvent::MouseMove, cellCenter(f.view, 5), Qt::NoButton, Qt::LeftButton);
    QVERIFY(f.view.isSelectingWithMouseMove());
    sendMouse(f.view, QEvent::MouseMove, cellCenter(f.view, 6), Qt::NoButton, Qt::LeftButton);
    // The pointer has covered 2 to 6 when it returns to 4, and 5 and 6 stay selected.
    sendMouse(f.view, QEvent::MouseMove, cellCenter(f.view, 4), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f.model.selectedRows(), (QList<int>{2, 3, 4, 5, 6}));
    sendMouse(f.view, QEvent::MouseButtonRelease, cellCenter(f.view, 4), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!f.view.isSelectingWithMouseMove());
    // A move with no button held: had the release not ended the drag, rows up to 9 would be
    // selected now.
    sendMouse(f.view, QEvent::MouseMove, cellCenter(f.view, 9), Qt::NoButton, Qt::NoButton);
    QCOMPARE(f.model.selectedRows(), (QList<int>{2, 3, 4, 5, 6}));

    // In the mode a tap and a drag deselect what was selected.
    sendMouse(f.view, QEvent::MouseButtonPress, cellCenter(f.view, 3), Qt::LeftButton, Qt::LeftButton);
    // The press falls on the selected item 3, so the whole drag deselects: 3, 4 and 5 go, leaving
    // 2 and 6. That these two survive the press relies on a persistent selection, a preference
    // this function does not set.
    sendMouse(f.view, QEvent::MouseMove, cellCenter(f.view, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(f.view, QEvent::MouseButtonRelease, cellCenter(f.view, 5), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f.model.selectedRows(), (QList<int>{2, 6}));
    // Double clicks do nothing in the mode.
    QSignalSpy activated(&f.view, &SelectableListView::itemActivated);
    sendMouse(f.view, QEvent::MouseButtonDblClick, cellCenter(f.view, 8), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(activated.count(), 0);
}

void TestSelectableListView::longRightPressKeepsModeOff()
{
    // Holds the right button for the same 1000 that starts the mode with the left one.
    SelectableFixture f(12);
    sendMouse(f.view, QEvent::MouseButtonPress, cellCenter(f.view, 2), Qt::RightButton, Qt::RightButton);
    TimerClock::advance(&f.view, 1000);
    QVERIFY(!f.view.hasSelectionMode());
}

void TestSelectableListView::escapeLeavesModeThenClears()
{
    SelectableFixture f(12);
    // The selection is made before the mode is switched on, so the test can see that leaving the
    // mode keeps it.
    f.select({1, 2});
    f.view.setSelectionMode(true);
    QTest::keyClick(&f.view, Qt::Key_Escape);
    QVERIFY(!f.view.hasSelectionMode());
    QCOMPARE(f.view.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(f.model.selectedRows(), (QList<int>{1, 2}));
    // With the mode already off, the same key now clears the selection; one press never does both.
    QTest::keyClick(&f.view, Qt::Key_Escape);
    QCOMPARE(f.model.selectedRows(), QList<int>());
}

OB_GUI_TEST_MAIN(TestSelectableListView)
#include "tst_selectablelistview.moc"
