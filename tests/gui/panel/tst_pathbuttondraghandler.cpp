/*
 * Plays press, move and release events into folder buttons and checks what the drag handler makes
 * of them: a click, a new folder for a panel, a new bookmark order, or nothing at all. The setup
 * puts two real panels, the places bar and an empty strip into one window, so that a global
 * position decides what lies under the pointer. The events go to the button where the drag began
 * even when the pointer is elsewhere. Tests read the result from the handler's dragging state, its
 * floating button, the panels' folders and the bookmark list. The handler is created before the
 * buttons and destroyed after them.
 */
#include "gui/panel/pathbuttondraghandler.h"

#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/placestoolbar.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "placestesting.h"
#include "temptree.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using OB::Path;
using OB::PathButtonDragHandler;
using OB::Test::makeBookmark;
using OB::Test::makeDrive;

namespace {

// Delivers one mouse event before returning, without moving the real pointer. The receiver and the
// position are independent: a button can get a move whose global position lies over a panel, as it
// would while it holds the mouse during a drag.
void sendMouse(QWidget* receiver, QEvent::Type type, const QPoint& globalPos,
               Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The buttons down after the event, as Qt reports them: none after a release, the left one
    // during a move, and the pressed one for a press.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                     : Qt::MouseButtons(button);
    // The local position is derived from the global one, so the two agree even when the point lies
    // outside the receiver. A move names no button as its cause, only the held ones.
    QMouseEvent event(type, receiver->mapFromGlobal(QPointF(globalPos)), QPointF(globalPos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QCoreApplication::sendEvent(receiver, &event);
}

// In global coordinates, as sendMouse() expects, so that the centre of one widget can be the
// position of an event sent to another.
QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

}

class TestPathButtonDragHandler : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        // The folders come first, because the bookmarks and the panels below take their paths from
        // this tree.
        m_tree = std::make_unique<OB::Test::TempTree>();
        for (const char* dir : {"a", "b", "c", "deep/folder"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        // Drives and bookmarks are replaced before the bar is created, so the tests can rely on
        // the buttons System, A, B and C.
        OB::Test::replaceDrives({makeDrive(QStringLiteral("/"), QStringLiteral("System"), true)});
        OB::Test::replaceBookmarks({makeBookmark(QStringLiteral("A"), m_tree->path(QStringLiteral("a"))),
                                    makeBookmark(QStringLiteral("B"), m_tree->path(QStringLiteral("b"))),
                                    makeBookmark(QStringLiteral("C"), m_tree->path(QStringLiteral("c")))});

        // registerButton() is static and is given no handler, so the handler is made before the
        // widgets whose buttons it serves, and cleanupFunction() deletes it after them.
        m_handler = std::make_unique<PathButtonDragHandler>(nullptr);
        m_mainWindow = std::make_unique<OB::MainWindow>();
        // The window's own content, its workspace included, stays alive but
        // hidden: the window keeps using its workspace.
        QWidget* content = m_mainWindow->takeCentralWidget();
        // takeCentralWidget() hands ownership to the caller. Making the window the parent again
        // gives it back, so the content is deleted with the window.
        content->setParent(m_mainWindow.get());
        content->hide();
        auto* central = new QWidget(m_mainWindow.get());
        m_mainWindow->setCentralWidget(central);
        auto* panels = new QWidget(central);
        auto* panelsLayout = new QHBoxLayout(panels);
        m_left = new OB::DirListPanel(nullptr, panels);
        m_right = new OB::DirListPanel(nullptr, panels);
        panelsLayout->addWidget(m_left);
        panelsLayout->addWidget(m_right);
        m_places = new OB::PlacesToolBar(m_mainWindow.get(), central);
        m_empty = new QWidget(central);
        // A strip that is neither a panel nor a place, for drops that have no target.
        m_empty->setFixedHeight(40);
        auto* layout = new QVBoxLayout(central);
        // The stretch of 1 gives the spare height to the panels and leaves the bar and the strip
        // at their own heights.
        layout->addWidget(panels, 1);
        layout->addWidget(m_places);
        layout->addWidget(m_empty);
        OB::Test::FakeMainWindow::setPanels(m_left, m_right);

        // Left and right start in folders that differ from each other, and the right one, at the
        // tree's root, is at none of the folders dropped on it. A drop that works is therefore
        // visible as a change.
        m_left->setCurrentDir(Path::fromString(m_tree->path(QStringLiteral("deep/folder")), true));
        m_right->setCurrentDir(Path::fromString(m_tree->root(), true));
        m_mainWindow->resize(900, 600);
        m_mainWindow->show();
        // A widget has the keyboard focus only in an active window, and dropOnPanel() checks
        // hasFocus().
        QVERIFY(QTest::qWaitForWindowActive(m_mainWindow.get()));
        // The focus starts on the left, so finding it on the right later shows that the drop moved
        // it.
        m_left->listView()->setFocus();
    }

    void cleanupFunction() override
    {
        // Deletes the panels, the bar and the strip too, which are its descendants. The handler
        // goes after them and the tree last, when no panel shows its folders any more.
        m_mainWindow.reset();
        m_handler.reset();
        m_tree.reset();
    }

    // Looks the button up in the bar's present row. The bar replaces its buttons when it rebuilds,
    // so a pointer from here does not outlast a change of drives or bookmarks. Null when no button
    // has the text.
    OB::PlacesToolButton* place(const QString& text) const
    {
        for (OB::PlacesToolButton* button : m_places->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // The button under the name: a place, or "folder" for the left panel's
    // button of its current folder.
    QAbstractButton* dragSource(const QString& name) const
    {
        // The box is taken to hold one button for each part of the path, the current folder last:
        // for "deep/folder" that is the button "folder".
        if (name == QLatin1String("folder"))
            return m_left->dirButtonBox()->buttons().constLast();
        return place(name);
    }

    // The widget a drop is aimed at: the right panel's list, the empty strip, or else the place
    // with that text. Null for an unknown name, which reorder() checks.
    QWidget* target(const QString& name) const
    {
        if (name == QLatin1String("right panel"))
            return m_right->listView();
        if (name == QLatin1String("empty"))
            return m_empty;
        return place(name);
    }

    // Presses at the button's centre and moves one drag distance to the right.
    void startDrag(QAbstractButton* button)
    {
        const QPoint start = centreOf(button);
        // The button stays pressed when this returns. A caller goes on with moves and ends with a
        // release, a cancelling event or the loss of the button.
        sendMouse(button, QEvent::MouseButtonPress, start);
        sendMouse(button, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance(), 0));
        QVERIFY(m_handler->isDragging());
    }

    // Neither panel left its folder.
    void verifyPanelsStayed() const
    {
        // Lets queued work run first, so that a folder change that comes late is caught as well.
        QCoreApplication::processEvents();
        QCOMPARE(m_left->currentDir(), Path::fromString(m_tree->path(QStringLiteral("deep/folder")), true));
        QCOMPARE(m_right->currentDir(), Path::fromString(m_tree->root(), true));
    }

    // Read from the bookmark service and not from the bar, so it shows the stored order.
    QStringList bookmarkNames() const
    {
        QStringList names;
        for (const OB::Bookmark& bookmark : OB::CoreObjects::bookmarks()->items())
            names.append(bookmark.name);
        return names;
    }

    // The three owners are declared in this order so that their destruction, which runs backwards,
    // matches cleanupFunction(): window, handler, tree.
    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<PathButtonDragHandler> m_handler;
    std::unique_ptr<OB::MainWindow> m_mainWindow;
    // This and the three pointers below belong to the window through their parents. They dangle
    // once cleanupFunction() has reset it, until initFunction() sets them again.
    OB::DirListPanel* m_left = nullptr;
    OB::DirListPanel* m_right = nullptr;
    OB::PlacesToolBar* m_places = nullptr;
    QWidget* m_empty = nullptr;

private slots:
    // Less than the drag distance (Manhattan length) is a click; the drag
    // distance starts a drag, and its release clicks nothing.
    void clickOrDrag_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("drag");
        // The rows follow the platform's own distance. With 10, "one short" moves 9 and "at the
        // distance" moves 10.
        const int distance = QApplication::startDragDistance();
        QTest::newRow("one short") << distance - 1 << 0 << false;
        // The second part is what is left after the halved one, so an odd distance adds up too:
        // with 11 this gives 5 + 5 = 10, one short.
        QTest::newRow("diagonal one short") << distance / 2 << distance - distance / 2 - 1 << false;
        QTest::newRow("at the distance") << distance << 0 << true;
        // The negative part shows that absolute values are added: with 10, -5 and 5 make 10,
        // although their plain sum is 0.
        QTest::newRow("diagonal at the distance") << -(distance / 2) << distance - distance / 2 << true;
    }

    void clickOrDrag()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, drag);

        QAbstractButton* button = place(QStringLiteral("B"));
        // Counts from before the press, so a click at any point of the gesture is seen.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        const QPoint start = centreOf(button);
        sendMouse(button, QEvent::MouseButtonPress, start);
        sendMouse(button, QEvent::MouseMove, start + QPoint(dx, dy));
        QCOMPARE(m_handler->isDragging(), drag);
        if (drag) {
            QVERIFY(m_handler->floatingButton()->isVisible());
            QCOMPARE(m_handler->floatingButton()->text(), QStringLiteral("B"));
            QCOMPARE(m_handler->floatingButton()->size(), button->size());
            // The floating button keeps its offset to the pointer: it lies where the real button
            // lies, shifted by the same dx and dy as the mouse.
            QCOMPARE(m_handler->floatingButton()->pos(), button->mapToGlobal(QPoint(0, 0)) + QPoint(dx, dy));
        }
        // A QAbstractButton clicks only when the release is inside it, so the rows without a drag
        // rely on the button being larger than these small moves from its centre.
        sendMouse(button, QEvent::MouseButtonRelease, start + QPoint(dx, dy));
        QCOMPARE(clicked.count(), drag ? 0 : 1);
        QVERIFY(!m_handler->isDragging());
    }

