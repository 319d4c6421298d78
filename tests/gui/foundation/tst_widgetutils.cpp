/*
 * Checks the helpers of WidgetUtils and the dialogs behind them: message boxes, window activation
 * and placement, focus, palette, preference forms, item activation, zoom marks, help actions and
 * font choice. Calls that block in a modal dialog are prepared with a ModalAnswerer, which has to
 * know its answer before the call; afterwards the test checks that it is done and, for message
 * boxes, what it saw. Effects that arrive through the event loop, such as activation or deletion,
 * are waited for. Small helper classes between the tests give pages, views and windows a known
 * behaviour.
 */
#include "core/paths/serviceaddresses.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/fontdialog.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencesdialogpage.h"
#include "gui/foundation/widgetutils.h"

#include "guitest.h"
#include "guitestmain.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QVBoxLayout>

using OB::Preferences;
using OB::WidgetUtils;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

// Qt Test pairs the slots by name: one ending in _data fills the table for the slot without that
// ending, which then runs once per row. Slots without such a partner run once.
class TestWidgetUtils : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void yesNoQuestion_data();
    void yesNoQuestion();
    void questionWithOwnButtons();
    void noticeBoxes_data();
    void noticeBoxes();
    void openYesNoMessageBox_data();
    void openYesNoMessageBox();
    void activateWindowKeepsOtherStates();
    void showNonModalWidgetLeavesRunningModal_data();
    void showNonModalWidgetLeavesRunningModal();
    void centerRelativeTo_data();
    void centerRelativeTo();
    void hasFocusInside();
    void setWidgetPaletteColorInEveryGroup();
    void preferencesPageForm();
    void macItemActivator_data();
    void macItemActivator();
    void widgetHandlesZoom_data();
    void widgetHandlesZoom();
    void helpActionFollowsPreference();
    void showWidgetInDialogPersistsUnderClassName();
    void escapeCloser();
    void fontDialogFixedPitch();
    void fontDialogCancelAndAccept();
    void fontDialogStyleOfFont_data();
    void fontDialogStyleOfFont();
};

void TestWidgetUtils::yesNoQuestion_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    // An empty answer stands for closing the box with Escape. That must count as No even when Yes
    // is the default button.
    QTest::newRow("escape, yes default") << true << "" << false;
    QTest::newRow("escape, no default") << false << "" << false;
    QTest::newRow("yes") << false << "Yes" << true;
    QTest::newRow("no") << true << "No" << false;
}

void TestWidgetUtils::yesNoQuestion()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    ModalAnswerer answerer;
    // Has to be set up before the question, as the call below returns only after the box was
    // answered.
    answerer.answer(answer.isEmpty() ? ModalAnswer::reject() : ModalAnswer::button(answer));
    QCOMPARE(WidgetUtils::yesNoQuestion(nullptr, QStringLiteral("Go on?"), yesIsDefault), result);
    // On failure this leaves the test, so the list of seen boxes is read only once the answerer is
    // done.
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
    QCOMPARE(answerer.seen()[0].title, QCoreApplication::applicationName());
}

