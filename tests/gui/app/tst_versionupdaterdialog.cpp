/*
 * Drives the dialog that offers a newer version through its buttons, its period combo and its
 * message view. Each test builds its own dialog on the stack from a flag saying whether the user
 * asked, a version and a message, acts on it through its accessors or child widgets, then reads
 * the outcome from signal spies, the dialog's state and the stored preference. Where a test has a
 * companion ending in _data, the rows hold both the input and the expected outcome, so a new case
 * is usually one more row.
 */
#include "gui/app/versionupdaterdialog.h"

#include "core/tasks/coreobjects.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBrowser>

#include <memory>

using OB::VersionUpdaterDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestVersionUpdaterDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // The captions are sorted, so the comparison does not depend on the order in which
    // findChildren() meets the buttons. The expected lists in the rows must be in alphabetical
    // order for the same reason.
    static QStringList buttonTexts(const QDialog& dialog)
    {
        QStringList texts;
        for (const OB::PushButton* button : dialog.findChildren<OB::PushButton*>())
            texts.append(button->text());
        texts.sort();
        return texts;
    }

private slots:
    void buttonsByWhoAsked_data()
    {
        QTest::addColumn<bool>("userRequest");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("user") << true << QStringList{"Close", "Update"};
        QTest::newRow("background") << false << QStringList{"Close", "Ignore", "Update"};
    }

    void buttonsByWhoAsked()
    {
        QFETCH(bool, userRequest);
        QFETCH(QStringList, buttons);
        VersionUpdaterDialog dialog(userRequest, QStringLiteral("2.0"), QString(), true, nullptr);
        QCOMPARE(buttonTexts(dialog), buttons);
        // instance() is compared by address: a dialog built on the stack has to register itself as
        // the current one.
        QCOMPARE(VersionUpdaterDialog::instance(), &dialog);
        QVERIFY(dialog.updateButton()->isDefault());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Ombrix"));
    }

    void singleInstanceGoesWithTheDialog()
    {
        {
            // The inner scope destroys the dialog before instance() is read. Without it the dialog
            // would still be alive at the check.
            VersionUpdaterDialog dialog(true, QStringLiteral("2.0"), QString(), true, nullptr);
        }
        QVERIFY(VersionUpdaterDialog::instance() == nullptr);
    }

    void updateAndCloseEndIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("result");
        QTest::newRow("update") << "Update" << 1 << int(QDialog::Accepted);
        QTest::newRow("close") << "Close" << 0 << int(QDialog::Rejected);
    }

    void updateAndCloseEndIt()
    {
        QFETCH(QString, button);
        QFETCH(int, updates);
        QFETCH(int, result);
        // Built as a background request, because that form has all three buttons. The spy on
        // ignoring then shows that neither Update nor Close counts as Ignore.
        VersionUpdaterDialog dialog(false, QStringLiteral("2.0"), QString(), true, nullptr);
        QSignalSpy update(&dialog, &VersionUpdaterDialog::updateButtonClicked);
        QSignalSpy ignore(&dialog, &VersionUpdaterDialog::ignoreButtonClicked);
        dialog.show();
        // The button is found by its caption. Were no caption to match, nothing would be clicked
        // and the dialog would stay visible, which the last check catches.
        for (OB::PushButton* candidate : dialog.findChildren<OB::PushButton*>()) {
            if (candidate->text() == button)
                candidate->click();
        }
        QCOMPARE(update.size(), updates);
        QCOMPARE(ignore.size(), 0);
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
    }

    void ignoreIsConfirmed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("ignored");
        QTest::newRow("yes") << "Yes" << 1;
        QTest::newRow("no") << "No" << 0;
    }

    void ignoreIsConfirmed()
    {
        QFETCH(QString, answer);
        QFETCH(int, ignored);
        VersionUpdaterDialog dialog(false, QStringLiteral("2.0"), QString(), true, nullptr);
        QSignalSpy ignore(&dialog, &VersionUpdaterDialog::ignoreButtonClicked);
        dialog.show();
        // The answer is set up before the click that brings up the question, and the wait comes
        // before the checks, so they see the outcome and not a question still open.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        dialog.ignoreButton()->click();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Update Ombrix"));
        QVERIFY(answerer.seen().value(0).text.startsWith(
            QStringLiteral("Version 2.0 will be ignored in automatic update checks at application startup.")));
        QVERIFY(answerer.seen().value(0).text.endsWith(QStringLiteral("\n\nDo you want to continue?")));
        QCOMPARE(ignore.size(), ignored);
        // "Yes" sends the signal once and closes the dialog; "No" sends nothing and leaves it
        // open, so visibility follows from the expected count.
        QCOMPARE(dialog.isVisible(), ignored == 0);
    }

    void periodIsStoredAtOnce_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("current");
        QTest::newRow("weekly") << 7 << "Weekly";
        QTest::newRow("manually") << -1 << "Manually";
        // No entry for it: none is current and the value stays as it was.
        QTest::newRow("3 days") << 3 << "";
    }

    void periodIsStoredAtOnce()
    {
        QFETCH(int, stored);
        QFETCH(QString, current);
        // Has to be stored before the dialog is built, as the entry shown comes from it: 7 selects
        // "Weekly" and -1 "Manually".
        OB::Preferences::updatesCheckPeriodicity.setValue(stored);
        VersionUpdaterDialog dialog(true, QStringLiteral("2.0"), QString(), true, nullptr);
        OB::LineComboBox* combo = dialog.periodicityCombo();
        QCOMPARE(combo->currentText(), current);
        // Filling the combo and choosing its entry must not write the preference; a write may come
        // only from a change of the entry.
        QCOMPARE(OB::Preferences::updatesCheckPeriodicity.value(), stored);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Monthly")));
        QCOMPARE(OB::Preferences::updatesCheckPeriodicity.value(), 30);
        // Rejecting the dialog does not take the choice back: 30 was stored when the entry changed
        // and has to outlast the dialog.
        dialog.reject();
        QCOMPARE(OB::Preferences::updatesCheckPeriodicity.value(), 30);
    }

    void messageIsShownFormatted()
    {
        VersionUpdaterDialog dialog(true, QStringLiteral("<i>2.0</i>"), QStringLiteral("<b>Faster</b> listing"), true,
                                    nullptr);
        auto* browser = dialog.findChild<QTextBrowser*>();
        QVERIFY(browser);
        // The plain text has lost its tags, which shows that the message was read as markup; the
        // font weight in the HTML shows that the bold survived.
        QCOMPARE(browser->toPlainText(), QStringLiteral("Faster listing"));
        QVERIFY(browser->toHtml().contains(QStringLiteral("font-weight")));
        // The version is shown as it came, never as markup.
        bool seen = false;
        // The flag is needed because a loop that finds no matching label would otherwise pass
        // without checking anything.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Ombrix <i>2.0</i> is available."))) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                seen = true;
            }
        }
        QVERIFY(seen);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        VersionUpdaterDialog dialog(false, QStringLiteral("1.2.3"),
                                    QStringLiteral("<h3>What is new</h3><ul><li>Faster listing</li><li>A PDF viewer</li></ul>"),
                                    true, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers the pending layout requests now, so that the picture shows the final positions
        // and not those from before the last layout pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("versionupdaterdialog"), look));
        // An empty list means that no widget was reported, so the expected value is an empty list
        // and not a count.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestVersionUpdaterDialog)

#include "tst_versionupdaterdialog.moc"
