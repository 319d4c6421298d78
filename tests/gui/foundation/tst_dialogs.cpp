/*
 * Exercises message boxes, the progress dialog and some ready-made dialogs by showing them and by
 * inspecting the widgets inside. A modal dialog blocks the test until it closes, so its answer is
 * queued first, and afterwards the answerer tells whether the answer was used and what the dialog
 * contained. Checks on height deliver the pending layout events before they measure. Several tests
 * use names that look like markup, which have to appear as typed.
 */
#include "core/paths/path.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/basedialog.h"
#include "gui/foundation/commondialogs.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/messagedialogs.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using OB::MessageBox;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Compares the whole text, so a label with an ampersand for a shortcut would not match. Returns
// null when there is no such button, which one test uses to prove that a button is gone.
OB::PushButton* buttonWithText(const QWidget& dialog, const QString& text)
{
    for (auto* button : dialog.findChildren<OB::PushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Layout changes travel as posted events, so a height read right after new content was set could
// still be the old one. The queue is delivered first, then a layout request still waiting for this
// widget, and at last whatever else is pending.
void settle(QWidget& widget)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(&widget, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

}

class TestDialogs : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void fixedHeightFollowsContent();
    void emptyTextHidesTheText();
    void messageBoxesShareOneWidth();
    void yesNoButtons_data();
    void yesNoButtons();
    void buttonsSetAgainReplaceTheOldOnes();
    void progress_data();
    void progress();
    void escapeAbortsOnce();
    void invalidPathShowsThePath();
    void passwordDialogMasks();
};

void TestDialogs::fixedHeightFollowsContent()
{
    MessageBox box(MessageBox::Information, nullptr);
    box.setText(QStringLiteral("Some text."));
    box.setOkButton();
    box.show();
    settle(box);
    const int before = box.height();
    // Minimum and maximum both equal to the height mean that the user cannot change it.
    QCOMPARE(box.minimumHeight(), before);
    QCOMPARE(box.maximumHeight(), before);

    // The details arrive while the box is visible with its height fixed, so the box has to lift
    // the old limit, grow and fix the height again.
    box.setDetails({{QStringLiteral("Path"), QStringLiteral("/tmp/a")},
                    {QStringLiteral("Size"), QStringLiteral("12 KB")}});
    settle(box);
    QVERIFY2(box.height() > before, qPrintable(QStringLiteral("%1 <= %2").arg(box.height()).arg(before)));
    QCOMPARE(box.maximumHeight(), box.height());

    // Letting go of the height brings back Qt's default limits, not those of an earlier content.
    box.setHeightFixed(false);
    QCOMPARE(box.minimumHeight(), 0);
    QCOMPARE(box.maximumHeight(), QWIDGETSIZE_MAX);
}

void TestDialogs::emptyTextHidesTheText()
{
    MessageBox box(MessageBox::Warning, nullptr);
    box.setText(QStringLiteral("first"));
    box.setText(QStringLiteral("second"));
    // Setting a text again must not leave a second label beside the first.
    QCOMPARE(box.findChildren<OB::MultilineLabel*>().size(), 1);
    QCOMPARE(box.findChild<OB::MultilineLabel*>()->text(), QStringLiteral("second"));

    box.setText(QString());
    // findChildren() also finds hidden widgets and those waiting for deleteLater(), so the label
    // has to be gone from the box as soon as setText() returns.
    QCOMPARE(box.findChildren<OB::MultilineLabel*>().size(), 0);

    // Texts carry names: a file named like markup is shown as named.
    box.setText(QStringLiteral("Cannot open \"<b>a.txt</b>\"."));
    QCOMPARE(box.findChild<OB::MultilineLabel*>()->textFormat(), Qt::PlainText);
}

void TestDialogs::messageBoxesShareOneWidth()
{
    {
        // The inner scope destroys this box before the settings are read.
        OB::WarningMessageBox box(nullptr);
        box.show();
        box.resize(555, box.height());
    }
    // The size is stored under the name of the base class although the box was a warning box, and
    // that is how the different kinds come to share one width.
    QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("OB::MessageBox/Size")).toSize().width(), 555);
    MessageBox other(MessageBox::Question, nullptr);
    // The stored width applies from construction on; this box is never shown.
    QCOMPARE(other.width(), 555);
}

// An empty answer stands for rejecting the dialog, as Escape does.
void TestDialogs::yesNoButtons_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    // Rejecting means No even when Yes is the default button.
    QTest::newRow("yes default, escape") << true << "" << int(QDialog::Rejected);
    QTest::newRow("no default, escape") << false << "" << int(QDialog::Rejected);
    QTest::newRow("yes clicked") << false << "Yes" << int(QDialog::Accepted);
    QTest::newRow("no clicked") << true << "No" << int(QDialog::Rejected);
}

void TestDialogs::yesNoButtons()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(QString, answer);
    QFETCH(int, result);

    MessageBox box(MessageBox::Question, nullptr);
    box.setText(QStringLiteral("Continue?"));
    box.setYesNoButtons(yesIsDefault);
    OB::PushButton* yes = buttonWithText(box, QStringLiteral("Yes"));
    OB::PushButton* no = buttonWithText(box, QStringLiteral("No"));
    QVERIFY(yes && no);
    QCOMPARE(yes->isDefault(), yesIsDefault);
    QCOMPARE(no->isDefault(), !yesIsDefault);
    // Both buttons get the same width despite their different texts.
    QCOMPARE(yes->width(), no->width());

    ModalAnswerer answerer;
    // Queued before exec(), which does not return until the box is closed.
    answerer.answer(answer.isEmpty() ? ModalAnswer::reject() : ModalAnswer::button(answer));
    QCOMPARE(box.exec(), result);
    // The result alone is not enough: a box that was closed in another way would also return
    // Rejected.
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
}

