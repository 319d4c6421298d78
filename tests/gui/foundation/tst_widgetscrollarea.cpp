/*
 * Checks the horizontal WidgetScrollArea, with its arrow buttons and wheel handling, and the
 * VerticalScrollArea for forms. The horizontal tests build a Fixture, a shown window of fixed
 * width around a row of buttons, and read the scroll position from the row's x, which is 0 at the
 * start and negative once scrolled. Changes of size take effect through events, so settle() has to
 * run before the geometry is read again. Wheel turns and clicks are delivered directly and can be
 * checked at once.
 */
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/foundation/widgetscrollarea.h"

#include "guitestmain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// A row of fixed-width buttons, like the folder buttons.
QWidget* makeRow(int buttons, int buttonWidth)
{
    // Created without a parent; the Fixture hands it to the scroll area.
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    // Without margins and spacing the row is exactly as wide as its buttons together, so 3 buttons
    // of 50 give the 150 the tests expect.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < buttons; ++i) {
        auto* button = new QPushButton(QString::number(i), row);
        button->setFixedSize(buttonWidth, 24);
        layout->addWidget(button);
    }
    return row;
}

void addButton(QWidget* row, int buttonWidth)
{
    // The row takes its new width only when the layout request is handled, so callers run settle()
    // before measuring.
    auto* button = new QPushButton(QStringLiteral("new"), row);
    button->setFixedSize(buttonWidth, 24);
    row->layout()->addWidget(button);
}

