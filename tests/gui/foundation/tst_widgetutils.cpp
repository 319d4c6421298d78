#include "core/services/coreobjects.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/fontdialog.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/widgetutils.h"

#include "guitest.h"
#include "guitestmain.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

using OB::Preferences;
using OB::WidgetUtils;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestWidgetUtils : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void yesNoQuestion_data();
    void yesNoQuestion();
    void questionWithOwnButtons();
    void widgetHandlesZoom_data();
    void widgetHandlesZoom();
    void helpActionFollowsPreference();
    void showWidgetInDialogPersistsUnderClassName();
    void escapeCloser();
    void fontDialogFixedPitch();
    void fontDialogCancelAndAccept();
};

void TestWidgetUtils::yesNoQuestion_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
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
    answerer.answer(answer.isEmpty() ? ModalAnswer::reject() : ModalAnswer::button(answer));
    QCOMPARE(WidgetUtils::yesNoQuestion(nullptr, QStringLiteral("Go on?"), yesIsDefault), result);
    QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n')));
    QCOMPARE(answerer.seen()[0].title, QCoreApplication::applicationName());
}

void TestWidgetUtils::questionWithOwnButtons()
{
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(QStringLiteral("Second")));
    const int clicked = WidgetUtils::question(nullptr, QStringLiteral("Which?"), [](QMessageBox* box) {
        box->addButton(QStringLiteral("First"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Second"), QMessageBox::AcceptRole);
    });
    QCOMPARE(clicked, 1);
}

void TestWidgetUtils::widgetHandlesZoom_data()
{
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
    if (grandparent.isValid())
        WidgetUtils::setWidgetHandlesZoom(&top, grandparent.toBool());
    if (parent.isValid())
        WidgetUtils::setWidgetHandlesZoom(middle, parent.toBool());
    QCOMPARE(WidgetUtils::widgetHandlesZoom(child), handles);
}

void TestWidgetUtils::helpActionFollowsPreference()
{
    QWidget widget;
    Preferences::showHelpButtons.setValue(false);
    QVERIFY(!WidgetUtils::createHelpAction(&widget));
    QVERIFY(!WidgetUtils::createHelpActionButton(&widget));

    Preferences::showHelpButtons.setValue(true);
    OB::Action* action = WidgetUtils::createHelpAction(&widget);
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Help"));
    QCOMPARE(action->iconName(), QStringLiteral("help.svg"));
    QVERIFY(WidgetUtils::createHelpActionButton(&widget));
}

// A widget of its own class, so that its window remembers a size of its own.
class ShownWidget : public QWidget
{
    Q_OBJECT
};

void TestWidgetUtils::showWidgetInDialogPersistsUnderClassName()
{
    QPointer<OB::Dialog> dialog = WidgetUtils::showWidgetInDialog(new ShownWidget, QStringLiteral("Shown"),
                                                                  QString(), false, nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Shown"));
    QVERIFY(!dialog->findChild<OB::ActionButton*>());
    dialog->resize(444, 333);
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("ShownWidget/Size")).toSize(), QSize(444, 333));
}

void TestWidgetUtils::escapeCloser()
{
    QWidget window;
    OB::EscapeKeyWindowCloser::install(&window);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(!window.isVisible());
}

void TestWidgetUtils::fontDialogFixedPitch()
{
    OB::FontDialog dialog(QFont(OB::Test::sansFamily()), true, nullptr);
    auto* families = dialog.findChildren<QListWidget*>().value(0);
    QVERIFY(families);
    QStringList listed;
    for (int row = 0; row < families->count(); ++row)
        listed << families->item(row)->text();
    QVERIFY(listed.contains(OB::Test::fixedPitchFamily()));
    QVERIFY(!listed.contains(OB::Test::sansFamily()));
    QCOMPARE(families->currentRow(), -1);
    const QFont sample = dialog.findChild<QPlainTextEdit*>()->font();
    QCOMPARE(sample.pointSize(), QApplication::font().pointSize());
}

void TestWidgetUtils::fontDialogCancelAndAccept()
{
    QFont initial(OB::Test::sansFamily(), 31);
    bool ok = true;
    ModalAnswerer cancel;
    cancel.answer(ModalAnswer::button(QStringLiteral("Cancel")));
    QCOMPARE(WidgetUtils::execFontDialog(nullptr, QStringLiteral("Font"), initial, false, ok), QFont());
    QVERIFY(!ok);

    ModalAnswerer accept;
    accept.answer(ModalAnswer::button(QStringLiteral("OK")));
    const QFont chosen = WidgetUtils::execFontDialog(nullptr, QStringLiteral("Font"), initial, false, ok);
    QVERIFY(ok);
    QCOMPARE(chosen.family(), OB::Test::sansFamily());
    QCOMPARE(chosen.pointSize(), QApplication::font().pointSize());
}

OB_GUI_TEST_MAIN(TestWidgetUtils)
#include "tst_widgetutils.moc"