void TestWidgetUtils::questionWithOwnButtons()
{
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(QStringLiteral("Second")));
    // The callback adds the buttons to the box before it is shown, and the result tells which of
    // them was clicked.
    const int clicked = WidgetUtils::question(nullptr, QStringLiteral("Which?"), [](QMessageBox* box) {
        box->addButton(QStringLiteral("First"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Second"), QMessageBox::AcceptRole);
    });
    // The result is the position in the order of adding, counted from 0. Both buttons have the
    // same role, so the role could not tell them apart.
    QCOMPARE(clicked, 1);
}

// Selects the function noticeBoxes() calls. The switch there has no default branch, so a new value
// needs its own case as well as a row in the table.
enum class Notice { Information, Warning, YesNoWarning, YesNoQuestion, Question, InformationWithLinks, WarningWithLinks };
Q_DECLARE_METATYPE(Notice)

void TestWidgetUtils::noticeBoxes_data()
{
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("buttons");
    // Compared only for the warnings and the yes/no boxes. The plain information and the boxes
    // with links are called without looking at a result, and Question compares a button index
    // instead.
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("richText");
    QTest::newRow("information") << Notice::Information << "OK" << QStringList{"OK"} << true << false;
    QTest::newRow("warning") << Notice::Warning << "OK" << QStringList{"OK"} << true << false;
    QTest::newRow("warning, escape") << Notice::Warning << "" << QStringList{"OK"} << true << false;
    QTest::newRow("yes/no warning, yes") << Notice::YesNoWarning << "Yes" << QStringList{"Yes", "No"} << true
                                         << false;
    QTest::newRow("yes/no warning, escape") << Notice::YesNoWarning << "" << QStringList{"Yes", "No"} << false
                                            << false;
    QTest::newRow("yes/no question") << Notice::YesNoQuestion << "Yes" << QStringList{"Yes", "No"} << true << false;
    QTest::newRow("question") << Notice::Question << "OK" << QStringList{"OK"} << true << false;
    QTest::newRow("information with links") << Notice::InformationWithLinks << "OK" << QStringList{"OK"} << true
                                            << true;
    QTest::newRow("warning with links") << Notice::WarningWithLinks << "OK" << QStringList{"OK"} << true << true;
}

// The notices block until answered, show the text as given under the
// application's name, and answer what was clicked. A name in the text is
// shown as it is named, never as markup; only the boxes with links, whose
// markup the program writes, render it.
void TestWidgetUtils::noticeBoxes()
{
    QFETCH(Notice, notice);
    QFETCH(QString, answer);
    QFETCH(QStringList, buttons);
    QFETCH(bool, result);
    QFETCH(bool, richText);
    // The tags tell the two kinds of box apart: the text must come back unchanged from both, while
    // the richText flag says whether they are rendered.
    const QString text = QStringLiteral("Cannot open \"<b>a.txt</b>\".");
    ModalAnswerer answerer;
    answerer.answer(answer.isEmpty() ? ModalAnswer::reject() : ModalAnswer::button(answer));
    switch (notice) {
    case Notice::Information:
        WidgetUtils::information(nullptr, text);
        break;
    case Notice::Warning:
        // Escape closes a box with OK alone as if it was clicked.
        QCOMPARE(WidgetUtils::warning(nullptr, text) == QMessageBox::Ok, result);
        break;
    case Notice::YesNoWarning:
        QCOMPARE(WidgetUtils::yesNoWarning(nullptr, QStringLiteral("Careful"), text, true), result);
        break;
    case Notice::YesNoQuestion:
        QCOMPARE(WidgetUtils::yesNoQuestion(nullptr, text, true), result);
        break;
    case Notice::Question:
        // This box has no buttons of its own, so the callback adds OK, whose index is 0.
        QCOMPARE(WidgetUtils::question(
                     nullptr, text,
                     [](QMessageBox* box) { box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole); }),
                 0);
        break;
    case Notice::InformationWithLinks:
        WidgetUtils::informationWithLinks(nullptr, text);
        break;
    case Notice::WarningWithLinks:
        WidgetUtils::warningWithLinks(nullptr, QCoreApplication::applicationName(), text);
        break;
    }
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
    // Taking the entry with value() gives an empty one if no box was seen, so the comparisons
    // below fail instead of reading past the end of the list.
    const OB::Test::SeenModal seen = answerer.seen().value(0);
    // Only the yes/no warning is given a title of its own here; the warning with links is passed
    // the application's name.
    QCOMPARE(seen.title, notice == Notice::YesNoWarning ? QStringLiteral("Careful") : QCoreApplication::applicationName());
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.richText, richText);
}

void TestWidgetUtils::openYesNoMessageBox_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clicked");
    // Escape answers No even with Yes as default, while Return presses whichever button is the
    // default.
    QTest::newRow("escape, yes default") << true << int(Qt::Key_Escape) << "No";
    QTest::newRow("return, yes default") << true << int(Qt::Key_Return) << "Yes";
    QTest::newRow("return, no default") << false << int(Qt::Key_Return) << "No";
}