// Angles are in eighths of a degree, 120 for one notch of a common wheel, and negative when turned
// down. The event is handled before this returns.
void turnWheel(QWidget* widget, QPoint angle, QPoint pixels = QPoint(), Qt::KeyboardModifiers modifiers = {})
{
    const QPointF center = QPointF(widget->rect().center());
    QWheelEvent event(center, widget->mapToGlobal(center), pixels, angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A window of fixed width holding the area, as a panel holds its folder buttons.
struct Fixture
{
    // Owns the area, which is its child, so the two plain pointers below must not be used once the
    // window is gone.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* content = nullptr;
    OB::WidgetScrollArea* area = nullptr;

    Fixture(int buttons, int buttonWidth, int width, bool stick = false)
    {
        content = makeRow(buttons, buttonWidth);
        area = new OB::WidgetScrollArea(content, window.get());
        area->setStickToRightEdge(stick);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        layout->addStretch();
        // The fixed width decides whether the row fits. The height is ample, and the stretch takes
        // what the area does not use.
        window->setFixedSize(width, 100);
        window->show();
        settle();
    }

    static void settle()
    {
        // Handling one event can post another, such as a layout request after a resize, so a
        // single round may leave the geometry unfinished.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Measured at the viewport and not at the window, since the arrows may take part of the
    // window's width.
    int viewportWidth() const { return area->viewport()->width(); }
};

}

class TestWidgetScrollArea : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void fittingContentNeverMoves()
    {
        Fixture f(3, 50, 400);
        QCOMPARE(f.content->width(), 150);
        QVERIFY(f.area->leftButton()->isHidden());
        QVERIFY(f.area->rightButton()->isHidden());
        // Tries both directions, as 150 pixels of content in a window of 400 leave nothing to
        // scroll.
        for (const int delta : {-120, 120, -360}) {
            turnWheel(f.area, QPoint(0, delta));
            QCOMPARE(f.content->x(), 0);
        }
        // Aligning the right edges would push the short row away from the left edge; it has to
        // stay at 0.
        f.area->scrollToEnd();
        QCOMPARE(f.content->x(), 0);
    }

    void wheel_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<int>("x");
        // Each unit of angle moves the row by half a pixel, so 120 gives 60 and a half notch of 60
        // gives 30.
        QTest::newRow("one notch down") << QPoint(0, -120) << QPoint() << -60;
        QTest::newRow("two notches down") << QPoint(0, -240) << QPoint() << -120;
        QTest::newRow("half a notch down") << QPoint(0, -60) << QPoint() << -30;
        // The pixel delta is used unscaled: the row moves by 25, not by the 60 the angle alone
        // would give.
        QTest::newRow("pixels win over angle") << QPoint(0, -120) << QPoint(-25, -7) << -25;
        // The end depends on the viewport's width, which is not known here, so -9999 is a marker
        // that wheel() replaces by the real limit.
        QTest::newRow("far beyond the end") << QPoint(0, -12000) << QPoint() << -9999;
    }

    void wheel()
    {
        QFETCH(QPoint, angle);
        QFETCH(QPoint, pixels);
        QFETCH(int, x);

        Fixture f(10, 100, 400);
        QVERIFY(!f.area->leftButton()->isHidden());
        // The furthest position to the left, a negative number: a viewport of 360 and a row of
        // 1000 would give -640.
        const int lowest = f.viewportWidth() - f.content->width();
        turnWheel(f.area, angle, pixels);
        QCOMPARE(f.content->x(), x == -9999 ? lowest : x);
        // Turning up again returns to the start and no further.
        turnWheel(f.area, QPoint(0, 12000));
        QCOMPARE(f.content->x(), 0);
    }

    // With a modifier the wheel belongs to the parent (zoom and the like).
    void wheelWithModifierGoesOn()
    {
        Fixture f(10, 100, 400);
        // Without the modifier this notch would move the row to -60.
        turnWheel(f.area, QPoint(0, -120), QPoint(), Qt::ControlModifier);
        QCOMPARE(f.content->x(), 0);
    }

    void arrowsAtTheEnds()
    {
        Fixture f(10, 100, 400);
        OB::ActionButton* left = f.area->leftButton();
        OB::ActionButton* right = f.area->rightButton();
        QVERIFY(!left->isEnabled());
        QVERIFY(right->isEnabled());

        const int lowest = f.viewportWidth() - f.content->width();
        int clicks = 0;
        // The limit on clicks ends the loop even if the button never becomes disabled.
        while (right->isEnabled() && clicks < 100) {
            const int before = f.content->x();
            QTest::mouseClick(right, Qt::LeftButton);
            ++clicks;
            // A click moves 60 pixels, and the last one only what is left: from -600 with a limit
            // of -640 it stops at -640.
            QCOMPARE(f.content->x(), std::max(before - 60, lowest));
            QVERIFY(left->isEnabled());
        }
        QCOMPARE(f.content->x(), lowest);
        // Division rounded up: a limit of -640 takes (640 + 59) / 60 = 11 clicks, ten full steps
        // and one of 40.
        QCOMPARE(clicks, (-lowest + 59) / 60);

        // The count goes on from the first loop, which used at most 100, so at least 100 clicks
        // remain for the way back.
        while (left->isEnabled() && clicks < 200) {
            QTest::mouseClick(left, Qt::LeftButton);
            ++clicks;
        }
        QCOMPARE(f.content->x(), 0);
        QVERIFY(right->isEnabled());
    }

    void arrowsFollowTheWidth()
    {
        Fixture f(4, 100, 600);
        QVERIFY(f.area->leftButton()->isHidden());
        // The row is 400 wide: it fits into 600 but not into 300, so the arrows must appear here
        // and go again below.
        f.window->setFixedSize(300, 100);
        Fixture::settle();
        QVERIFY(!f.area->leftButton()->isHidden());
        QVERIFY(!f.area->rightButton()->isHidden());
        f.window->setFixedSize(600, 100);
        Fixture::settle();
        QVERIFY(f.area->leftButton()->isHidden());
        QCOMPARE(f.content->x(), 0);
    }

    void stickToRightEdge_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::newRow("sticking") << true;
        QTest::newRow("not sticking") << false;
    }

    // The last button stays at the edge as the row grows, as a panel's
    // folder buttons keep the current folder in view.
    void stickToRightEdge()
    {
        QFETCH(bool, stick);

        Fixture f(6, 100, 400, stick);
        f.area->scrollToEnd();
        QCOMPARE(f.content->x() + f.content->width(), f.viewportWidth());
        const int before = f.content->x();

        addButton(f.content, 80);
        Fixture::settle();
        // Six buttons of 100 and the new one of 80.
        QCOMPARE(f.content->width(), 680);
        if (stick) {
            QCOMPARE(f.content->x() + f.content->width(), f.viewportWidth());
            QVERIFY(!f.area->rightButton()->isEnabled());
        } else {
            // Without sticking the left offset stays as it was, so the new button lies beyond the
            // right edge and the right arrow can still reach it.
            QCOMPARE(f.content->x(), before);
            QVERIFY(f.area->rightButton()->isEnabled());
        }

        // Narrowing the window keeps the end in view while sticking.
        f.window->setFixedSize(300, 100);
        Fixture::settle();
        // A narrower viewport only moves the limit further left, so the old offset remains valid
        // when the area does not stick.
        if (stick)
            QCOMPARE(f.content->x() + f.content->width(), f.viewportWidth());
        else
            QCOMPARE(f.content->x(), before);
    }

    void sizeHintIsTheContent()
    {
        Fixture f(3, 70, 400);
        QCOMPARE(f.area->sizeHint(), f.content->sizeHint());
        // A fixed vertical policy keeps layouts from making the area higher or lower than its row.
        QCOMPARE(f.area->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    // --- Vertical scroll area ---

    void verticalAreaKeepsFormWidth()
    {
        QWidget window;
        auto* area = new OB::VerticalScrollArea(&window);
        auto* form = new QWidget();
        auto* layout = new QVBoxLayout(form);
        for (int i = 0; i < 30; ++i) {
            auto* button = new QPushButton(QStringLiteral("Setting %1").arg(i), form);
            button->setMinimumWidth(250);
            layout->addWidget(button);
        }
        area->setWidget(form);
        // Far narrower than the buttons' 250, so the area's own minimum width has to prevail for
        // the form to be shown whole.
        area->resize(100, 200);
        window.show();
        Fixture::settle();

        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(area->widgetResizable());
        // The form's width, room for the vertical scroll bar and the frame on both sides; without
        // the last two the form would be cut, as it cannot scroll sideways.
        QCOMPARE(area->minimumWidth(), form->minimumSizeHint().width() +
                                           area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth());
    }

    void verticalAreaLeavesLeftAndRight_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("reachesParent");
        QTest::newRow("Left") << int(Qt::Key_Left) << true;
        QTest::newRow("Right") << int(Qt::Key_Right) << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << false;
    }

    void verticalAreaLeavesLeftAndRight()
    {
        QFETCH(int, key);
        QFETCH(bool, reachesParent);

        // Records the keys that the area did not accept, since Qt passes an unaccepted key event
        // on to the parent widget.
        struct Parent : QWidget
        {
            QList<int> keys;
            void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
        } window;
        auto* area = new OB::VerticalScrollArea(&window);
        auto* form = new QWidget();
        // Higher than the area's 200, so Down has something to scroll and the area keeps that key
        // for itself.
        form->setMinimumHeight(1000);
        area->setWidget(form);
        area->resize(200, 200);
        window.show();
        QTest::keyClick(area, Qt::Key(key));
        QCOMPARE(window.keys.contains(key), reachesParent);
    }
};

OB_GUI_TEST_MAIN(TestWidgetScrollArea)
#include "tst_widgetscrollarea.moc"