// A warning box comes with its OK button; buttons set later take its place
// instead of showing beside it.
void TestDialogs::buttonsSetAgainReplaceTheOldOnes()
{
    OB::WarningMessageBox box(nullptr);
    box.setText(QStringLiteral("Continue?"));
    box.setYesNoButtons(true);
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
    QCOMPARE(answerer.seen().value(0).buttons, (QStringList{"Yes", "No"}));
    // Finding none among the children means the OK button was removed, not just hidden.
    QCOMPARE(buttonWithText(box, QStringLiteral("OK")), nullptr);
}

// The percentage is cut off, not rounded: 2 of 3 is 66.67 and shows as 66.
void TestDialogs::progress_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("shown");
    QTest::newRow("one third") << qint64(1) << qint64(3) << 33;
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << 66;
    QTest::newRow("all") << qint64(3) << qint64(3) << 100;
    // The first factor is cast so that the product is computed in 64 bits; 6000000000 does not fit
    // into an int. 300 / 6000000000 leaves 0.
    QTest::newRow("beyond 32 bits") << qint64(3) << qint64(6) * 1000000000 << 0;
    QTest::newRow("large") << qint64(5) * 1000000000 << qint64(10) * 1000000000 << 50;
    // A total of 0 shows 0 percent and must not lead to a division by zero.
    QTest::newRow("total 0") << qint64(1) << qint64(0) << 0;
}

void TestDialogs::progress()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, shown);
    OB::ProgressDialog dialog(nullptr);
    dialog.setProgress(QStringLiteral("Copying"), done, total);
    QCOMPARE(dialog.value(), shown);
    QCOMPARE(dialog.text(), QStringLiteral("Copying"));
}

void TestDialogs::escapeAbortsOnce()
{
    OB::ProgressDialog dialog(nullptr);
    QSignalSpy aborted(&dialog, &OB::ProgressDialog::abortClicked);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    // Escape both reports the abort and closes the dialog, each exactly once, even though closing
    // and aborting are separate signals.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(rejected.size(), 1);
    QVERIFY(!dialog.isVisible());

    // The Abort button leaves closing to the listener.
    dialog.show();
    // This click brings the count to 2, and the dialog stays open until whoever listens to the
    // signal closes it.
    buttonWithText(dialog, QStringLiteral("Abort"))->click();
    QCOMPARE(aborted.size(), 2);
    QVERIFY(dialog.isVisible());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestDialogs::invalidPathShowsThePath()
{
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
    // Opens its own box and hands nothing back, so its content can be checked only through what
    // the answerer recorded.
    OB::MessageDialogs::invalidPath(QStringLiteral("/no/such <b>path</b>"), nullptr);
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen()[0].text.contains(QStringLiteral("Invalid path.")));
    // The search is case-sensitive, and both the message and the path spell the word in lower
    // case, so this match comes from the caption of the detail.
    QVERIFY(answerer.seen()[0].text.contains(QStringLiteral("Path")));

    // The value shown whole as plain text, however narrow the box.
    OB::WarningMessageBox box(nullptr);
    box.setDetail(QStringLiteral("Path"), QStringLiteral("/no/such <b>path</b>"));
    auto* value = box.findChild<OB::ElidedLabel*>();
    QVERIFY(value);
    QCOMPARE(value->text(), QStringLiteral("/no/such <b>path</b>"));
    QCOMPARE(value->textFormat(), Qt::PlainText);
}

void TestDialogs::passwordDialogMasks()
{
    // Created without a parent, so the test owns the dialog and has to delete it.
    std::unique_ptr<QInputDialog> dialog(
        OB::CommonDialogs::createArchivePasswordDialog(OB::Path(QStringLiteral("/tmp/<i>a.7z")), nullptr));
    QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
    // The label names the file without its folder.
    QCOMPARE(dialog->labelText(), QStringLiteral("Password for \"<i>a.7z\":"));
    // As rich text the <i> in the file name would vanish from the label and slant the rest.
    QCOMPARE(dialog->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    // The function only builds the dialog; showing it is up to the caller.
    QVERIFY(!dialog->isVisible());

    // Asked again after a wrong password, it says so first.
    std::unique_ptr<QInputDialog> again(
        OB::CommonDialogs::createArchivePasswordDialog(OB::Path(QStringLiteral("/tmp/<i>a.7z")), nullptr, true));
    QCOMPARE(again->textEchoMode(), QLineEdit::Password);
    QCOMPARE(again->labelText(), QStringLiteral("Wrong password\n\nPassword for \"<i>a.7z\":"));
    QCOMPARE(again->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    again->show();
    // Waits until the window is really on screen, so that the picture is taken of a finished
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    QVERIFY(OB::Test::keepGrab(again->grab(), QStringLiteral("password-again"), OB::Test::plainLook));
}

OB_GUI_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
