/*
 * Checks that the appearance page shows the stored preferences, writes back what the user picks
 * and writes nothing merely by being opened. Tests that need a given state store it before they
 * build a ShownAppearancePage, because the controls are filled from the preferences at that point.
 * They then find a control by the label of its row, change it, and look at the settings key and
 * the number of Preferences::changed signals. Several expectations rest on a default value having
 * no key in the settings, so a missing key is a result in its own right.
 */
#include "gui/preferences/appearancepreferencespage.h"
#include "gui/operations/toolbarspreferences.h"

#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/preferences.h"

#include "guitest.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "pagetesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using OB::AppearancePreferencesPage;
using OB::CorePreferences;
using OB::Preferences;
using OB::Test::hasStoredKey;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;
using OB::Test::rowControl;
using OB::Test::storedValue;

namespace {

// The tests find rows by these texts, so a changed row label has to be changed here too.
const QString roundedButtons = QStringLiteral("Rounded buttons");
const QString buttonGradient = QStringLiteral("Button gradient");
const QString dateFormat = QStringLiteral("Date format");
const QString timeFormat = QStringLiteral("Time format");
const QString fileTypeColor = QStringLiteral("File type color (experimental)");
const QString helpButtons = QStringLiteral("Show help buttons (experimental)");

using ShownAppearancePage = OB::Test::InitializedPage<AppearancePreferencesPage>;

}