// The box returns at once, answers through its signals and goes when closed.
void TestWidgetUtils::openYesNoMessageBox()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(int, key);
    QFETCH(QString, clicked);
    QWidget window;
    window.show();
    // The pointer turns null when the box is deleted, which is how the end of the test notices
    // that it has gone.
    QPointer<QMessageBox> box = WidgetUtils::openYesNoMessageBox(&window, QStringLiteral("Go on?"), yesIsDefault);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QCoreApplication::applicationName());
    // Connected before the key is sent, since the click is reported while the key is being
    // handled.
    QSignalSpy spy(box.data(), &QMessageBox::buttonClicked);
    QTest::keyClick(box.data(), Qt::Key(key));
    QCOMPARE(spy.size(), 1);
    // The spy holds only a pointer to the button, so its text is read before the wait below lets
    // the box be deleted. Removing the & drops the shortcut mark, turning "&Yes" into "Yes".
    QCOMPARE(spy.at(0).at(0).value<QAbstractButton*>()->text().remove(u'&'), clicked);
    QTRY_VERIFY(box.isNull());
}

void TestWidgetUtils::activateWindowKeepsOtherStates()
{
    QWidget window;
    window.show();
    // Both states are set together, so that bringing the window back must clear the minimized one
    // and leave the maximized one alone.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    WidgetUtils::activateWindow(&window);
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    // Activation is confirmed by the platform through events, so it is waited for.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
}

void TestWidgetUtils::showNonModalWidgetLeavesRunningModal_data()
{
    QTest::addColumn<bool>("modalRunning");
    QTest::newRow("no modal") << false;
    QTest::newRow("modal running") << true;
}

void TestWidgetUtils::showNonModalWidgetLeavesRunningModal()
{
    QFETCH(bool, modalRunning);
    QWidget main;
    main.show();
    QDialog modal(&main);
    if (modalRunning) {
        // open() shows the dialog without blocking, so the test can go on while it is running.
        modal.open();
        QTRY_COMPARE(QApplication::activeWindow(), &modal);
    }
    QWidget other;
    // Set to modal on purpose: the helper has to turn it back into a window that blocks no other.
    other.setWindowModality(Qt::ApplicationModal);
    WidgetUtils::showNonModalWidget(&other);
    QVERIFY(other.isVisible());
    QCOMPARE(other.windowModality(), Qt::NonModal);
    // The platform's answers to the activation requests come as events.
    QCoreApplication::processEvents();
    // A running modal dialog must stay the active window; without one the new window becomes
    // active. The cast gives both branches the same pointer type.
    QCOMPARE(QApplication::activeWindow(), modalRunning ? static_cast<QWidget*>(&modal) : &other);
}

void TestWidgetUtils::centerRelativeTo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("relativeTo");
    QTest::addColumn<QPoint>("topLeft");
    // Half of the spare room goes to each side: 100 + (400 - 200) / 2 = 200 across and 100 + (300
    // - 100) / 2 = 200 down.
    QTest::newRow("smaller") << QSize(200, 100) << QRect(100, 100, 400, 300) << QPoint(200, 200);
    // A larger widget sticks out equally on both sides: 100 + (400 - 600) / 2 = 0, and likewise
    // 100 + (300 - 500) / 2 = 0.
    QTest::newRow("larger") << QSize(600, 500) << QRect(100, 100, 400, 300) << QPoint(0, 0);
}

void TestWidgetUtils::centerRelativeTo()
{
    QFETCH(QSize, size);
    QFETCH(QRect, relativeTo);
    QFETCH(QPoint, topLeft);
    QWidget reference;
    reference.setGeometry(relativeTo);
    QWidget widget;
    widget.resize(size);
    WidgetUtils::centerRelativeTo(&widget, &reference);
    QCOMPARE(widget.geometry(), QRect(topLeft, size));
    // Without a reference the widget must stay where the previous call put it.
    WidgetUtils::centerRelativeTo(&widget, nullptr);
    QCOMPARE(widget.geometry(), QRect(topLeft, size));
}

