/*
 * Sends made-up keys and wheel turns through an OB::Application and checks what they did to the
 * font size and the number of thumbnail lines, and whether the widget underneath still got them.
 * The preferences are process-wide, so initFunction() puts them at known values from which the
 * data rows count their changes. Receiver takes the widget's place and counts what gets through.
 * Two tests settle which action wins a key with several claimants, and the last ones call static
 * functions of the application for the executable path, the rounding policy and the character
 * type.
 */
#include "gui/app/application.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"

#include "fakeapplication.h"
#include "guitestmain.h"
#include "messagelog.h"
#include "scopedenvironmentvariable.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <clocale>
#include <cstdlib>

using OB::Application;
using OB::Preferences;

namespace {

// Counts the keys and wheel turns that reach it.
class Receiver : public QWidget
{
public:
    using QWidget::QWidget;
    int keys = 0;
    int wheels = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        // Accepting ends the event here; QWidget's own handler would ignore it and let it travel
        // on to the parent.
        event->accept();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

// As from the window system: only such a wheel event goes on to the parents
// of a widget that ignores it.
void sendWheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // The turn is in the angle delta, in Qt's eighths of a degree: 120 is one notch of a common
    // mouse wheel. The pixel delta stays null.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Straight to notify(): sendEvent() would take the mark away again.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(widget, &event);
}

}

class tst_Application : public OB::Test::GuiTest
{
    Q_OBJECT

    int m_baseFont = 0;

    void initFunction() override
    {
        // Away from both defaults, so a reset shows.
        m_baseFont = QApplication::font().pointSize() + 2;
        Preferences::setFontPointSize(m_baseFont);
        Preferences::setThumbnailSize(4);
        // Small turns add up over several events. Without this, the 80 left by the row "two small
        // turns make none" could count towards a step in a later row.
        OB::Test::FakeApplication::resetZoomWheel();
    }

private slots:
    // Ctrl rows expect a change of the font, Alt rows one of the thumbnail lines, which start at
    // 4: Alt + gives 5, Alt - gives 3. A press that zooms must not reach the widget, and one that
    // does not zoom must.
    void zoomKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("fontChange");
        QTest::addColumn<int>("thumbnailLines");
        QTest::addColumn<bool>("delivered");

        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        // fontChange 99 means back to the default font.
        QTest::newRow("Ctrl +") << int(Qt::Key_Plus) << ctrl << 0u << 1 << 4 << false;
        QTest::newRow("Ctrl -") << int(Qt::Key_Minus) << ctrl << 0u << -1 << 4 << false;
        QTest::newRow("Ctrl 0") << int(Qt::Key_0) << ctrl << 0u << 99 << 4 << false;
        QTest::newRow("Alt +") << int(Qt::Key_Plus) << alt << 0u << 0 << 5 << false;
        QTest::newRow("Alt -") << int(Qt::Key_Minus) << alt << 0u << 0 << 3 << false;
        // The reset goes to the default of 6 lines, not back to the 4 that initFunction() set.
        QTest::newRow("Alt 0") << int(Qt::Key_0) << alt << 0u << 0 << 6 << false;
        QTest::newRow("Ctrl Shift +") << int(Qt::Key_Plus) << (ctrl | Qt::ShiftModifier) << 0u << 1 << 4 << false;
        QTest::newRow("Ctrl keypad +") << int(Qt::Key_Plus) << (ctrl | Qt::KeypadModifier) << 0u << 1 << 4 << false;
        // A second modifier such as Alt or Meta makes it another shortcut, which is left to the
        // widget, while the Shift and keypad marks of the two rows above do not matter.
        QTest::newRow("Ctrl Alt +") << int(Qt::Key_Plus) << (ctrl | Qt::AltModifier) << 0u << 0 << 4 << true;
        QTest::newRow("Ctrl Meta -") << int(Qt::Key_Minus) << (ctrl | Qt::MetaModifier) << 0u << 0 << 4 << true;
        QTest::newRow("plain +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers() << 0u << 0 << 4 << true;
        QTest::newRow("Ctrl A") << int(Qt::Key_A) << ctrl << 0u << 0 << 4 << true;
        // The keys of the main row by their X11 codes, whatever the layout makes of them.
        QTest::newRow("Ctrl = key") << int(Qt::Key_Equal) << ctrl << 21u << 1 << 4 << false;
        QTest::newRow("Ctrl - key") << int(Qt::Key_unknown) << ctrl << 20u << -1 << 4 << false;
        QTest::newRow("Alt 0 key") << int(Qt::Key_unknown) << alt << 19u << 0 << 6 << false;
        // Code 22 lies just past the three that count, 19 to 21, so the press goes through even
        // with Ctrl held.
        QTest::newRow("Ctrl other key") << int(Qt::Key_unknown) << ctrl << 22u << 0 << 4 << true;
    }

