/*
 * Drives a group of exclusive buttons, alone and joined with a search field, through setters,
 * clicks and key presses, and reads the outcome from the current index, the buttons' own checked
 * states, the change signal and the settings. The page tests work on a small window that holds the
 * group and a line edit whose keys the group handles. A page that a test wants to start on has to
 * be in the settings before that window is built. While the search holds text no page is current,
 * and emptying it brings the earlier page back.
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"

#include "guitestmain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>

using OB::ButtonGroup;
using OB::SearchableButtonGroup;
using OB::SearchLineEdit;

namespace {

const QString pageKey = QStringLiteral("Test/Page");

// Asks the buttons themselves, not the group's index, so a test notices when the two disagree. The
// result follows the order of the child list, which the tests take to be the index order.
QList<bool> checkedStates(const ButtonGroup& group)
{
    QList<bool> states;
    for (QAbstractButton* button : group.findChildren<QAbstractButton*>())
        states.append(button->isChecked());
    return states;
}

// A searchable group over a field that stands for a list.
struct Page
{
    // Declared before the two pointers because both widgets get it as parent. It deletes them when
    // the Page goes, so nothing here deletes them by hand.
    QWidget window;
    SearchableButtonGroup* group;
    QLineEdit* list = new QLineEdit(&window);

    // The stored page is in effect by the time this returns, so a test that needs a certain start
    // page writes the setting first.
    Page()
        : group(new SearchableButtonGroup(3, Qt::Horizontal, pageKey, &window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(group);
        layout->addWidget(list);
        group->buttonGroup()->setLabels({QStringLiteral("General"), QStringLiteral("Appearance"),
                                         QStringLiteral("Advanced")});
        // Routes the keys sent to the list through the group; registeredWidgetKeys() rests on
        // this.
        group->registerAsEventHandlerFor(list);
    }
};

}

// QtTest runs the private slots as tests and calls the slot with the same name plus _data first to
// fill its rows, so the two names have to change together.
class TestButtonGroups : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void storedPage_data();
    void storedPage();
    void keysWrap_data();
    void keysWrap();
    void clicksKeepAButtonChecked();
    void controlTabAnywhereInTheWindow();
    void searchDisablesThePages();
    void registeredWidgetKeys_data();
    void registeredWidgetKeys();
    void searchFieldEscapeAndIcons();
};

// An index outside the three pages is brought to the nearest one: 7 becomes 2 and -5 becomes 0.
void TestButtonGroups::storedPage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("page");

    QTest::newRow("inside") << QVariant(1) << 1;
    QTest::newRow("beyond the last") << QVariant(7) << 2;
    QTest::newRow("negative") << QVariant(-5) << 0;
    // An invalid QVariant tells the test to write no setting at all.
    QTest::newRow("absent") << QVariant() << 0;
    QTest::newRow("no number") << QVariant(QStringLiteral("x")) << 0;
}

void TestButtonGroups::storedPage()
{
    QFETCH(QVariant, stored);
    QFETCH(int, page);

    QSettings& settings = *OB::CoreObjects::settings();
    if (stored.isValid())
        settings.setValue(pageKey, stored);
    Page p;
    QCOMPARE(p.group->buttonGroup()->currentIndex(), page);
    QCOMPARE(p.group->buttonGroup()->checkedButton()->text(), (QStringList{"General", "Appearance", "Advanced"}.at(page)));
    // The corrected index is expected in the settings as well, so a stored 7 reads 2 by now. For
    // an absent setting toInt() gives 0 anyway, so that row does not prove that anything was
    // written.
    QCOMPARE(settings.value(pageKey).toInt(), page);

    // Choosing a page stores it at once, while the widget is still alive.
    p.group->buttonGroup()->setCurrentIndex(1);
    QCOMPARE(settings.value(pageKey).toInt(), 1);
}

// The expected pages equal (start + step + 4) % 4 for four buttons. Down on 3 gives 8 % 4 = 0. Up
// with no current button gives (-1 - 1 + 4) % 4 = 2, so it does not land on the last button, 3.
void TestButtonGroups::keysWrap_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<Qt::Key>("pressed");
    QTest::addColumn<int>("page");

    QTest::newRow("down on the last") << 3 << Qt::Key_Down << 0;
    QTest::newRow("up on the first") << 0 << Qt::Key_Up << 3;
    QTest::newRow("down without current") << -1 << Qt::Key_Down << 0;
    QTest::newRow("up without current") << -1 << Qt::Key_Up << 2;
    QTest::newRow("down in the middle") << 1 << Qt::Key_Down << 2;
}

void TestButtonGroups::keysWrap()
{
    QFETCH(int, start);
    QFETCH(Qt::Key, pressed);
    QFETCH(int, page);

    // Up and Down have to move through a horizontal group too, not just a vertical one.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        ButtonGroup group(4, orientation, nullptr);
        group.setCurrentIndex(start);
        // Connected after the start index is set, so that the count below covers the key press
        // alone.
        QSignalSpy changed(&group, &ButtonGroup::indexChanged);
        QTest::keyClick(&group, pressed);
        QCOMPARE(group.currentIndex(), page);
        QCOMPARE(changed.count(), 1);
        QList<bool> expected(4, false);
        expected[page] = true;
        QCOMPARE(checkedStates(group), expected);
    }
}

void TestButtonGroups::clicksKeepAButtonChecked()
{
    ButtonGroup group(3, Qt::Horizontal, nullptr);
    // Without a stored page the group starts with no current button, which is index -1 and a null
    // checkedButton().
    QCOMPARE(group.currentIndex(), -1);
    QVERIFY(group.checkedButton() == nullptr);
    const QList<QAbstractButton*> buttons = group.findChildren<QAbstractButton*>();
    QSignalSpy changed(&group, &ButtonGroup::indexChanged);
    buttons.at(2)->click();
    QCOMPARE(group.currentIndex(), 2);
    // A second click on the current button must neither uncheck it nor signal again, so the count
    // stays at 1.
    buttons.at(2)->click();
    QVERIFY(buttons.at(2)->isChecked());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(checkedStates(group), (QList<bool>{false, false, true}));

    // checkButton() changes the look of one button and leaves the index alone, so two buttons are
    // checked here while the current one is still 2.
    group.checkButton(0);
    QCOMPARE(checkedStates(group), (QList<bool>{true, false, true}));
    QCOMPARE(group.currentIndex(), 2);
    // Going to -1 unchecks every button, including button 0, which was never the current one.
    group.setCurrentIndex(-1);
    QCOMPARE(checkedStates(group), (QList<bool>{false, false, false}));

    // All buttons as wide as the widest text.
    group.setLabels({QStringLiteral("A"), QStringLiteral("A much longer label")});
    QCOMPARE(buttons.at(0)->sizeHint().width(), buttons.at(1)->sizeHint().width());
    // The third button got no new label, as there are two labels for three buttons, yet it takes
    // the common width too.
    QCOMPARE(buttons.at(2)->sizeHint().width(), buttons.at(1)->sizeHint().width());
}

void TestButtonGroups::controlTabAnywhereInTheWindow()
{
    Page p;
    p.window.show();
    // Focus is given within an active window, so the window is activated and waited for before
    // setFocus().
    QApplication::setActiveWindow(&p.window);
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    p.list->setFocus();
    QTest::keyClick(p.list, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(p.group->buttonGroup()->currentIndex(), 1);
    // Shift with Tab arrives as Key_Backtab, hence that key and not Key_Tab. The first Ctrl+Tab
    // went from 0 to 1; these two go back to 0 and then wrap to 2.
    QTest::keyClick(p.list, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(p.list, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(p.group->buttonGroup()->currentIndex(), 2);
}

void TestButtonGroups::searchDisablesThePages()
{
    // Page 1 differs from the default 0, so the test can tell a restored page from a reset one.
    OB::CoreObjects::settings()->setValue(pageKey, 1);
    Page p;
    ButtonGroup* buttons = p.group->buttonGroup();
    QSignalSpy changed(buttons, &ButtonGroup::indexChanged);
    p.group->searchLineEdit()->setText(QStringLiteral("ab"));
    QCOMPARE(buttons->currentIndex(), -1);
    QVERIFY(!buttons->isEnabled());
    QCOMPARE(checkedStates(*buttons), (QList<bool>{false, false, false}));
    // The -1 shown during a search must not reach the settings, or the chosen page would be lost
    // for the next start.
    QCOMPARE(OB::CoreObjects::settings()->value(pageKey).toInt(), 1);

    // The search is already on, so more text changes nothing for the pages and sends no second
    // signal.
    p.group->searchLineEdit()->setText(QStringLiteral("abc"));
    QCOMPARE(changed.count(), 1);

    p.group->searchLineEdit()->clear();
    QCOMPARE(buttons->currentIndex(), 1);
    QVERIFY(buttons->isEnabled());
    QCOMPARE(checkedStates(*buttons), (QList<bool>{false, true, false}));
    // One signal for leaving the page and one for coming back to it.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(OB::CoreObjects::settings()->value(pageKey).toInt(), 1);
}

// A page of -1 marks the rows that end with text in the search. The other rows count from page 0,
// also the last one, although the row before it ends on page 1, so they need settings that carry
// nothing over.
void TestButtonGroups::registeredWidgetKeys_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<Qt::Key>("pressed");
    QTest::addColumn<QString>("searchAfter");
    QTest::addColumn<QString>("listAfter");
    QTest::addColumn<int>("page");

    QTest::newRow("letter goes to the search") << "" << Qt::Key_A << "a" << "list" << -1;
    QTest::newRow("letter appended") << "x" << Qt::Key_A << "xa" << "list" << -1;
    QTest::newRow("backspace shortens the search") << "xy" << Qt::Key_Backspace << "x" << "list" << -1;
    // With nothing left to delete in the search, the key goes on to the list and takes its last
    // letter.
    QTest::newRow("backspace on empty search reaches the list") << "" << Qt::Key_Backspace << "" << "lis" << 0;
    QTest::newRow("escape clears the search") << "xy" << Qt::Key_Escape << "" << "list" << 0;
    QTest::newRow("escape on empty search passes") << "" << Qt::Key_Escape << "" << "list" << 0;
    QTest::newRow("right turns the page") << "" << Qt::Key_Right << "" << "list" << 1;
    QTest::newRow("left wraps") << "" << Qt::Key_Left << "" << "list" << 2;
}

void TestButtonGroups::registeredWidgetKeys()
{
    QFETCH(QString, search);
    QFETCH(Qt::Key, pressed);
    QFETCH(QString, searchAfter);
    QFETCH(QString, listAfter);
    QFETCH(int, page);

    Page p;
    // setText() leaves the cursor at the end, which the Backspace row and the cursor check below
    // both build on.
    p.list->setText(QStringLiteral("list"));
    p.group->searchLineEdit()->setText(search);
    QTest::keyClick(p.list, pressed);
    QCOMPARE(p.group->searchLineEdit()->text(), searchAfter);
    QCOMPARE(p.list->text(), listAfter);
    // The cursor stays at the end: arrows never reached the list.
    QCOMPARE(p.list->cursorPosition(), int(listAfter.size()));
    QCOMPARE(p.group->buttonGroup()->currentIndex(), page);
}

void TestButtonGroups::searchFieldEscapeAndIcons()
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* field = new SearchLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QList<OB::IconLabel*> icons = field->findChildren<OB::IconLabel*>();
    // The order matters: the search icon is found first and the clear icon second.
    QCOMPARE(icons.size(), 2);
    OB::IconLabel* search = icons.at(0);
    OB::IconLabel* clear = icons.at(1);
    QVERIFY(search->isVisible() && !clear->isVisible());
    // The text never runs under the icons.
    QCOMPARE(field->textMargins().right(), field->height());
    // The clear icon is a square at the right edge, as high as the field. A field of 200 by 24
    // would have it at x 176, 24 wide.
    QCOMPARE(clear->geometry(), QRect(field->width() - field->height(), 0, field->height(), field->height()));

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a"));
    QVERIFY(!search->isVisible() && clear->isVisible());
    // A single Escape both empties the field and gives up the focus, and the icons swap back.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    QVERIFY(!field->hasFocus());
    QVERIFY(search->isVisible() && !clear->isVisible());

    // Escape has emptied the field, so it needs new text for the click to have something to clear.
    field->setText(QStringLiteral("b"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
}

OB_GUI_TEST_MAIN(TestButtonGroups)

#include "tst_buttongroups.moc"