void TestWidgetUtils::hasFocusInside()
{
    QWidget window;
    auto* group = new QWidget(&window);
    auto* inner = new QLineEdit(group);
    auto* sibling = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(group);
    window.layout()->addWidget(sibling);
    window.show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus().
    QApplication::setActiveWindow(&window);
    inner->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), inner);
    // Focus in the inner field counts for the field itself and for everything around it, but not
    // for its neighbour.
    QVERIFY(WidgetUtils::hasFocusInside(&window));
    QVERIFY(WidgetUtils::hasFocusInside(group));
    QVERIFY(WidgetUtils::hasFocusInside(inner));
    QVERIFY(!WidgetUtils::hasFocusInside(sibling));
    sibling->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), sibling);
    QVERIFY(!WidgetUtils::hasFocusInside(group));
}

// A colour set for a role holds whether the window is active, inactive or
// disabled, and reaches the children.
void TestWidgetUtils::setWidgetPaletteColorInEveryGroup()
{
    QWidget widget;
    auto* child = new QLabel(&widget);
    // Taken before the change, to show at the end that the other roles keep their colour.
    const QColor text = widget.palette().color(QPalette::WindowText);
    const QColor red(200, 10, 10);
    WidgetUtils::setWidgetPaletteColor(&widget, QPalette::Window, red);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(widget.palette().color(group, QPalette::Window), red);
        // The label has no palette of its own, so it must inherit the new colour from its parent
        // in each group.
        QCOMPARE(child->palette().color(group, QPalette::Window), red);
    }
    QCOMPARE(widget.palette().color(QPalette::WindowText), text);
}

namespace {

// A page whose rows exist only once it was initialised, as the real pages do.
class TwoRowPage : public OB::PreferencesDialogPage
{
public:
    // Starts without a parent. The form becomes the parent in createPreferencesPageForm(), and
    // initialize() relies on that.
    TwoRowPage() : PreferencesDialogPage(nullptr) {}
    void initialize() override
    {
        // The this-> is needed: within this declaration the bare name already means the new
        // variable, not the method.
        auto* parent = qobject_cast<QWidget*>(this->parent());
        addRow(new QLabel(QStringLiteral("First:"), parent), new QLineEdit(parent));
        addRow(new QLabel(QStringLiteral("Second:"), parent), new QLineEdit(parent));
    }
};

}

void TestWidgetUtils::preferencesPageForm()
{
    // Watches the page, so that the last check can tell whether it was deleted with the form.
    QPointer<TwoRowPage> page = new TwoRowPage;
    auto* form = WidgetUtils::createPreferencesPageForm(page);
    QCOMPARE(page->parent(), form);
    // The constructor adds no rows, so two of them show that the page was initialised while the
    // form was made.
    QCOMPARE(form->layout()->rowCount(), 2);
    const QStringList labels{QStringLiteral("First:"), QStringLiteral("Second:")};
    for (int row = 0; row < 2; ++row) {
        auto* label = qobject_cast<QLabel*>(form->layout()->itemAt(row, QFormLayout::LabelRole)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), labels.at(row));
        // The field in the form must be the very widget the page lists for that row, so both keep
        // the same order.
        QCOMPARE(form->layout()->itemAt(row, QFormLayout::FieldRole)->widget(), page->dialogItems().at(row).widget);
    }
    // The page is a child of the form and has to go with it.
    delete form;
    QVERIFY(page.isNull());
}

namespace {

// A view that, like the views of some platforms, does not activate its
// current item on Return by itself.
class PassiveListView : public QListView
{
protected:
    // Return and Enter are left unhandled, so activation by them can come only from the
    // MacItemActivator under test. Other keys are handled as in any list view.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QListView::keyPressEvent(event);
    }
};

}

void TestWidgetUtils::macItemActivator_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("activates");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    // The keypad's Enter always carries the keypad modifier, which must not count as a held key,
    // whereas Ctrl or Shift prevents activation.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("shift+enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << false;
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
}

void TestWidgetUtils::macItemActivator()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, activates);
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b")});
    PassiveListView view;
    view.setModel(&model);
    // The second row is current, so a signal that always named the first row would be noticed.
    view.setCurrentIndex(model.index(1));
    new WidgetUtils::MacItemActivator(&view);
    // Exactly one signal is expected for a plain Return or Enter, and none for the other rows of
    // the table.
    QSignalSpy spy(&view, &QAbstractItemView::activated);
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.size(), activates ? 1 : 0);
    if (activates)
        QCOMPARE(spy.at(0).at(0).toModelIndex(), model.index(1));
}

