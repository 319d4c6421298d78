/*
 * Checks the widgets built by the PreferencesUtils factories, and its restart notice, by operating
 * the returned widgets and reading back Preferences, the settings store and the application font.
 * Each factory result is compared against small folders of empty files, which initFunction()
 * creates and hands to setSearchFolders(), so the expected lists do not depend on what is
 * installed on the machine. Questions are answered by a ModalAnswerer that is given its answer
 * before the action that opens the dialog. Where a restart could follow, APPIMAGE is pointed at a
 * fake program whose recorded calls are then examined.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/translator.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/preferences/preferencesutils.h"
#include "gui/preferences/themecombobox.h"

#include "comboboxtesting.h"
#include "fakeprogram.h"
#include "guitestmain.h"
#include "messagelog.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

using OB::Preferences;
using OB::PreferencesUtils;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Changes a few words of the factories, as a translation would.
class WordTranslator : public QTranslator
{
public:
    // A null QString tells Qt that this translator has no entry, so the lookup goes on and ends at
    // the source text. Only the three listed words change, and the other items keep their English
    // labels.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The context has to match too, or the same word used by another class would change as
        // well.
        if (qstrcmp(context, "PreferencesUtils") != 0)
            return QString();
        if (qstrcmp(source, "System") == 0)
            return QStringLiteral("Système");
        if (qstrcmp(source, "Weekly") == 0)
            return QStringLiteral("Hebdomadaire");
        if (qstrcmp(source, "Reset zoom") == 0)
            return QStringLiteral("Zoom initial");
        return QString();
    }
    // The base class reports an empty translator while no file is loaded. installTranslator()
    // would then return false and announce no language change, so the widgets would never be
    // retranslated.
    bool isEmpty() const override { return false; }
};

// Creates an empty file together with its parent folders. The folders must come first, since
// open() does not create them, and the file is closed when it goes out of scope.
bool touch(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
}

}

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot with
// the same name before it.
class TestPreferencesUtils : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString translations = m_dir->filePath(QStringLiteral("translations"));
        const QString icons = m_dir->filePath(QStringLiteral("icons"));
        // Only the three ombrix_*.qm files may become languages. The qtbase file has another
        // prefix and the .ts file another suffix, so French must not be offered. The names are
        // created out of order, so the sorted result in languages() does not come from the
        // creation order.
        for (const char* name : {"ombrix_ja.qm", "ombrix_de.qm", "ombrix_en.qm", "qtbase_de.qm", "ombrix_fr.ts"})
            QVERIFY(touch(translations + QLatin1Char('/') + QLatin1String(name)));
        for (const char* theme : {"zeta", "Adwaita", "breeze"})
            QVERIFY(touch(QStringLiteral("%1/%2/index.theme").arg(icons, QLatin1String(theme))));
        // Two entries that must not be listed as icon themes: a folder without an index.theme, and
        // an index.theme that lies directly in the search folder instead of in a theme's own
        // folder.
        QVERIFY(QDir().mkpath(icons + QStringLiteral("/cursors-only/cursors")));
        QVERIFY(touch(icons + QStringLiteral("/index.theme")));
        PreferencesUtils::setSearchFolders(translations, icons);
    }

    void cleanupFunction() override
    {
        // Takes the temporary paths out of PreferencesUtils before reset() deletes the directory
        // they point to.
        PreferencesUtils::setSearchFolders(QString(), QString());
        m_dir.reset();
    }

private slots:
    void languages_data();
    void languages();
    void choosingALanguage();
    void iconThemes();
    void iconThemeFirstItemUnderATranslation();
    void updatePeriod();
    void zoomButtons();
    void restartNotice_data();
    void restartNotice();
    void styleCombo();

private:
    // Deletes the directory and its contents when reset, so each initFunction() starts with a
    // fresh one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferencesUtils::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("current");

    // The indexes follow the sorted codes: de is 0, en is 1 and ja is 2. A language without an
    // item leaves nothing selected, which is -1. The row "d" makes sure that the code is matched
    // whole, as a prefix match would select "de" at 0.
    QTest::newRow("default") << "en" << 1;
    QTest::newRow("stored") << "ja" << 2;
    QTest::newRow("no file for it") << "fr" << -1;
    QTest::newRow("only a prefix of a code") << "d" << -1;
}

void TestPreferencesUtils::languages()
{
    QFETCH(QString, language);
    QFETCH(int, current);

    // Has to be set before the combo is built, because the index checked below is the one the
    // factory selects.
    Preferences::language.setValue(language);
    std::unique_ptr<OB::LineComboBox> combo(PreferencesUtils::createLanguageCombo());
    QCOMPARE(OB::Test::comboItemTexts(*combo), (QStringList{"Deutsch", "English", "Japanese"}));
    QCOMPARE(OB::Test::comboItemData(*combo), (QStringList{"de", "en", "ja"}));
    QCOMPARE(combo->currentIndex(), current);
    // Without a parent the combo belongs to the caller, so the unique_ptr is its only owner.
    QVERIFY(combo->parent() == nullptr);
}

// Emits activated() directly, because setCurrentIndex() does not emit it and a user can activate
// the item that is already current. How often a language was applied is counted from the warnings
// about its qtbase file.
void TestPreferencesUtils::choosingALanguage()
{
    std::unique_ptr<OB::LineComboBox> combo(PreferencesUtils::createLanguageCombo());
    QSettings& settings = *OB::CoreObjects::settings();
    OB::Test::MessageLog log;
    // Each application of the language tries its files once.
    const auto applications = [&log](const QString& code) {
        return log.messages(QtWarningMsg).filter(QStringLiteral("'qtbase_%1'").arg(code)).size();
    };

    emit combo->activated(0);
    QCOMPARE(Preferences::language.value(), QStringLiteral("de"));
    QCOMPARE(settings.value(Preferences::language.key()).toString(), QStringLiteral("de"));
    const int first = applications(QStringLiteral("de"));
    // The warning is expected only if the qtbase file is absent, so either a logged warning or an
    // existing file is accepted.
    QVERIFY(first > 0 || QFileInfo::exists(Preferences::translationsDir() + QStringLiteral("/qtbase_de.qm")));

    // The current language is applied again, so a broken interface mends.
    Preferences::language.setValue(QStringLiteral("xx"));
    emit combo->activated(0);
    // Makes "ja" the stored language before its item is activated, so both activations below pick
    // the language already in use. Each must still apply it, which takes the count from 1 to 2.
    Preferences::language.setValue(QStringLiteral("ja"));
    emit combo->activated(2);
    const int before = applications(QStringLiteral("ja"));
    QCOMPARE(before, 1);
    emit combo->activated(2);
    QCOMPARE(applications(QStringLiteral("ja")), 2);
    QCOMPARE(Preferences::language.value(), QStringLiteral("ja"));

    // Item 1 is "en", the default. Choosing it removes the key from the settings instead of
    // storing the default.
    emit combo->activated(1);
    QVERIFY(!settings.contains(Preferences::language.key()));
    // Language names are never translated.
    QCOMPARE(OB::Test::comboItemTexts(*combo), (QStringList{"Deutsch", "English", "Japanese"}));
}

void TestPreferencesUtils::iconThemes()
{
    // The restart would start this program again: a fake stands in for it.
    OB::Test::FakeProgram restarted(QStringLiteral("obrestarted"));
    QVERIFY(restarted.isValid());
    OB::Test::ScopedEnvironmentVariable appImage("APPIMAGE", restarted.path());
    // Set before the combo is built so that the factory selects it: after System and Adwaita,
    // breeze is item 2.
    Preferences::instance()->setIconTheme(QStringLiteral("breeze"));
    std::unique_ptr<OB::LineComboBox> combo(PreferencesUtils::createIconThemeCombo());
    QCOMPARE(OB::Test::comboItemTexts(*combo), (QStringList{"System", "Adwaita", "breeze", "zeta"}));
    QCOMPARE(combo->currentIndex(), 2);
    QSettings& settings = *OB::CoreObjects::settings();

    // Answering No keeps the choice for the next start.
    ModalAnswerer answerer;
    // The answer must be queued first, because changing the index is what raises the restart
    // question.
    answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
    combo->setCurrentIndex(3);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(Preferences::instance()->iconTheme(), QStringLiteral("zeta"));
    QCOMPARE(settings.value(QStringLiteral("Preferences/IconTheme")).toString(), QStringLiteral("zeta"));
    QVERIFY(restarted.calls().isEmpty());

    answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
    // Item 0 is the default, so the stored key has to disappear while iconTheme() returns
    // "System".
    combo->setCurrentIndex(0);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(Preferences::instance()->iconTheme(), QStringLiteral("System"));
    QVERIFY(!settings.contains(QStringLiteral("Preferences/IconTheme")));

    // An unknown theme leaves the first item current.
    Preferences::instance()->setIconTheme(QStringLiteral("gone"));
    std::unique_ptr<OB::LineComboBox> other(PreferencesUtils::createIconThemeCombo());
    QCOMPARE(other->currentIndex(), 0);
}

// The first item's label is translated, but the value behind it must remain the untranslated
// "System". Otherwise choosing "Système" would store a theme name that does not exist.
void TestPreferencesUtils::iconThemeFirstItemUnderATranslation()
{
    std::unique_ptr<OB::LineComboBox> combo(PreferencesUtils::createIconThemeCombo());
    std::unique_ptr<OB::LineComboBox> period(PreferencesUtils::createUpdatesCheckPeriodicityCombo());
    QWidget* zoom = PreferencesUtils::createZoomButtons(combo.get());
    // The buttons do not become children of the widget passed to the factory, so they need an
    // owner of their own. Declared after the combo, it is destroyed before it.
    std::unique_ptr<QWidget> zoomOwner(zoom);
    QCOMPARE(combo->currentIndex(), 0);

    // Retranslating the current item is no choice of the user: no question.
    ModalAnswerer answerer;
    WordTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // QApplication posts the language change to the top-level widgets, so the new label appears
    // only after events have been processed. The macro keeps processing them until the text
    // matches.
    QTRY_COMPARE(combo->itemText(0), QStringLiteral("Système"));
    QCOMPARE(period->itemText(2), QStringLiteral("Hebdomadaire"));
    const QList<OB::LineToolButton*> buttons = zoom->findChildren<OB::LineToolButton*>();
    QVERIFY(std::any_of(buttons.begin(), buttons.end(),
                        [](const QWidget* b) { return b->toolTip().startsWith(QStringLiteral("Zoom initial (")); }));
    QVERIFY(answerer.isDone());
    QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("Preferences/IconTheme")));

    // Item 0 is already current and selecting it again would signal nothing, so the test moves to
    // item 1 first and then back. Each of the two changes raises its own question and needs its
    // own answer.
    answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
    combo->setCurrentIndex(1);
    QVERIFY(answerer.waitUntilDone());
    answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
    combo->setCurrentIndex(0);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(Preferences::instance()->iconTheme(), QStringLiteral("System"));
    QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("Preferences/IconTheme")));
    // The application holds only a pointer to this local object, so it is removed before the
    // object goes out of scope.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

void TestPreferencesUtils::updatePeriod()
{
    std::unique_ptr<OB::LineComboBox> combo(PreferencesUtils::createUpdatesCheckPeriodicityCombo());
    QCOMPARE(OB::Test::comboItemTexts(*combo), (QStringList{"Always", "Daily", "Weekly", "Monthly", "Manually"}));
    // The data are the periods in days, 7 for Weekly for example, with 0 for Always and -1 for
    // Manually.
    QCOMPARE(OB::Test::comboItemData(*combo), (QStringList{"0", "1", "7", "30", "-1"}));
    QSettings& settings = *OB::CoreObjects::settings();
    const QString key = Preferences::updatesCheckPeriodicity.key();
    // Building and selecting the value's item store nothing.
    combo->setCurrentIndex(combo->findData(Preferences::updatesCheckPeriodicity.value()));
    // The default of 7 days is found at index 2.
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(!settings.contains(key));

    // A missing key would read as 0, so the -1 read from the settings proves that the value was
    // written. Going back to Weekly, the default, removes the key again.
    combo->setCurrentIndex(4);
    QCOMPARE(Preferences::updatesCheckPeriodicity.value(), -1);
    QCOMPARE(settings.value(key).toInt(), -1);
    combo->setCurrentIndex(2);
    QCOMPARE(Preferences::updatesCheckPeriodicity.value(), 7);
    QVERIFY(!settings.contains(key));
}

void TestPreferencesUtils::zoomButtons()
{
    QWidget owner;
    std::unique_ptr<QWidget> zoom(PreferencesUtils::createZoomButtons(&owner));
    QVERIFY(zoom->parent() == nullptr);
    const QList<OB::LineToolButton*> buttons = zoom->findChildren<OB::LineToolButton*>();
    QCOMPARE(buttons.size(), 3);
    auto* layout = zoom->layout();
    // The layout order is the visible order: minus, reset, plus. A widget of another type would
    // give a null pointer, which is checked before any use.
    auto* minus = qobject_cast<OB::LineToolButton*>(layout->itemAt(0)->widget());
    auto* reset = qobject_cast<OB::LineToolButton*>(layout->itemAt(1)->widget());
    auto* plus = qobject_cast<OB::LineToolButton*>(layout->itemAt(2)->widget());
    QVERIFY(minus && reset && plus);
    QCOMPARE(minus->text(), QStringLiteral("-"));
    QCOMPARE(plus->text(), QStringLiteral("+"));
    QCOMPARE(plus->toolTip(), QStringLiteral("Zoom in (Ctrl+Plus)"));
    QCOMPARE(minus->toolTip(), QStringLiteral("Zoom out (Ctrl+Minus)"));
    QCOMPARE(reset->toolTip(), QStringLiteral("Reset zoom (Ctrl+0)"));
    QCOMPARE(reset->text(), QStringLiteral("100%"));

    // All sizes are integers relative to the default font. With a base of 10, 6/5 gives 12 points
    // and "120%", plus gives 13 and "130%", two clicks on minus give 11, and reset returns to 10.
    // Divisions round down, so a base of 9 gives 10 points and "111%"; the expected texts use the
    // same order of operations.
    const int base = Preferences::defaultFont().pointSize();
    Preferences::setFontPointSize(base * 6 / 5);
    QCOMPARE(reset->text(), QStringLiteral("%1%").arg(base * 6 / 5 * 100 / base));
    plus->click();
    QCOMPARE(QApplication::font().pointSize(), base * 6 / 5 + 1);
    QCOMPARE(reset->text(), QStringLiteral("%1%").arg((base * 6 / 5 + 1) * 100 / base));
    minus->click();
    minus->click();
    QCOMPARE(QApplication::font().pointSize(), base * 6 / 5 - 1);
    reset->click();
    QCOMPARE(QApplication::font().pointSize(), base);
    QCOMPARE(reset->text(), QStringLiteral("100%"));
}

void TestPreferencesUtils::restartNotice_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPreferencesUtils::restartNotice()
{
    QFETCH(bool, yes);
    OB::Test::FakeProgram restarted(QStringLiteral("obrestarted"));
    QVERIFY(restarted.isValid());
    OB::Test::ScopedEnvironmentVariable appImage("APPIMAGE", restarted.path());
    QWidget window;
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No));
    PreferencesUtils::showApplicationMustBeRestartedNotice(&window);
    QVERIFY(answerer.waitUntilDone());
    // value(0) gives an empty entry if no dialog was seen, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(answerer.seen().value(0).text,
             QStringLiteral("Application must be restarted to apply the new settings. Restart now?"));
    QCOMPARE(answerer.seen().value(0).title, QCoreApplication::applicationName());
    if (yes) {
        // The new process runs on its own, so its call has to be waited for before its arguments
        // are read.
        QVERIFY(restarted.waitForCalls(1));
        QCOMPARE(restarted.calls().first().arguments, QStringList());
    } else {
        QVERIFY(restarted.calls().isEmpty());
    }
}

void TestPreferencesUtils::styleCombo()
{
    std::unique_ptr<OB::ThemeComboBox> combo(PreferencesUtils::createStyleCombo());
    QVERIFY(combo->parent() == nullptr);
    QCOMPARE(combo->currentText(), QStringLiteral("Light"));
    // Selecting the initial theme while building the combo must not write it to the settings.
    QVERIFY(!OB::CoreObjects::settings()->contains(Preferences::applicationTheme.key()));
}

OB_GUI_TEST_MAIN(TestPreferencesUtils)

#include "tst_preferencesutils.moc"
