/*
 * Exercises ThemeComboBox, and PreferencesComboBox in the last test, by selecting items and
 * comparing the labels, the Preferences values, the stored settings and the emitted signals. The
 * theme combo mixes themes with commands: built-in themes come first, then any custom themes, then
 * the command to add one and, if custom themes exist, the command to clear them. Separators stand
 * between the groups. The tests therefore reach commands by counting from the end, and the offset
 * depends on whether custom themes are set. A built-in theme is stored by its name and a custom
 * one by its file path.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencescombobox.h"
#include "gui/preferences/themecombobox.h"

#include "comboboxtesting.h"
#include "guitestmain.h"
#include "modalanswerer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using OB::Preferences;
using OB::ThemeComboBox;
using OB::Test::comboItemTexts;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestThemeComboBox : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        QVERIFY(m_dir.isValid());
        // Custom themes are copies of a built-in one, so they load.
        for (const char* name : {"Mine", "Other"}) {
            const QString path = customPath(QLatin1String(name));
            // QFile::copy() refuses to overwrite, so a file left by an earlier run of this
            // function has to go first.
            QFile::remove(path);
            QVERIFY(QFile::copy(Preferences::themesDir() + QStringLiteral("/Dark.json"), path));
        }
    }

    // The base name becomes the label: "Mine" gives Mine.json in the temporary directory and is
    // shown as "Mine (Custom)".
    QString customPath(const QString& name) const { return m_dir.filePath(name + QStringLiteral(".json")); }

private slots:
    void itemLayout_data();
    void itemLayout();
    void addingAKnownThemeMovesItToTheEnd();
    void theNewestThemesAreKept();
    void clearCustomThemes_data();
    void clearCustomThemes();
    void choosingTheCurrentThemeDoesNotApplyItAgain();
    void addDialog();
    void cancelledAddDialogChangesNothing();
    void preferencesComboBoxStoresIndex();

private:
    // Lives as long as the test object, so all test functions share one directory and the files in
    // it.
    QTemporaryDir m_dir;
};

void TestThemeComboBox::itemLayout_data()
{
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    // A separator has an empty text but still takes an index. In the second row Dark is 0, Light
    // 1, the separator 2, Mine 3 and Other 4, hence the selected 4. Without custom themes their
    // separator and the clear command are absent too, which leaves four items.
    QTest::newRow("built-in only") << QStringList() << "Light"
                                   << QStringList{"Dark", "Light", "", "Add custom theme..."} << 1;
    QTest::newRow("custom active") << QStringList{"Mine", "Other"} << "Other"
                                   << QStringList{"Dark", "Light", "", "Mine (Custom)", "Other (Custom)", "",
                                                  "Add custom theme...", "Clear custom themes..."}
                                   << 4;
    QTest::newRow("unknown current shows the first") << QStringList{"Mine"} << "Gone"
                                                     << QStringList{"Dark", "Light", "", "Mine (Custom)", "",
                                                                    "Add custom theme...", "Clear custom themes..."}
                                                     << 0;
}

void TestThemeComboBox::itemLayout()
{
    QFETCH(QStringList, custom);
    QFETCH(QString, current);
    QFETCH(QStringList, items);
    QFETCH(int, selected);

    QStringList paths;
    for (const QString& name : custom)
        paths.append(customPath(name));
    Preferences::customThemes.setValue(paths);
    // A name that is in the custom list is turned into its path, while "Light" and the unknown
    // "Gone" are stored as they are.
    const QString stored = custom.contains(current) ? customPath(current) : current;
    Preferences::applicationTheme.setValue(stored);

    // Connected before the combo is constructed, so that a signal emitted during construction
    // would be counted.
    QSignalSpy palette(Preferences::instance(), &Preferences::paletteChanged);
    ThemeComboBox combo(nullptr);
    QCOMPARE(comboItemTexts(combo), items);
    QCOMPARE(combo.currentIndex(), selected);
    // Rebuilding writes nothing and applies nothing.
    QCOMPARE(palette.count(), 0);
    QCOMPARE(Preferences::applicationTheme.value(), stored);
}

// Adding a theme also applies and selects it. The order of the list matters because the oldest
// entry, at the front, is the first to be dropped when the list is full.
void TestThemeComboBox::addingAKnownThemeMovesItToTheEnd()
{
    Preferences::customThemes.setValue({customPath("Mine"), customPath("Other")});
    ThemeComboBox combo(nullptr);
    // Mine is taken from the front and appended, so the list keeps two entries without a
    // duplicate.
    combo.addCustomTheme(customPath("Mine"));
    QCOMPARE(Preferences::customThemes.value(), (QStringList{customPath("Other"), customPath("Mine")}));
    QCOMPARE(OB::CoreObjects::settings()->value(Preferences::customThemes.key()).toStringList(),
             Preferences::customThemes.value());
    QCOMPARE(Preferences::applicationTheme.value(), customPath("Mine"));
    QCOMPARE(combo.currentText(), QStringLiteral("Mine (Custom)"));
    // Dark, Light and the separator take 0 to 2 and Other takes 3, so Mine is now at 4.
    QCOMPARE(combo.currentIndex(), 4);

    // A file that fails to load is remembered; the previous theme stays.
    const QString broken = m_dir.filePath(QStringLiteral("Broken.json"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A lone brace is not valid JSON, so loading this theme must fail.
    file.write("{");
    file.close();
    ModalAnswerer answerer;
    // The failure message is modal, so its answer is queued before the theme is added.
    answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
    combo.addCustomTheme(broken);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Setting theme \"%1\" failed.").arg(broken));
    QCOMPARE(Preferences::customThemes.value().last(), broken);
    QCOMPARE(Preferences::applicationTheme.value(), customPath("Mine"));
    QCOMPARE(combo.currentText(), QStringLiteral("Mine (Custom)"));

    // An empty path is ignored: the list still holds Other, Mine and the broken file.
    combo.addCustomTheme(QString());
    QCOMPARE(Preferences::customThemes.value().size(), 3);
}

// A list at its bound makes room for a new theme: the oldest goes.
void TestThemeComboBox::theNewestThemesAreKept()
{
    // Fills the list up to maxCustomThemes with paths of files that are not created. Only Mine,
    // which exists, has to load.
    QStringList kept;
    for (int i = 0; i < Preferences::maxCustomThemes; ++i)
        kept.append(m_dir.filePath(QStringLiteral("theme%1.json").arg(i)));
    Preferences::customThemes.setValue(kept);
    ThemeComboBox combo(nullptr);
    combo.addCustomTheme(customPath("Mine"));
    // The expected list loses theme0.json at the front and gains Mine at the end, so its length
    // stays at the bound.
    kept.removeFirst();
    kept.append(customPath("Mine"));
    QCOMPARE(Preferences::customThemes.value(), kept);
    QCOMPARE(Preferences::applicationTheme.value(), customPath("Mine"));
}

void TestThemeComboBox::clearCustomThemes_data()
{
    QTest::addColumn<bool>("customActive");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("theme");

    // The last column is the theme expected afterwards. Clearing the themes while a custom one is
    // active falls back to Light, whereas an active built-in theme is kept. "custom" is a
    // placeholder that the test replaces with the path of Other.
    QTest::newRow("custom active") << true << true << "Light";
    QTest::newRow("built-in active") << false << true << "Dark";
    QTest::newRow("declined") << true << false << "custom";
}

void TestThemeComboBox::clearCustomThemes()
{
    QFETCH(bool, customActive);
    QFETCH(bool, yes);
    QFETCH(QString, theme);

    const QStringList custom{customPath("Mine"), customPath("Other")};
    Preferences::customThemes.setValue(custom);
    // Done before the combo is built, so that its first index, kept in previous, belongs to the
    // active theme.
    QVERIFY(Preferences::applyTheme(customActive ? customPath("Other") : QStringLiteral("Dark")));
    if (theme == QLatin1String("custom"))
        theme = customPath("Other");

    ThemeComboBox combo(nullptr);
    const int previous = combo.currentIndex();
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No));
    // With custom themes present the last item is the clear command, here index 7 of 8 items.
    // Selecting it opens the question, so the answer is already queued.
    combo.setCurrentIndex(combo.count() - 1);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Do you really want to clear custom themes?"));
    QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Preferences"));

    QCOMPARE(Preferences::applicationTheme.value(), theme);
    QCOMPARE(Preferences::customThemes.value(), yes ? QStringList() : custom);
    // After Yes the key itself is gone, not just the list emptied. After No it is still there.
    QCOMPARE(OB::CoreObjects::settings()->contains(Preferences::customThemes.key()), !yes);
    if (yes) {
        // What remains is Dark, Light, one separator and the add command. The label can be
        // compared with the theme because a built-in theme is shown under its stored name.
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.currentText(), theme);
    } else {
        // Declining must return the selection from the command item to the theme that was current
        // before.
        QCOMPARE(combo.currentIndex(), previous);
    }
}

void TestThemeComboBox::choosingTheCurrentThemeDoesNotApplyItAgain()
{
    ThemeComboBox combo(nullptr);
    QCOMPARE(combo.currentText(), QStringLiteral("Light"));
    QSignalSpy palette(Preferences::instance(), &Preferences::paletteChanged);
    // The toolkit emits no change for the current index: go through the slot.
    combo.onCurrentIndexChanged(1);
    QCOMPARE(palette.count(), 0);
    QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Light"));

    // A real change, from Light at 1 to Dark at 0, applies the theme exactly once.
    combo.setCurrentIndex(0);
    QCOMPARE(palette.count(), 1);
    QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Dark"));
    QCOMPARE(combo.currentText(), QStringLiteral("Dark"));
}

void TestThemeComboBox::addDialog()
{
    Preferences::customThemes.setValue({customPath("Mine")});
    ThemeComboBox combo(nullptr);
    // With one custom theme there are seven items and the clear command is last, so the add
    // command is at index 5.
    combo.setCurrentIndex(combo.count() - 2);
    // The dialog is a child of the combo and does not block: setCurrentIndex() has returned while
    // it is open, so the test can inspect it.
    auto* dialog = combo.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import preferences"));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("JSON file (*.json)")});
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->directory().absolutePath(), m_dir.path());
    // The command item never stays selected behind the dialog.
    QCOMPARE(combo.currentText(), QStringLiteral("Light"));

    dialog->selectFile(customPath("Other"));
    // QFileDialog declares accept() protected while QDialog has it public. The call goes through
    // the base class, and virtual dispatch still runs the QFileDialog version.
    static_cast<QDialog*>(dialog)->accept();
    QCOMPARE(Preferences::customThemes.value(), (QStringList{customPath("Mine"), customPath("Other")}));
    QCOMPARE(Preferences::applicationTheme.value(), customPath("Other"));
    QCOMPARE(combo.currentText(), QStringLiteral("Other (Custom)"));
}

void TestThemeComboBox::cancelledAddDialogChangesNothing()
{
    ThemeComboBox combo(nullptr);
    QSignalSpy palette(Preferences::instance(), &Preferences::paletteChanged);
    const QStringList before = comboItemTexts(combo);
    // No custom themes are set here, so there is no clear command and the add command is the last
    // item.
    combo.setCurrentIndex(combo.count() - 1);
    // A QPointer turns null when its object is deleted, which lets the test wait until the
    // rejected dialog is gone. The deletion may need the event loop to run.
    QPointer<QFileDialog> dialog = combo.findChild<QFileDialog*>();
    QVERIFY(dialog);
    dialog->reject();
    QTRY_VERIFY(!dialog);
    QCOMPARE(comboItemTexts(combo), before);
    QCOMPARE(combo.currentText(), QStringLiteral("Light"));
    QVERIFY(!OB::CoreObjects::settings()->contains(Preferences::customThemes.key()));
    QCOMPARE(palette.count(), 0);
    QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Light"));
}

void TestThemeComboBox::preferencesComboBoxStoresIndex()
{
    OB::PreferencesValue<int, int>& value = OB::CorePreferences::quickFilterMode;
    // The steps below rely on this default: index 1 must leave no key in the settings, and index 0
    // must store one.
    QCOMPARE(value.defaultValue(), 1);
    QSettings& settings = *OB::CoreObjects::settings();

    OB::PreferencesComboBox combo(value, {QStringLiteral("One"), QStringLiteral("Two")}, nullptr);
    QCOMPARE(combo.count(), 2);
    // The first insertion selected the first item without a signal; the
    // creator selects the value's item.
    QCOMPARE(value.value(), 1);
    QSignalSpy changed(Preferences::instance(), &Preferences::changed);
    // One selection and whether the settings should hold the key after it.
    struct Step
    {
        int index;
        bool stored;
    };
    // The combo starts at index 0, so each step is a real change: 0 to 1, 1 to 0 and 0 to 1. The
    // last step must remove the key that the second one stored.
    for (const Step step : {Step{1, false}, Step{0, true}, Step{1, false}}) {
        combo.setCurrentIndex(step.index);
        QCOMPARE(value.value(), step.index);
        QCOMPARE(settings.contains(value.key()), step.stored);
        if (step.stored)
            QCOMPARE(settings.value(value.key()).toInt(), step.index);
    }
    // One signal for each step, including the first, which selects the value that was already in
    // effect.
    QCOMPARE(changed.count(), 3);
}

OB_GUI_TEST_MAIN(TestThemeComboBox)

#include "tst_themecombobox.moc"