void TestWidgetUtils::widgetHandlesZoom_data()
{
    // A variant gives each ancestor three states: invalid for not marked, or marked with true or
    // false. The nearest marked ancestor decides, so false on the parent beats true on the
    // grandparent.
    QTest::addColumn<QVariant>("grandparent");
    QTest::addColumn<QVariant>("parent");
    QTest::addColumn<bool>("handles");
    QTest::newRow("none marked") << QVariant() << QVariant() << false;
    QTest::newRow("grandparent true") << QVariant(true) << QVariant() << true;
    QTest::newRow("parent false beats grandparent true") << QVariant(true) << QVariant(false) << false;
    QTest::newRow("parent true") << QVariant(false) << QVariant(true) << true;
}

void TestWidgetUtils::widgetHandlesZoom()
{
    QFETCH(QVariant, grandparent);
    QFETCH(QVariant, parent);
    QFETCH(bool, handles);
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* child = new QWidget(middle);
    // An unset value must leave the widget unmarked, which differs from marking it with false.
    if (grandparent.isValid())
        WidgetUtils::setWidgetHandlesZoom(&top, grandparent.toBool());
    if (parent.isValid())
        WidgetUtils::setWidgetHandlesZoom(middle, parent.toBool());
    // The child itself is never marked, so the answer has to come from its ancestors, or be false
    // if none is marked.
    QCOMPARE(WidgetUtils::widgetHandlesZoom(child), handles);
}

void TestWidgetUtils::helpActionFollowsPreference()
{
    QWidget widget;
    // With the preference off both functions return null instead of a hidden or disabled action.
    Preferences::showHelpButtons.setValue(false);
    QVERIFY(!WidgetUtils::createHelpAction(&widget));
    QVERIFY(!WidgetUtils::createHelpActionButton(&widget));

    // The preference is looked at when an action is asked for, so new calls follow the change at
    // once.
    Preferences::showHelpButtons.setValue(true);
    OB::Action* action = WidgetUtils::createHelpAction(&widget);
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Help"));
    QCOMPARE(action->iconName(), QStringLiteral("help.svg"));
    // Without the help site it still answers: help shows the key shortcuts.
    if (!OB::ServiceAddresses::hasWebService()) {
        QVERIFY(action->isEnabled());
        QCOMPARE(action->toolTip(), OB::HelpManager::localHelpText());
    }
    QVERIFY(WidgetUtils::createHelpActionButton(&widget));
}

// A widget of its own class, so that its window remembers a size of its own.
class ShownWidget : public QWidget
{
    Q_OBJECT
};

void TestWidgetUtils::showWidgetInDialogPersistsUnderClassName()
{
    // The dialog is only shown, not run, so the call returns at once. The pointer follows it until
    // it is deleted after closing.
    QPointer<OB::Dialog> dialog = WidgetUtils::showWidgetInDialog(new ShownWidget, QStringLiteral("Shown"),
                                                                  QString(), false, nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Shown"));
    // With the empty third argument the dialog has no action button.
    QVERIFY(!dialog->findChild<OB::ActionButton*>());
    // An unusual size, so that finding it in the settings later cannot be a coincidence with a
    // default.
    dialog->resize(444, 333);
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    // The key begins with the class name of the shown widget. Its meta-object reports ShownWidget
    // only because the class has Q_OBJECT; otherwise it would give QWidget and share that entry.
    QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("ShownWidget/Size")).toSize(), QSize(444, 333));
}

void TestWidgetUtils::escapeCloser()
{
    QWidget window;
    OB::EscapeKeyWindowCloser::install(&window);
    window.show();
    // Escape has to close the window even with Shift held.
    QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(!window.isVisible());
}