    // A drop on a panel sends it to the button's place and focuses it.
    void dropOnPanel_data()
    {
        // The source is a name for dragSource(), the folder a path relative to the tree, apart
        // from "/", which is used as it stands.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("floatingText");
        QTest::addColumn<QString>("folder");
        QTest::newRow("bookmark") << "A" << "A" << "a";
        QTest::newRow("drive") << "System" << "System" << "/";
        QTest::newRow("folder button") << "folder" << "folder" << "deep/folder";
    }

    void dropOnPanel()
    {
        QFETCH(QString, source);
        QFETCH(QString, floatingText);
        QFETCH(QString, folder);
        const Path expected = Path::fromString(folder == QLatin1String("/") ? folder : m_tree->path(folder), true);

        QAbstractButton* button = dragSource(source);
        QVERIFY(button);
        startDrag(button);
        QCOMPARE(m_handler->floatingButton()->text(), floatingText);
        const QPoint over = centreOf(m_right->listView());
        sendMouse(button, QEvent::MouseMove, over);
        // An enabled floating button tells the user that a release here would have an effect;
        // reorder() checks the disabled case.
        QVERIFY(m_handler->floatingButton()->isEnabled());
        sendMouse(button, QEvent::MouseButtonRelease, over);

        QVERIFY(!m_handler->isDragging());
        // The panel may change its folder through later events, so the test waits for it. The
        // dragging state was checked at once, because it must end within the release.
        QTRY_COMPARE(m_right->currentDir(), expected);
        QCOMPARE(m_left->currentDir(), Path::fromString(m_tree->path(QStringLiteral("deep/folder")), true));
        QTRY_VERIFY(m_right->listView()->hasFocus());
    }

