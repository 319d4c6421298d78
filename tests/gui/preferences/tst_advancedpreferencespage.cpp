/*
 * Checks the advanced preferences page from both sides: which entry a control shows for a stored
 * value, and what a choice writes and announces. Most tests first put values into the preferences
 * or the settings store, then build a ShownAdvancedPage, whose constructor initializes the page
 * with signals blocked, then operate a control and compare the store and the signal counts. Values
 * must therefore be in place before the page is built, and spies that count a choice are set up
 * just before it. Questions the page asks are answered by a ModalAnswerer.
 */
#include "gui/preferences/advancedpreferencespage.h"

#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/preferences.h"

#include "guitest.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "pagetesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

using OB::AdvancedPreferencesPage;
using OB::CorePreferences;
using OB::Preferences;
using OB::Test::hasStoredKey;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;
using OB::Test::rowControl;
using OB::Test::storedValue;

namespace {

// These labels serve both as expected text and as lookup keys for combo() and checkBox(). The
// lookup is exact, so a reworded row yields a null control.
const QString refreshPeriod = QStringLiteral("Item list refresh period");
const QString developerMode = QStringLiteral("Developer mode");
const QString highDpi = QStringLiteral("High DPI scale factor rounding (experimental)");
const QString nativeMenu = QStringLiteral("Use native menu");
const QString restartQuestion =
    QStringLiteral("Application must be restarted to apply the new settings. Restart now?");

using ShownAdvancedPage = OB::Test::InitializedPage<AdvancedPreferencesPage>;

}

class AdvancedPreferencesPageTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void rowsInOrder()
    {
        const ShownAdvancedPage shown;
        // The whole list is compared at once, so a missing, extra or moved row fails here.
        QCOMPARE(OB::Test::rowLabels(*shown.page),
                 QStringList({refreshPeriod, QStringLiteral("Quick filter mode"), QStringLiteral("Selection mode"),
                              QStringLiteral("Size units"), QStringLiteral("Thumbnail cache limit"),
                              QStringLiteral("Thumbnail removed from cache after"),
                              QStringLiteral("Recently used items history limit"),
                              QStringLiteral("Proxy server configuration"), QStringLiteral("Go back / forward mode"),
                              highDpi, developerMode, nativeMenu, QStringLiteral("Automatically merge folders"),
                              QStringLiteral("Use swipe gestures (experimental)"),
                              QStringLiteral("Hide unavailable drives"), QStringLiteral("Natural numeric sorting")}));
        // Each entry names its own number.
        QVERIFY(shown.combo(QStringLiteral("Thumbnail cache limit"))->itemText(0).startsWith(QStringLiteral("100 ")));
        QVERIFY(shown.combo(QStringLiteral("Recently used items history limit"))
                    ->itemText(6)
                    .startsWith(QStringLiteral("10000 ")));
        // The last entry stands for the stored value -1, as the "lifetime never" row of
        // numberEntries_data() uses it.
        QCOMPARE(shown.combo(QStringLiteral("Thumbnail removed from cache after"))->itemText(6),
                 QStringLiteral("never"));
        QCOMPARE(shown.combo(refreshPeriod)->itemText(5), QStringLiteral("Off"));
        QCOMPARE(shown.combo(QStringLiteral("Quick filter mode"))->itemText(1), QStringLiteral("Contains"));
    }

    void initializingWritesNothing()
    {
        // The periods run 500, 1000, 2000, 5000, 10000 and Off, so 5000 has to show as index 3.
        Preferences::refreshPeriod.setValue(5000);
        CorePreferences::sizeMultiplierFormat.setValue(OB::SizeFormat(2));
        Preferences::thumbnailLifetimeMinutes.setValue(-1);
        Preferences::persistentSelection.setValue(false);
        CorePreferences::naturalNumericSorting.setValue(true);
        // The snapshot is taken after the values above are set, so any difference later comes from
        // building the page.
        const QStringList keysBefore = OB::CoreObjects::settings()->allKeys();
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        QSignalSpy refreshChanged(Preferences::instance(), &Preferences::refreshPeriodChanged);
        // It is in place before the page is built, so that a question raised during initialization
        // would be recorded and not block the test.
        ModalAnswerer answerer;
        const ShownAdvancedPage shown;
        QCOMPARE(shown.combo(refreshPeriod)->currentIndex(), 3);
        QCOMPARE(shown.combo(QStringLiteral("Size units"))->currentIndex(), 2);
        QCOMPARE(shown.combo(QStringLiteral("Thumbnail removed from cache after"))->currentIndex(), 6);
        QCOMPARE(shown.combo(QStringLiteral("Selection mode"))->currentIndex(), 1);
        QVERIFY(shown.checkBox(QStringLiteral("Natural numeric sorting"))->isChecked());
        QVERIFY(!shown.checkBox(developerMode)->isChecked());
        QVERIFY(shown.checkBox(nativeMenu)->isChecked());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(refreshChanged.count(), 0);
        // Comparing all keys also catches a write to a setting this test does not look at.
        QCOMPARE(OB::CoreObjects::settings()->allKeys(), keysBefore);
        QVERIFY(answerer.seen().isEmpty());
    }

    void refreshPeriodShown_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("half a second") << 500 << 0;
        QTest::newRow("default") << 1000 << 1;
        QTest::newRow("ten seconds") << 10000 << 4;
        // A period without an entry of its own is shown as Off, the same as 0 and -1. The number
        // rows in numberEntries_data() differ: there an unknown value selects nothing.
        QTest::newRow("no entry") << 3000 << 5;
        QTest::newRow("zero") << 0 << 5;
        QTest::newRow("off") << -1 << 5;
    }

    void refreshPeriodShown()
    {
        QFETCH(int, stored);
        QFETCH(int, index);
        Preferences::refreshPeriod.setValue(stored);
        const ShownAdvancedPage shown;
        QCOMPARE(shown.combo(refreshPeriod)->currentIndex(), index);
    }

    void refreshPeriodChosen_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("two seconds") << 2 << 2000;
        // The index stays at 1, so setCurrentIndex() signals nothing here; choosing the entry
        // already shown still has to store 1000 and announce it once.
        QTest::newRow("the entry shown") << 1 << 1000;
        QTest::newRow("off") << 5 << -1;
    }

    void refreshPeriodChosen()
    {
        QFETCH(int, index);
        QFETCH(int, milliseconds);
        const ShownAdvancedPage shown;
        QSignalSpy refreshChanged(Preferences::instance(), &Preferences::refreshPeriodChanged);
        QComboBox* combo = shown.combo(refreshPeriod);
        combo->setCurrentIndex(index);
        // Qt sends activated() only for a user's action, never for setCurrentIndex(), so the test
        // sends it itself.
        emit combo->activated(index);
        QCOMPARE(Preferences::refreshPeriod.value(), milliseconds);
        // Exactly one announcement also for a changed index: the index change and the activation
        // must not both count.
        QCOMPARE(refreshChanged.count(), 1);
        QCOMPARE(refreshChanged.first().first().toInt(), milliseconds);
    }

    // Entries that carry their number: stored values outside them select
    // nothing, and a choice stores the entry's number.
    void numberEntries_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("chosenIndex");
        // An invalid value means the key must be absent from the store after the choice.
        QTest::addColumn<QVariant>("written");
        const QString cache = QStringLiteral("Thumbnail cache limit");
        const QString lifetime = QStringLiteral("Thumbnail removed from cache after");
        const QString history = QStringLiteral("Recently used items history limit");
        const QString cacheKey = QStringLiteral("Preferences/ThumbnailCacheLimit");
        const QString lifetimeKey = QStringLiteral("Preferences/ThumbnailLifetimeMinutes");
        const QString historyKey = QStringLiteral("Preferences/HistoryItemMaxCount");
        QTest::newRow("cache limit") << cache << cacheKey << 200 << 1 << 3 << QVariant(1000);
        // 300 matches no entry, so the combo shows index -1; picking index 0 then stores 100.
        QTest::newRow("cache limit not an entry") << cache << cacheKey << 300 << -1 << 0 << QVariant(100);
        // Picking index 2 leaves no key behind: a choice equal to the default is removed from the
        // store instead of written. The lifetime row with index 1 and the history row with index 3
        // do the same.
        QTest::newRow("cache limit default") << cache << cacheKey << 100 << 0 << 2 << QVariant();
        // Index 6 is "never" and is stored as -1, not as a number of minutes.
        QTest::newRow("lifetime never") << lifetime << lifetimeKey << 30 << 0 << 6 << QVariant(-1);
        QTest::newRow("lifetime default") << lifetime << lifetimeKey << 480 << 4 << 1 << QVariant();
        QTest::newRow("lifetime not an entry") << lifetime << lifetimeKey << 45 << -1 << 5 << QVariant(1440);
        QTest::newRow("history") << history << historyKey << 5000 << 5 << 0 << QVariant(100);
        QTest::newRow("history not an entry") << history << historyKey << 7 << -1 << 3 << QVariant();
    }

    void numberEntries()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, shownIndex);
        QFETCH(int, chosenIndex);
        QFETCH(QVariant, written);
        // The value goes into the store past the preference objects, so both sets have to be
        // loaded again before the page is built. Loading both spares the rows from saying which
        // class holds their key.
        OB::CoreObjects::settings()->setValue(key, stored);
        CorePreferences::load();
        Preferences::load();
        const ShownAdvancedPage shown;
        QComboBox* combo = shown.combo(label);
        QCOMPARE(combo->currentIndex(), shownIndex);
        // Nothing is written until the user picks an entry.
        QCOMPARE(storedValue(key).toInt(), stored);
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        // For these rows a changed index is enough, without activated(). The chosen index
        // therefore has to differ from the shown one in every row, or nothing would be signalled.
        combo->setCurrentIndex(chosenIndex);
        QCOMPARE(changed.count(), 1);
        // This runs for every row and tells a removed key from a written one; the number is
        // compared only where one is expected.
        QCOMPARE(hasStoredKey(key), written.isValid());
        if (written.isValid())
            QCOMPARE(storedValue(key).toInt(), written.toInt());
    }

    void storedIndexBeyondEntriesSelectsNothing_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::newRow("size units") << QStringLiteral("Size units") << QStringLiteral("Preferences/UseSizeFormat");
        QTest::newRow("go back") << QStringLiteral("Go back / forward mode")
                                 << QStringLiteral("Preferences/GoBackOrForwardMode");
        QTest::newRow("high DPI") << highDpi << QStringLiteral("HighDpiScaleFactorRounding");
    }

    void storedIndexBeyondEntriesSelectsNothing()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        // The rounding is the one setting here whose key lies outside "Preferences/"; it is set
        // through its own function instead of the store.
        if (key.startsWith(QStringLiteral("Preferences/")))
            OB::CoreObjects::settings()->setValue(key, 7);
        else
            Preferences::setHighDpiScaleFactorRounding(7);
        Preferences::load();
        CorePreferences::load();
        const ShownAdvancedPage shown;
        // 7 lies past the last entry of each of these combos. Showing -1 keeps the page from
        // presenting some other entry as the stored one.
        QCOMPARE(shown.combo(label)->currentIndex(), -1);
    }

    // The rows whose value the users read at the moment of use announce nothing.
    void choicesAndTheirAnnouncement_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        // A count of 0 concerns the signal only; the value is still written in those rows.
        QTest::addColumn<int>("changedCount");
        QTest::newRow("quick filter") << QStringLiteral("Quick filter mode") << QStringLiteral("Preferences/QuickFilterMode")
                                      << QVariant(0) << 1;
        QTest::newRow("selection") << QStringLiteral("Selection mode") << QStringLiteral("Preferences/PersistentSelection")
                                   << QVariant(false) << 0;
        QTest::newRow("size units") << QStringLiteral("Size units") << QStringLiteral("Preferences/UseSizeFormat")
                                    << QVariant(1) << 1;
        QTest::newRow("proxy") << QStringLiteral("Proxy server configuration")
                               << QStringLiteral("Preferences/UseSystemProxyConfiguration") << QVariant(0) << 0;
        QTest::newRow("go back") << QStringLiteral("Go back / forward mode")
                                 << QStringLiteral("Preferences/GoBackOrForwardMode") << QVariant(0) << 1;
    }

    void choicesAndTheirAnnouncement()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(int, changedCount);
        const ShownAdvancedPage shown;
        QComboBox* combo = shown.combo(label);
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        // Every one of these starts on its default; the other entry is a change.
        combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
        // Comparing as text makes a stored bool or number equal to the same value read back as a
        // string. A key that was never written gives an empty text and fails, even where 0 or
        // false is expected.
        QCOMPARE(storedValue(key).toString(), written.toString());
        QCOMPARE(changed.count(), changedCount);
    }

    void checkBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("changedCount");
        QTest::newRow("merge") << QStringLiteral("Automatically merge folders") << QStringLiteral("Preferences/AutoMergeDirs") << 1;
        QTest::newRow("swipe") << QStringLiteral("Use swipe gestures (experimental)")
                               << QStringLiteral("Preferences/UseSwipeGestures") << 0;
        QTest::newRow("drives") << QStringLiteral("Hide unavailable drives")
                                << QStringLiteral("Preferences/HideUnavailableDrives") << 1;
        QTest::newRow("sorting") << QStringLiteral("Natural numeric sorting")
                                 << QStringLiteral("Preferences/NaturalNumericSorting") << 1;
    }

    void checkBoxes()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(int, changedCount);
        const ShownAdvancedPage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        // These boxes start unchecked on their default, so the first click stores true.
        shown.checkBox(label)->click();
        QCOMPARE(storedValue(key).toBool(), true);
        QCOMPARE(changed.count(), changedCount);
        shown.checkBox(label)->click();
        // The second click returns to the default, which removes the key instead of storing false.
        QVERIFY(!hasStoredKey(key));
        // Switching off is announced just like switching on: 2 signals for "merge", still 0 for
        // "swipe".
        QCOMPARE(changed.count(), 2 * changedCount);
    }

    void developerModeAsksBeforeSwitchingOn_data()
    {
        // An empty button text closes the warning with Escape.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << QStringLiteral("Yes") << true;
        QTest::newRow("no") << QStringLiteral("No") << false;
        QTest::newRow("closed") << QString() << false;
    }

    void developerModeAsksBeforeSwitchingOn()
    {
        QFETCH(QString, button);
        QFETCH(bool, on);
        const QString key = QStringLiteral("Preferences/DeveloperMode");
        const ShownAdvancedPage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        ModalAnswerer answerer;
        // The answer is queued before the click, because the question may already be open before
        // click() returns.
        answerer.answer(button.isEmpty() ? ModalAnswer::reject() : ModalAnswer::button(button));
        QCheckBox* box = shown.checkBox(developerMode);
        box->click();
        // On a timeout or an unexpected dialog the answerer's own failure notes become the test's
        // message.
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().first().title, developerMode);
        QVERIFY(answerer.seen().first().text.startsWith(QStringLiteral("Warning: Developer mode")));
        // A click checks the box before the answer is known, so after "No" or Escape the page has
        // to uncheck it again.
        QCOMPARE(box->isChecked(), on);
        QCOMPARE(Preferences::developerMode.value(), on);
        // A refusal must leave no trace: no key, no changed value and no signal, not even one for
        // unchecking the box.
        QCOMPARE(hasStoredKey(key), on);
        QCOMPARE(changed.count(), on ? 1 : 0);
        if (!on)
            return;

        // Switching off asks nothing.
        box->click();
        // The count is still the one question from switching on.
        QVERIFY(answerer.seen().size() == 1);
        QVERIFY(!hasStoredKey(key));
        QCOMPARE(Preferences::developerMode.value(), false);
        // One signal for switching on and one for switching off.
        QCOMPARE(changed.count(), 2);
    }

    // The new value is written before the question, and a declined restart keeps it.
    void startUpSettingsOfferRestart()
    {
        const ShownAdvancedPage shown;
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        ModalAnswerer answerer;
        // One answer for each of the two settings changed below, used in order; each change has to
        // ask its own question.
        answerer.answer(ModalAnswer::button(QStringLiteral("No")));
        answerer.answer(ModalAnswer::button(QStringLiteral("No")));
        shown.combo(highDpi)->setCurrentIndex(3);
        shown.checkBox(nativeMenu)->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(0).text, restartQuestion);
        QCOMPARE(answerer.seen().at(1).text, restartQuestion);
        // Both new values are still there after two refusals.
        QCOMPARE(Preferences::highDpiScaleFactorRounding(), 3);
        QCOMPARE(storedValue(QStringLiteral("Preferences/UseNativeMenu")).toBool(), false);
        // These settings take effect at the next start, so running parts of the program are not
        // told of them.
        QCOMPARE(changed.count(), 0);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        const ShownAdvancedPage shown;
        shown.host.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.host.window()));
        // Showing the window can leave layout requests queued. Delivering them now gives the
        // picture and the widths below their final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(shown.host.window()->grab(), QStringLiteral("advancedpreferencespage"), look));
        // Each combo is wide enough for its longest entry.
        for (const QString& label : OB::Test::rowLabels(*shown.page)) {
            // Rows that hold a check box have no combo, so the lookup gives null and the row is
            // passed over.
            QComboBox* combo = shown.combo(label);
            if (!combo)
                continue;
            // The entries are measured in the combo's own font, so the required width grows along
            // with a larger look.
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            QVERIFY2(combo->width() >= widest, qPrintable(label));
        }
    }
};

OB_GUI_TEST_MAIN(AdvancedPreferencesPageTest)
#include "tst_advancedpreferencespage.moc"