void TestWidgetUtils::fontDialogFixedPitch()
{
    // Opened for fixed-pitch fonts only, but with a proportional one as the initial font, so the
    // dialog gets a family it cannot list.
    OB::FontDialog dialog(QFont(OB::Test::sansFamily()), true, nullptr);
    // The first list in the dialog holds the families and the second the styles. value() gives
    // null if there is no list, which the next check catches.
    auto* families = dialog.findChildren<QListWidget*>().value(0);
    QVERIFY(families);
    QStringList listed;
    for (int row = 0; row < families->count(); ++row)
        listed << families->item(row)->text();
    QVERIFY(listed.contains(OB::Test::fixedPitchFamily()));
    QVERIFY(!listed.contains(OB::Test::sansFamily()));
    // The initial family is not in the list, so no row may be current.
    QCOMPARE(families->currentRow(), -1);
    const QFont sample = dialog.findChild<QPlainTextEdit*>()->font();
    // The sample text is shown in the application's font size.
    QCOMPARE(sample.pointSize(), QApplication::font().pointSize());
}

void TestWidgetUtils::fontDialogCancelAndAccept()
{
    // The unusual size of 31 shows below that the dialog takes over the family of the initial font
    // but not its size.
    QFont initial(OB::Test::sansFamily(), 31);
    // Starts as true, so that Cancel has to clear it for the check to pass.
    bool ok = true;
    ModalAnswerer cancel;
    cancel.answer(ModalAnswer::button(QStringLiteral("Cancel")));
    // Cancel gives a default font, not the initial one, so callers must look at ok before they use
    // the result.
    QCOMPARE(WidgetUtils::execFontDialog(nullptr, QStringLiteral("Font"), initial, false, ok), QFont());
    QVERIFY(!ok);

    ModalAnswerer accept;
    accept.answer(ModalAnswer::button(QStringLiteral("OK")));
    const QFont chosen = WidgetUtils::execFontDialog(nullptr, QStringLiteral("Font"), initial, false, ok);
    QVERIFY(ok);
    QCOMPARE(chosen.family(), OB::Test::sansFamily());
    // The size comes back as the application's, not the 31 that was passed in.
    QCOMPARE(chosen.pointSize(), QApplication::font().pointSize());
}

void TestWidgetUtils::fontDialogStyleOfFont_data()
{
    const QString family = OB::Test::sansFamily();
    QFont bold(family);
    bold.setBold(true);
    QFont italic(family);
    italic.setItalic(true);
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("style");
    // Its oblique face has the regular weight and counts as not italic.
    QTest::newRow("regular") << QFont(family) << "Book";
    QTest::newRow("bold") << bold << "Bold";
    // The family offers a slanted face called Oblique, so a font that merely asks for italic has
    // to select that one.
    QTest::newRow("italic is the oblique face") << italic << "Oblique";
    // Asks for a face by its style name, so the dialog has to find one that bold and italic alone
    // do not describe. The last argument is the point size.
    QTest::newRow("named face") << QFontDatabase::font(family, QStringLiteral("Condensed Oblique"), 10)
                                << "Condensed Oblique";
}

// The style shown is the face the font resolves to, and the sample uses that face.
void TestWidgetUtils::fontDialogStyleOfFont()
{
    QFETCH(QFont, font);
    QFETCH(QString, style);
    // The expected names belong to one particular font, so a machine without its faces fails here
    // with a clear message instead of at a later comparison.
    QVERIFY2(QFontDatabase::styles(font.family()).contains(style), "the test font's faces are missing");
    OB::FontDialog dialog(font, false, nullptr);
    auto* styles = dialog.findChildren<QListWidget*>().value(1);
    // Both the list and its selection must exist, as the text of the current item is read next.
    QVERIFY(styles && styles->currentItem());
    QCOMPARE(styles->currentItem()->text(), style);
    // QFontInfo reports the font that is really used, while the QFont would only repeat what was
    // asked for.
    QCOMPARE(QFontInfo(dialog.findChild<QPlainTextEdit*>()->font()).styleName(), style);

    ModalAnswerer accept;
    accept.answer(ModalAnswer::button(QStringLiteral("OK")));
    // Returns once the answerer has pressed OK. Accepting without any change must give back the
    // same face.
    dialog.exec();
    QCOMPARE(QFontInfo(dialog.selectedFont()).styleName(), style);
}

// The include that follows brings in the meta-object code, needed here because TestWidgetUtils and
// ShownWidget declare Q_OBJECT in a source file and not in a header.
OB_GUI_TEST_MAIN(TestWidgetUtils)
#include "tst_widgetutils.moc"