// A slot ending in _data fills the table for the slot of the same name, which Qt Test runs once
// per row. QFETCH reads the columns by name and type, so the two halves have to change together.
class AppearancePreferencesPageTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void rowsInOrder()
    {
        const ShownAppearancePage shown;
        const QStringList labels = OB::Test::rowLabels(*shown.page);
        // Positions count from zero, so 23 rows end at index 22. A row added or moved shifts the
        // indexes checked after it.
        QCOMPARE(labels.size(), 23);
        QCOMPARE(labels.at(3), roundedButtons);
        QCOMPARE(labels.at(12), dateFormat);
        QCOMPARE(labels.at(16), QStringLiteral("Bookmarks and drives ordering"));
        QCOMPARE(labels.at(17), fileTypeColor);
        QCOMPARE(labels.at(21), QStringLiteral("Show \"..\" in folder listing"));
        QCOMPARE(labels.at(22), helpButtons);
        QVERIFY(shown.combo(QStringLiteral("Thumbnail size"))->itemText(0).startsWith(QStringLiteral("2 ")));
        QCOMPARE(shown.combo(QStringLiteral("Vertical spacing of items"))->itemText(4), QStringLiteral("Very large"));
        QCOMPARE(shown.combo(roundedButtons)->itemText(10), QStringLiteral("50%"));
        QCOMPARE(shown.combo(buttonGradient)->itemText(1), QStringLiteral("1%"));
    }

    void initializingWritesNothing()
    {
        // Stored before the page exists, so the controls must take these values over without their
        // change handlers writing anything back.
        CorePreferences::useCustomDateFormat.setValue(true);
        Preferences::roundedButtons.setValue(0.1);
        Preferences::fileTypeHighlightOn.setValue(true);
        Preferences::applyFileTypeHighlight(QStringLiteral("jpg:orange"));
        Preferences::textSpacing.setValue(1);
        // Taken after the setup writes, as is the signal count, so that only what the page itself
        // does can make a difference.
        const QStringList keysBefore = OB::CoreObjects::settings()->allKeys();
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        ModalAnswerer answerer;
        const ShownAppearancePage shown;
        QCOMPARE(shown.combo(roundedButtons)->currentText(), QStringLiteral("10%"));
        QCOMPARE(shown.combo(dateFormat)->currentIndex(), 1);
        QCOMPARE(shown.combo(QStringLiteral("Vertical spacing of items"))->currentText(), QStringLiteral("Large"));
        QVERIFY(shown.checkBox(fileTypeColor)->isChecked());
        QCOMPARE(rowControl<QLineEdit>(*shown.page, fileTypeColor)->text(), QStringLiteral("jpg:orange"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(OB::CoreObjects::settings()->allKeys(), keysBefore);
        // Filling the help buttons box must not raise the question that a click on it raises.
        QVERIFY(answerer.seen().isEmpty());
    }

    void storedFactorSelectsRoundedEntry_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("index");
        // The index is the factor divided by the step of 0.05 and rounded: 0.2 gives 4, 0.12 gives
        // 2.4 and so 2, 0.13 gives 2.6 and so 3. 0.9 would be 18, past the end of the list, and
        // then nothing is selected, which is -1.
        QTest::newRow("rounded default") << roundedButtons << 0.2 << 4;
        QTest::newRow("rounded down") << roundedButtons << 0.12 << 2;
        QTest::newRow("rounded up") << roundedButtons << 0.13 << 3;
        QTest::newRow("rounded beyond") << roundedButtons << 0.9 << -1;
        // The gradient has steps of 0.01, so 0.035 lies halfway between 3 and 4 and goes up.
        QTest::newRow("gradient half up") << buttonGradient << 0.035 << 4;
        QTest::newRow("gradient none") << buttonGradient << 0.0 << 0;
    }

    void storedFactorSelectsRoundedEntry()
    {
        QFETCH(QString, label);
        QFETCH(double, stored);
        QFETCH(int, index);
        (label == roundedButtons ? Preferences::roundedButtons : Preferences::buttonGradient).setValue(stored);
        const ShownAppearancePage shown;
        QCOMPARE(shown.combo(label)->currentIndex(), index);
    }

    void chosenFactorIsStored_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("written");
        // An invalid QVariant means that no key may be left: entry 4 is 0.2, the default, and
        // choosing a default removes the key. QVariant(0.0) is valid, so in the next row the zero
        // must really be stored.
        QTest::newRow("rounded default") << roundedButtons << 4 << QVariant();
        QTest::newRow("rounded none") << roundedButtons << 0 << QVariant(0.0);
        // For the gradient zero is the default, so the same entry leaves no key here.
        QTest::newRow("gradient none") << buttonGradient << 0 << QVariant();
        QTest::newRow("gradient ten") << buttonGradient << 10 << QVariant(0.1);
    }

    void chosenFactorIsStored()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        QFETCH(QVariant, written);
        const QString key = label == roundedButtons ? QStringLiteral("Preferences/RoundedButtons")
                                                    : QStringLiteral("Preferences/ButtonGradient");
        // Away from the chosen entry first, so that the choice is a change.
        (label == roundedButtons ? Preferences::roundedButtons : Preferences::buttonGradient).setValue(0.05);
        // The stored 0.05 is entry 1 for rounded buttons and entry 5 for the gradient. No row
        // chooses either; setCurrentIndex() with the current index would emit nothing, and so
        // nothing would be written.
        const ShownAppearancePage shown;
        shown.combo(label)->setCurrentIndex(index);
        QCOMPARE(hasStoredKey(key), written.isValid());
        if (written.isValid())
            QCOMPARE(storedValue(key).toDouble(), written.toDouble());
    }

    void customDateFormat()
    {
        const QString key = QStringLiteral("Preferences/UseCustomDateFormat");
        CorePreferences::setCustomDateFormat(QStringLiteral("mmm d, yyyy"));
        const ShownAppearancePage shown;
        // isVisible() is false for a child of a window that is not shown, so the visibility checks
        // need this.
        shown.host.window()->show();
        QComboBox* kind = shown.combo(dateFormat, 0);
        QLineEdit* system = rowControl<QLineEdit>(*shown.page, dateFormat);
        QComboBox* custom = shown.combo(dateFormat, 1);
        QVERIFY(system->isVisible());
        QVERIFY(!custom->isVisible());
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);

        kind->setCurrentIndex(1);
        QVERIFY(!system->isVisible());
        QVERIFY(custom->isVisible());
        QCOMPARE(custom->currentText(), QStringLiteral("mmm d, yyyy"));
        QCOMPARE(storedValue(key).toBool(), true);
        // Swapping the line edit for the combo box must not count as a second change.
        QCOMPARE(changed.count(), 1);

        // Every keystroke is a format in use.
        QStringList formats;
        QObject::connect(Preferences::instance(), &Preferences::changed, custom,
                         [&formats] { formats.append(CorePreferences::customDateFormat()); });
        // Clearing is an edit too and can add an entry of its own, so the list is emptied
        // afterwards and holds just the four typed states.
        custom->lineEdit()->clear();
        formats.clear();
        QTest::keyClicks(custom->lineEdit(), QStringLiteral("dd.m"));
        QCOMPARE(formats, QStringList({QStringLiteral("d"), QStringLiteral("dd"), QStringLiteral("dd."),
                                       QStringLiteral("dd.m")}));

        kind->setCurrentIndex(0);
        QVERIFY(system->isVisible());
        QVERIFY(!custom->isVisible());
        // The system format is the default, so going back removes the key instead of storing
        // false.
        QVERIFY(!hasStoredKey(key));
    }

    void customTimeFormat()
    {
        // Set before the page is built, so the custom editor has to be visible from the start,
        // without a change of kind.
        CorePreferences::useCustomTimeFormat.setValue(true);
        CorePreferences::setCustomTimeFormat(QStringLiteral("hh:mm:ss"));
        const ShownAppearancePage shown;
        shown.host.window()->show();
        QVERIFY(!rowControl<QLineEdit>(*shown.page, timeFormat)->isVisible());
        QComboBox* custom = shown.combo(timeFormat, 1);
        QVERIFY(custom->isVisible());
        QCOMPARE(custom->currentText(), QStringLiteral("hh:mm:ss"));
        // Picking a listed format must store it just as typing does. Entry 0 is hh:mm, so the
        // preference moves away from hh:mm:ss.
        custom->setCurrentIndex(0);
        QCOMPARE(CorePreferences::customTimeFormat(), QStringLiteral("hh:mm"));
        shown.combo(timeFormat, 0)->setCurrentIndex(0);
        QVERIFY(!hasStoredKey(QStringLiteral("Preferences/UseCustomTimeFormat")));
    }

    void choicesAreStored_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("bookmarks after drives") << QStringLiteral("Bookmarks and drives ordering") << 1
                                                << QStringLiteral("Preferences/DrivesAfterBookmarks") << QVariant(true);
        // The list starts at 2, so entry 8 stands for 10.
        QTest::newRow("thumbnail size") << QStringLiteral("Thumbnail size") << 8
                                        << QStringLiteral("Preferences/ThumbnailImageLines") << QVariant(10);
        // The index is not the stored number here either: entry 0 stores -2, while a stored 1 is
        // shown as Large.
        QTest::newRow("spacing") << QStringLiteral("Vertical spacing of items") << 0
                                 << QStringLiteral("Preferences/TextMarginPercent") << QVariant(-2);
    }

    void choicesAreStored()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        const ShownAppearancePage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        shown.combo(label)->setCurrentIndex(index);
        // Compared as text so that one column serves bool and int rows, whatever type the settings
        // hand back.
        QCOMPARE(storedValue(key).toString(), written.toString());
        QCOMPARE(changed.count(), 1);
    }

    void storedValueWithoutEntrySelectsNothing_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("thumbnail size") << QStringLiteral("Thumbnail size");
        QTest::newRow("spacing") << QStringLiteral("Vertical spacing of items");
    }

    void storedValueWithoutEntrySelectsNothing()
    {
        QFETCH(QString, label);
        // Both are set whichever row runs; neither 14 nor 5 has an entry in its list.
        Preferences::thumbnailImageLines.setValue(14);
        Preferences::textSpacing.setValue(5);
        const ShownAppearancePage shown;
        QCOMPARE(shown.combo(label)->currentIndex(), -1);
        // The empty selection must not be written back, or opening the page would lose a value it
        // cannot show.
        QCOMPARE(Preferences::thumbnailImageLines.value(), 14);
        QCOMPARE(Preferences::textSpacing.value(), 5);
    }

    void checkBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("clickedState");
        // clickedState is what one click leaves, so false marks a box that starts checked. The
        // index counts the boxes within a row from zero, so 1 is the second box here.
        QTest::newRow("pdf thumbnails") << QStringLiteral("Thumbnails for") << 1
                                        << QStringLiteral("Preferences/ThumbnailsForPdfs") << false;
        QTest::newRow("thumbnail time") << QStringLiteral("Thumbnail information") << 2
                                        << QStringLiteral("Preferences/ThumbnailShowTime") << true;
        QTest::newRow("time labels") << QStringLiteral("Use time and date labels") << 0
                                     << QStringLiteral("Preferences/TodayYesterdayDate") << false;
        QTest::newRow("thermometer") << QStringLiteral("Time thermometer") << 0
                                     << QStringLiteral("Preferences/ShowThermometer") << false;
        QTest::newRow("alternating") << QStringLiteral("Alternating row background") << 0
                                     << QStringLiteral("Preferences/AlternatingBackground") << false;
        QTest::newRow("brackets") << QStringLiteral("Folder names in brackets") << 0
                                  << QStringLiteral("Preferences/DirsInBrackets") << true;
        QTest::newRow("dot dot") << QStringLiteral("Show \"..\" in folder listing") << 0
                                 << QStringLiteral("Preferences/ShowDotDot") << false;
    }

    void checkBoxes()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(bool, clickedState);
        const ShownAppearancePage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        shown.checkBox(label, index)->click();
        QCOMPARE(storedValue(key).toBool(), clickedState);
        QCOMPARE(changed.count(), 1);
    }

    // The box enables the edit and turns the colors on, but the definition outlives it: after
    // switching off, the edit and the preference still hold jpg:orange.
    void fileTypeColorSwitch()
    {
        Preferences::fileTypeHighlightOn.setValue(true);
        Preferences::applyFileTypeHighlight(QStringLiteral("jpg:orange"));
        const ShownAppearancePage shown;
        QCheckBox* box = shown.checkBox(fileTypeColor);
        auto* edit = rowControl<QLineEdit>(*shown.page, fileTypeColor);
        QVERIFY(edit->isEnabled());
        box->click();
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("jpg:orange"));
        QCOMPARE(Preferences::fileTypeHighlightDef.value(), QStringLiteral("jpg:orange"));
        // Off is the default, so the key written by the setup is gone again.
        QVERIFY(!hasStoredKey(QStringLiteral("Preferences/FileTypeHighlightingOn")));
        box->click();
        QVERIFY(edit->isEnabled());
        // Created after both clicks, so they are not counted. The typed text has 8 characters and
        // each one is stored at once, hence 8 signals.
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        QTest::keyClicks(edit, QStringLiteral(";png:red"));
        QCOMPARE(storedValue(QStringLiteral("Preferences/FileTypeHighlightingDef")).toString(),
                 QStringLiteral("jpg:orange;png:red"));
        QCOMPARE(changed.count(), 8);
    }

    void helpButtonsStoredEvenWhenRestartDeclined()
    {
        const ShownAppearancePage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        ModalAnswerer answerer;
        // Has to be prepared before the click, since a modal question can hold up click() until it
        // is answered.
        answerer.answer(ModalAnswer::button(QStringLiteral("No")));
        shown.checkBox(helpButtons)->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(storedValue(QStringLiteral("Preferences/DisplayHelpButtons")).toBool(), true);
        // Unlike the boxes in checkBoxes(), this one stores its value without a changed signal.
        QCOMPARE(changed.count(), 0);
    }

    void toolbarsButtonOpensTheEditor()
    {
        const ShownAppearancePage shown;
        // The aligned button draws a text of its own.
        auto* button = static_cast<OB::AlignedLinePushButton*>(rowControl<QPushButton>(*shown.page, QStringLiteral("Toolbars")));
        QCOMPARE(button->text(), QStringLiteral("Edit..."));
        button->click();
        // Over the preferences window, in a window of its own.
        QWidget* opened = nullptr;
        // Polls, as the editor may appear only after click() has returned. findChild() follows
        // QObject parents, so it also finds a child that is a window of its own.
        QTRY_VERIFY((opened = shown.host.window()->findChild<OB::ToolBarsPreferences*>()) != nullptr);
        QVERIFY(opened->isVisible());
        QVERIFY(opened->window() != shown.host.window());
    }

    void fontButtonsFollowFontChanges()
    {
        const ShownAppearancePage shown;
        // The cast matters for text() below: QAbstractButton::text() is not virtual, so a call
        // through a QPushButton pointer would read the base class text.
        auto* fixed =
            static_cast<OB::AlignedLinePushButton*>(rowControl<QPushButton>(*shown.page, QStringLiteral("Fixed-width font")));
        QFont font = Preferences::fixedWidthFont();
        // A size that differs from the current one, so a button that kept its old font fails the
        // check.
        font.setPointSize(font.pointSize() + 3);
        Preferences::setFixedWidthFont(font);
        QCOMPARE(fixed->font().pointSize(), font.pointSize());
        QCOMPARE(fixed->text(), font.family());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        const ShownAppearancePage shown;
        shown.host.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.host.window()));
        // Layout requests are posted events. Delivering them now settles the sizes before the
        // picture is taken and the widths are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(shown.host.window()->grab(), QStringLiteral("appearancepreferencespage"), look));
        // Each check box of a row shows its whole text.
        for (const QString& label : {QStringLiteral("Thumbnails for"), QStringLiteral("Thumbnail information")}) {
            // checkBox() gives null for an index past the last box of the row, which ends the
            // loop.
            for (int i = 0; QCheckBox* box = shown.checkBox(label, i); ++i)
                QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
        }
    }
};

OB_GUI_TEST_MAIN(AppearancePreferencesPageTest)
#include "tst_appearancepreferencespage.moc"