    // Bookmark A, B, C: a drop on a bookmark's right half puts the dragged one
    // after it, on its left half before it; anything else moves nothing.
    void reorder_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("rightHalf");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("expected");
        const QStringList unchanged{"A", "B", "C"};
        // Taking A out leaves B, C. The right half of C puts it after C, giving B, C, A; the left
        // half, in the next row, puts it before C, giving B, A, C.
        QTest::newRow("A on right of C") << "A" << "C" << true << true << QStringList{"B", "C", "A"};
        QTest::newRow("A on left of C") << "A" << "C" << false << true << QStringList{"B", "A", "C"};
        QTest::newRow("C on left of A") << "C" << "A" << false << true << QStringList{"C", "A", "B"};
        QTest::newRow("C on right of A") << "C" << "A" << true << true << QStringList{"A", "C", "B"};
        QTest::newRow("A on right of B") << "A" << "B" << true << true << QStringList{"B", "A", "C"};
        // A bookmark counts as a valid target for itself, so the floating button stays enabled
        // although the order does not change.
        QTest::newRow("on itself") << "A" << "A" << true << true << unchanged;
        // In this and the next two rows the target or the source is no bookmark, so the floating
        // button is disabled and the release moves nothing.
        QTest::newRow("on a drive") << "A" << "System" << true << false << unchanged;
        QTest::newRow("on empty space") << "A" << "empty" << true << false << unchanged;
        QTest::newRow("a drive on a bookmark") << "System" << "B" << true << false << unchanged;
    }

    void reorder()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, rightHalf);
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);

        QAbstractButton* button = dragSource(source);
        QWidget* over = this->target(target);
        QVERIFY(button && over);
        startDrag(button);
        // The two sides of the border: with a width of 80, x = 40 still counts as the left half
        // and x = 41 as the right one.
        const int x = rightHalf ? over->width() / 2 + 1 : over->width() / 2;
        const QPoint point = over->mapToGlobal(QPoint(x, over->height() / 2));
        sendMouse(button, QEvent::MouseMove, point);
        QCOMPARE(m_handler->floatingButton()->isEnabled(), enabled);
        sendMouse(button, QEvent::MouseButtonRelease, point);
        QVERIFY(!m_handler->isDragging());
        // Compared without waiting: the new order has to be in place when the release returns.
        QCOMPARE(bookmarkNames(), expected);
        // A drop on the bar must not act as a click on the dragged place or on the target either,
        // which would send a panel there.
        verifyPanelsStayed();
    }

    // Any key ends the drag without an effect; so does a context-menu event.
    void cancelled_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::newRow("escape") << int(QEvent::KeyPress);
        QTest::newRow("context menu") << int(QEvent::ContextMenu);
    }

    void cancelled()
    {
        QFETCH(int, eventType);
        QAbstractButton* button = place(QStringLiteral("A"));
        startDrag(button);
        // A QPointer turns null when its object is deleted. It is checked below with no deferred
        // deletion run in between, so the floating button must go within the cancelling event.
        QPointer<OB::LinePushButton> floating = m_handler->floatingButton();
        const QPoint over = centreOf(m_right->listView());
        // Over the right panel a release would open folder "a" there, so a drag that was not
        // really cancelled shows up.
        sendMouse(button, QEvent::MouseMove, over);
        if (eventType == QEvent::KeyPress) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &escape);
        } else {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), over);
            QCoreApplication::sendEvent(button, &menu);
            QVERIFY(menu.isAccepted());
        }
        QVERIFY(!m_handler->isDragging());
        QVERIFY(!floating);
        // The mouse button is still down after the cancelling event, so its release arrives later
        // and must not count as a drop.
        sendMouse(button, QEvent::MouseButtonRelease, over);
        verifyPanelsStayed();
        QCOMPARE(bookmarkNames(), (QStringList{"A", "B", "C"}));
    }

    // A release of another button, or with a modifier, is swallowed and the
    // drag goes on.
    void otherReleaseIgnored_data()
    {
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The modifier is wrapped because a value streamed into a row must have exactly the type
        // of its column, and the bare enumerator has another one.
        QTest::newRow("right button") << Qt::RightButton << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("with shift") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void otherReleaseIgnored()
    {
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QAbstractButton* button = place(QStringLiteral("A"));
        startDrag(button);
        const QPoint over = centreOf(m_right->listView());
        // Sent over the right panel, where a plain left release would drop, so the unchanged
        // folders show that this one was not taken for it.
        sendMouse(button, QEvent::MouseButtonRelease, over, mouseButton, modifiers);
        QVERIFY(m_handler->isDragging());
        verifyPanelsStayed();

        // The same drag is still whole: a plain left release now drops A and the panel goes to its
        // folder.
        sendMouse(button, QEvent::MouseButtonRelease, over);
        QVERIFY(!m_handler->isDragging());
        QTRY_COMPARE(m_right->currentDir(), Path::fromString(m_tree->path(QStringLiteral("a")), true));
    }

    // The places bar rebuilds on every drive or bookmark change, which may
    // take the dragged button away: the release then does nothing.
    void draggedButtonGone_data()
    {
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("rebuilt bar") << true;
        QTest::newRow("deleted at once") << false;
    }

    void draggedButtonGone()
    {
        QFETCH(bool, rebuild);
        // Has to be a QPointer, since the test goes on after the button's deletion and checks that
        // it took place.
        QPointer<OB::PlacesToolButton> dragged = place(QStringLiteral("A"));
        QAbstractButton* other = place(QStringLiteral("B"));
        startDrag(dragged);
        const QPoint over = centreOf(m_right->listView());
        sendMouse(dragged, QEvent::MouseMove, over);
        if (rebuild) {
            // The added USB drive makes the list differ, which is what triggers the rebuild; an
            // equal list would leave the buttons as they are.
            OB::Test::replaceDrives({makeDrive(QStringLiteral("/"), QStringLiteral("System"), true),
                                     makeDrive(QStringLiteral("/media/usb"), QStringLiteral("USB"), true)});
            // The rebuild leaves the old buttons to deleteLater(), so their deletion is run here
            // by hand before the test checks for it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            // Deletes the button in the middle of its drag, with no event in between from which
            // the handler could learn of it.
            delete dragged.data();
        }
        QVERIFY(!dragged);
        // The release reaches whichever registered button is there now.
        if (rebuild)
            other = place(QStringLiteral("B"));
        // This button was never pressed. Its release still has to end the drag, and without the
        // dragged button there is no folder left to drop.
        sendMouse(other, QEvent::MouseButtonRelease, over);
        QVERIFY(!m_handler->isDragging());
        verifyPanelsStayed();
        QCOMPARE(bookmarkNames(), (QStringList{"A", "B", "C"}));
    }

    // The bar's buttons can be dragged in the other tests without a call from the test, so both
    // calls here repeat a registration. One gesture must still give one drag and one drop, and no
    // click.
    void registeringTwiceIsOnce()
    {
        QAbstractButton* button = place(QStringLiteral("B"));
        PathButtonDragHandler::registerButton(button);
        PathButtonDragHandler::registerButton(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        startDrag(button);
        sendMouse(button, QEvent::MouseButtonRelease, centreOf(m_right->listView()));
        QTRY_COMPARE(m_right->currentDir(), Path::fromString(m_tree->path(QStringLiteral("b")), true));
        QCOMPARE(clicked.count(), 0);
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the generated moc code has to be included
// after it, as the next line does.
OB_GUI_TEST_MAIN(TestPathButtonDragHandler)
#include "tst_pathbuttondraghandler.moc"