    void zoomKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(int, fontChange);
        QFETCH(int, thumbnailLines);
        QFETCH(bool, delivered);

        Receiver receiver;
        const QFont defaultFont = Preferences::defaultFont();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
        QApplication::sendEvent(&receiver, &event);

        // With a default of 10 points, initFunction() may have set 12: Ctrl + then expects 13 and
        // Ctrl 0 expects 10.
        const int expectedFont = fontChange == 99 ? defaultFont.pointSize() : m_baseFont + fontChange;
        QCOMPARE(QApplication::font().pointSize(), expectedFont);
        QCOMPARE(Preferences::thumbnailImageLines.value(), thumbnailLines);
        QCOMPARE(receiver.keys, delivered ? 1 : 0);
    }

    // One step is 120 units, summed over the events: 40 + 40 + 40 makes one, 40 + 40 none yet, 360
    // makes three and -120 twice makes two down.
    void ctrlWheel_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("overThumbnails");
        QTest::addColumn<int>("fontChange");
        QTest::addColumn<int>("thumbnailChange");
        QTest::addColumn<int>("delivered");

        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("three small turns make a step") << QList<int>{40, 40, 40} << ctrl << false << 1 << 0 << 0;
        QTest::newRow("two small turns make none") << QList<int>{40, 40} << ctrl << false << 0 << 0 << 0;
        QTest::newRow("one large turn makes three") << QList<int>{360} << ctrl << false << 3 << 0 << 0;
        QTest::newRow("down") << QList<int>{-120, -120} << ctrl << false << -2 << 0 << 0;
        QTest::newRow("back and forth") << QList<int>{-50, 50} << ctrl << false << 0 << 0 << 0;
        // The kind of list under the pointer decides: over thumbnails the step goes to the lines,
        // 4 to 5, and the font stays.
        QTest::newRow("thumbnail list") << QList<int>{120} << ctrl << true << 0 << 1 << 0;
        // Stricter than the keys, where Ctrl Shift + still zooms: with Shift added the wheel turn
        // is left to the widget.
        QTest::newRow("Ctrl Shift") << QList<int>{120} << (ctrl | Qt::ShiftModifier) << false << 0 << 0 << 1;
        QTest::newRow("no modifier") << QList<int>{120} << Qt::KeyboardModifiers() << false << 0 << 0 << 1;
    }

    void ctrlWheel()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, overThumbnails);
        QFETCH(int, fontChange);
        QFETCH(int, thumbnailChange);
        QFETCH(int, delivered);

        OB::ListView list(false, false, nullptr);
        list.setViewMode(overThumbnails ? OB::ViewMode::Thumbnails : OB::ViewMode::List);
        // A child of the list, which deletes it. It covers the list's whole area, so it is the
        // widget found under the pointer while the list is still among its parents.
        auto* receiver = new Receiver(&list);
        list.setGeometry(100, 100, 300, 200);
        receiver->setGeometry(0, 0, 300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The pointer and the position in the events name the same point, so both lead to this
        // receiver. The check after it fails early if another window lies on top.
        QCursor::setPos(receiver->mapToGlobal(QPoint(150, 100)));
        QCOMPARE(QApplication::widgetAt(QCursor::pos()), receiver);

        for (int delta : deltas)
            sendWheel(receiver, delta, modifiers);

        QCOMPARE(QApplication::font().pointSize(), m_baseFont + fontChange);
        QCOMPARE(Preferences::thumbnailImageLines.value(), 4 + thumbnailChange);
        QCOMPARE(receiver->wheels, delivered);
    }

    void comboBoxWheel_data()
    {
        QTest::addColumn<bool>("programsOwn");
        QTest::addColumn<bool>("offeredAround");

        QTest::newRow("own combo box") << true << true;
        QTest::newRow("plain combo box") << false << false;
    }

    // The wheel over the program's combo box goes to the page around it (a
    // scrolled page scrolls) and leaves the value alone.
    void comboBoxWheel()
    {
        QFETCH(bool, programsOwn);
        QFETCH(bool, offeredAround);

        Receiver page;
        auto* layout = new QVBoxLayout(&page);
        QComboBox* combo = programsOwn ? new OB::LineComboBox(&page) : new QComboBox(&page);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // One notch down: a plain QComboBox takes it and goes from index 1 to 2, so the page sees
        // nothing.
        sendWheel(combo, -120, Qt::NoModifier);

        QCOMPARE(combo->currentIndex(), offeredAround ? 1 : 2);
        QCOMPARE(page.wheels, offeredAround ? 1 : 0);
    }

    // Two actions on one key: the one of the focused list wins over the window's.
    void ambiguousShortcut()
    {
        QWidget window;
        auto* list = new QWidget(&window);
        list->setFocusPolicy(Qt::StrongFocus);
        const QKeySequence keys(Qt::CTRL | Qt::Key_K);
        auto* listAction = new QAction(list);
        listAction->setShortcut(keys);
        // Matches while the list has the focus, when the window's action matches too. Qt by itself
        // calls such a key ambiguous and triggers neither action.
        listAction->setShortcutContext(Qt::WidgetShortcut);
        list->addAction(listAction);
        auto* windowAction = new QAction(&window);
        windowAction->setShortcut(keys);
        windowAction->setShortcutContext(Qt::WindowShortcut);
        window.addAction(windowAction);
        QSignalSpy listTriggered(listAction, &QAction::triggered);
        QSignalSpy windowTriggered(windowAction, &QAction::triggered);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        QCOMPARE(QApplication::focusWidget(), list);

        QTest::keyClick(list, Qt::Key_K, Qt::ControlModifier);

        QCOMPARE(listTriggered.count(), 1);
        QCOMPARE(windowTriggered.count(), 0);
    }

    // A key of the window's own action with the application context, such
    // as the Home bookmark's Alt+H, goes to that action, not to the menu
    // title "&Help" that shares it, however often it is pressed.
    void windowsActionOverAMenuTitle()
    {
        QMainWindow window;
        QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("About"));
        auto* bookmark = new QAction(&window);
        bookmark->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));
        bookmark->setShortcutContext(Qt::ApplicationShortcut);
        window.addAction(bookmark);
        auto* list = new QWidget(&window);
        list->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(list);
        QSignalSpy triggered(bookmark, &QAction::triggered);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();

        // Pressed three times because Qt passes an ambiguous key round among its claimants in
        // turn: one good press would not show that the next also reaches the action.
        for (int press = 1; press <= 3; ++press) {
            QTest::keyClick(list, Qt::Key_H, Qt::AltModifier);
            QCOMPARE(triggered.count(), press);
            QVERIFY(!help->isVisible());
        }
    }

    void executablePath_data()
    {
        QTest::addColumn<QString>("appImage");
        QTest::addColumn<QString>("expected");

        const QString program = QCoreApplication::applicationFilePath();
        QTest::newRow("unset") << QString() << program;
        QTest::newRow("empty") << QStringLiteral("") << program;
        QTest::newRow("file") << QStringLiteral("/opt/Ombrix.AppImage") << QStringLiteral("/opt/Ombrix.AppImage");
        QTest::newRow("trailing slash") << QStringLiteral("/opt/Ombrix.AppImage/")
                                        << QStringLiteral("/opt/Ombrix.AppImage");
    }

    void executablePath()
    {
        QFETCH(QString, appImage);
        QFETCH(QString, expected);

        // A named object, so the variable stays set until the function ends; an unnamed temporary
        // would be gone before the call.
        const OB::Test::ScopedEnvironmentVariable variable("APPIMAGE", appImage);
        QCOMPARE(Application::executablePath(), expected);
    }

    void highDpiRounding_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<Qt::HighDpiScaleFactorRoundingPolicy>("policy");

        // Stored as the toolkit numbers its policies.
        using Policy = Qt::HighDpiScaleFactorRoundingPolicy;
        QTest::newRow("absent") << 0 << Policy::Floor;
        QTest::newRow("Round") << 1 << Policy::Round;
        QTest::newRow("Ceil") << 2 << Policy::Ceil;
        QTest::newRow("Floor") << 3 << Policy::Floor;
        QTest::newRow("RoundPreferFloor") << 4 << Policy::RoundPreferFloor;
        QTest::newRow("PassThrough") << 5 << Policy::PassThrough;
        // Numbers outside 1 to 5 give Floor, as 0 does, so a damaged setting still yields a valid
        // policy.
        QTest::newRow("above") << 6 << Policy::Floor;
        QTest::newRow("negative") << -1 << Policy::Floor;
    }

    void highDpiRounding()
    {
        QFETCH(int, stored);
        QFETCH(Qt::HighDpiScaleFactorRoundingPolicy, policy);

        QCOMPARE(Application::highDpiRoundingPolicy(stored), policy);
    }

    // Where "en_US.UTF-8" is not generated, the character type still reads UTF-8.
    void characterTypeLocale()
    {
        // Copied into a QByteArray, since later setlocale() calls may overwrite the string they
        // return.
        const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C");
        // Makes sure the start is a one-byte character type; otherwise the check after the call
        // could pass without the call doing anything.
        QCOMPARE(int(MB_CUR_MAX), 1);

        Application::setCharacterTypeLocale();

        QVERIFY(MB_CUR_MAX > 1);
        std::setlocale(LC_CTYPE, before.constData());
    }
};

// Runs under the real application class, since sendWheel() and sendEvent() end in the notify() of
// whatever application object exists.
OB_GUI_TEST_MAIN_WITH_APPLICATION(tst_Application, OB::Application)

#include "tst_application.moc"
