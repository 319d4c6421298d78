/*
 * Checks that preferences load from a settings store, apply to the application and are written
 * back. One table of keys, stored texts, expected values and defaults drives the fresh-store,
 * stored-value, load-rule and reset checks, so a new stored value needs a row there. The usual
 * course of a test is to fill the store with INI text, load the preferences, act through their
 * static interface, and then look at the values, the emitted signals and the keys left in the
 * store. The store must be filled before the load, because the load is what turns its text into
 * values. Small helpers compare variants and colours with the tolerance that floating-point
 * results need.
 */
#include "gui/foundation/preferences.h"

#include "core/paths/path.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"

#include "guitestmain.h"
#include "preferencestesting.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QSettings>
#include <QSignalSpy>

#include <cmath>
#include <functional>

using OB::CoreObjects;
using OB::CorePreferences;
using OB::Path;
using OB::Preferences;

namespace {

using Reader = std::function<QVariant()>;

// Wraps a preference in a function that reads it afresh at each call, so a table row made before a
// change still reports the value after it. Enums come out as int, which lets the rows hold plain
// numbers such as 2 for ThumbnailMode.
template <class T, class S>
Reader read(const OB::PreferencesValue<T, S>& value)
{
    // The preference is held by reference and not copied, so it must outlive the reader. The
    // static members of Preferences passed in the table do.
    return [&value] {
        if constexpr (std::is_enum_v<T>)
            return QVariant(int(value.value()));
        else
            return QVariant::fromValue(value.value());
    };
}

// One stored value: its key below "Preferences/", a stored text as the
// settings file holds it, what that text loads as, and the default.
struct ValueCase
{
    // Also used unchanged as the key name when the tests build INI text, so it must match the
    // stored spelling exactly, odd spellings included.
    const char* key;
    const char* stored;
    // Differs from the default in each row but DeveloperMode, so a value that was not loaded at
    // all would show up as a mismatch.
    QVariant storedValue;
    QVariant defaultValue;
    // Called at the moment of checking, not when the row is made.
    Reader value;
};

// The table is built anew at every call. The type of an expected value matters as well as its
// number: a row with 0.0 is compared as a double, one with 0 as an int. The elide mode, the two
// fonts and ThumbnailedDirs have no row; preferenceKeys() adds their keys by hand.
QList<ValueCase> valueCases()
{
    using P = Preferences;
    return {
        {"AlternatingBackground", "false", false, true, read(P::alternatingBackground)},
        {"RoundedButtons", "0.4", 0.4, 0.2, read(P::roundedButtons)},
        {"ButtonGradient", "0.3", 0.3, 0.0, read(P::buttonGradient)},
        {"AngledButtonDisplacement", "0.9", 0.9, 0.35, read(P::angledButtonDisplacement)},
        {"Terminal", "xterm", QStringLiteral("xterm"), QString(), read(P::terminal)},
        {"TextEditor", "ed", QStringLiteral("ed"), QString(), read(P::textEditor)},
        {"AskBeforeDrop", "false", false, true, read(P::askBeforeDrop)},
        {"AutoMinimizeTasks", "true", true, false, read(P::autoMinimizeTasks)},
        {"WrapLinesInTextView", "false", false, true, read(P::wrapLinesInTextView)},
        {"ThumbnailMode", "2", 2, 0, read(P::thumbnailMode)},
        {"SortingMode", "1", 1, 0, read(P::sortingMode)},
        {"ShowHiddenItems", "true", true, false, read(P::hiddenItemsShown)},
        {"PersistentSelection", "false", false, true, read(P::persistentSelection)},
        {"ClearSelectionAfterUse", "true", true, false, read(P::clearSelectionAfterUse)},
        {"TabsOnStartup", "0", 0, 1, read(P::tabsMode)},
        {"Language", "de", QStringLiteral("de"), QStringLiteral("en"), read(P::language)},
        {"ApplicationStyle", "Dark", QStringLiteral("Dark"), QStringLiteral("Light"), read(P::applicationTheme)},
        {"CustomeTheme", "/a/x.json, /b/y.json", QStringList{QStringLiteral("/a/x.json"), QStringLiteral("/b/y.json")},
         QStringList(), read(P::customThemes)},
        {"IconTheme", "Yaru", QStringLiteral("Yaru"), QStringLiteral("System"),
         [] { return QVariant(Preferences::instance()->iconTheme()); }},
        {"DirsInBrackets", "true", true, false, read(P::dirsInBrackets)},
        {"ThumbnailImageLines", "12", 12, 6, read(P::thumbnailImageLines)},
        {"ThumbnailTextLines", "3", 3, 1, read(P::thumbnailTextLines)},
        {"ThumbnailShowName", "false", false, true, read(P::thumbnailShowName)},
        {"ThumbnailShowSize", "true", true, false, read(P::thumbnailShowSize)},
        {"ThumbnailShowTime", "true", true, false, read(P::thumbnailShowTime)},
        {"ApplicationUpdatePolicy", "-1", -1, 7, read(P::updatesCheckPeriodicity)},
        {"RefreshPeriod", "500", 500, 1000, read(P::refreshPeriod)},
        {"TextMarginPercent", "4", 4, 0, read(P::textSpacing)},
        {"ThumbnailCacheLimit", "100", 100, 500, read(P::thumbnailCacheLimit)},
        {"ThumbnailsForImages", "false", false, true, read(P::thumbnailsForImages)},
        {"ThumbnailsForPdfs", "false", false, true, read(P::thumbnailsForPdfs)},
        {"ThumbnailLifetimeMinutes", "5", 5, 60, read(P::thumbnailLifetimeMinutes)},
        {"MainToolBarVisible", "false", false, true, read(P::mainToolBarVisible)},
        // Never loaded: every run starts without it.
        {"DeveloperMode", "true", false, false, read(P::developerMode)},
        {"DrivesAfterBookmarks", "true", true, false, read(P::drivesBeforeBookmarks)},
        {"DisplayPermissions", "true", true, false, read(P::displayPermissions)},
        {"DisplayHelpButtons", "true", true, false, read(P::showHelpButtons)},
        {"UseSwipeGestures", "true", true, false, read(P::useSwipeGestures)},
        {"ShowThermometer", "false", false, true, read(P::showThermometer)},
        {"ThermometerHottestColor", "#ff0000", QColor(255, 0, 0), QColor(208, 64, 64, 176),
         read(P::thermometerHottestColor)},
        {"ThermometerCoolestColor", "#00ff00", QColor(0, 255, 0), QColor(48, 80, 208, 32),
         read(P::thermometerCoolestColor)},
        {"UseSystemProxyConfiguration", "0", 0, 1, read(P::proxyServerConfiguration)},
        {"OpenNewDriveDialog", "true", true, false, read(P::openNewDriveDialog)},
        {"ChangeLocationActionPosition", "2", 2, 1, read(P::changeLocationActionPosition)},
        {"BackwardAndForwardActionsPosition", "0", 0, 1, read(P::backwardAndForwardActionsPosition)},
        {"GoToParentActionPosition", "1", 1, 0, read(P::goToParentActionPosition)},
        {"BookmarkActionPosition", "2", 2, 1, read(P::bookmarkActionPosition)},
        {"GoBackOrForwardMode", "0", 0, 1, read(P::goBackOrForwardMode)},
        {"ShowDotDot", "false", false, true, read(P::showDotDot)},
        {"SemitransparentHiddenItems", "false", false, true, read(P::semitransparentHiddenItems)},
        {"FileTypeHighlightingOn", "true", true, false, read(P::fileTypeHighlightOn)},
        {"FileTypeHighlightingDef", "txt:red", QStringLiteral("txt:red"), QString(), read(P::fileTypeHighlightDef)},
        {"UseNativeMenu", "false", false, true, read(P::useNativeMenuBar)},
    };
}

// Finds the row for a key by linear search. An unknown key ends the whole run through qFatal(), so
// a misspelt key in a data row cannot pass unnoticed.
ValueCase valueCase(const QString& key)
{
    // The row is returned as a copy, since this list is gone when the function returns.
    const QList<ValueCase> cases = valueCases();
    for (const ValueCase& c : cases) {
        if (key == QLatin1String(c.key))
            return c;
    }
    qFatal("no value case for %s", qPrintable(key));
}

// Compares doubles with a tolerance and everything else exactly. An actual value that is not a
// double fails against an expected double, even if the numbers agree.
bool sameValue(const QVariant& actual, const QVariant& expected)
{
    // qFuzzyCompare() has a relative tolerance, which shrinks to nothing around 0, and the
    // gradient's default is 0.0. Adding 1 to both sides moves that case to 1.0 against 1.0. For
    // the row that expects -1.0 both sums are 0, so there only an exact match passes.
    if (expected.typeId() == QMetaType::Double)
        return actual.typeId() == QMetaType::Double && qFuzzyCompare(actual.toDouble() + 1, expected.toDouble() + 1);
    return actual == expected;
}

// Goes through QDebug because that prints the variant's type along with its value; a failure
// caused by the wrong type would otherwise show two equal-looking numbers.
QString describe(const QVariant& v)
{
    QString text;
    // The temporary stream is destroyed at the end of this statement, so the text is complete
    // before it is returned.
    QDebug(&text) << v;
    return text;
}

// The keys of the GUI preferences that the store holds.
QStringList preferenceKeys()
{
    // Keys that valueCases() does not cover. Only the keys listed here and in the table are looked
    // for, so a preference missing from both would be written without any test noticing.
    QStringList own{QStringLiteral("TextElideMode"), QStringLiteral("ApplicationFont"),
                    QStringLiteral("FixedWidthFont"), QStringLiteral("ThumbnailedDirs")};
    for (const ValueCase& c : valueCases())
        own.append(QLatin1String(c.key));
    QStringList keys;
    for (const QString& key : own) {
        if (CoreObjects::settings()->contains(QStringLiteral("Preferences/") + key))
            keys.append(QStringLiteral("Preferences/") + key);
    }
    // Sorted so that callers can compare the result with a literal list, whatever the order of the
    // table.
    keys.sort();
    return keys;
}

// A font of the sans family whose metrics give the line height asked for.
QFont fontOfHeight(int height)
{
    // Tries 4 to 39 pixels upwards and returns the first match, so the smallest fitting size wins
    // when several give the same line height.
    for (int pixels = 4; pixels < 40; ++pixels) {
        QFont font(OB::Test::sansFamily());
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() == height)
            return font;
    }
    // No size fits. A font sized in points reports a pixelSize() of -1, which is what the caller
    // tests for.
    return QFont();
}

// Blends channel by channel, alpha included, with t as the share of the cool colour: 1 gives cool,
// 0 gives hot. With alpha 32 for cool and 176 for hot, t = 0.5 gives 104.
QColor mixed(const QColor& cool, const QColor& hot, double t)
{
    const auto mix = [t](float c, float h) { return float(c * t + h * (1 - t)); };
    return QColor::fromRgbF(mix(cool.redF(), hot.redF()), mix(cool.greenF(), hot.greenF()),
                            mix(cool.blueF(), hot.blueF()), mix(cool.alphaF(), hot.alphaF()));
}

// Two invalid colours count as near, a valid and an invalid one do not. The channels are compared
// only when both are valid.
bool nearColor(const QColor& a, const QColor& b)
{
    // One and a half steps of an 8-bit channel, so that a result rounded to whole steps still
    // matches the unrounded blend.
    const float eps = 1.5f / 255;
    return a.isValid() == b.isValid()
           && (!a.isValid()
               || (std::abs(a.redF() - b.redF()) < eps && std::abs(a.greenF() - b.greenF()) < eps
                   && std::abs(a.blueF() - b.blueF()) < eps && std::abs(a.alphaF() - b.alphaF()) < eps));
}

}

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test sets up its own store and load and does not build
// on the values left by the one before.
class TestPreferences : public OB::Test::PreferencesTest
{
    Q_OBJECT

private slots:
    // --- Values ---

    void freshStoreGivesDefaultsAndWritesNothing()
    {
        // Called with no INI text at all, so whatever the checks read below comes from the
        // defaults.
        startWith(QByteArray());
        loadPreferences();
        for (const ValueCase& c : valueCases()) {
            const QVariant actual = c.value();
            QVERIFY2(sameValue(actual, c.defaultValue),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.key), describe(actual))));
        }
        QCOMPARE(Preferences::textElideMode.value(), Qt::ElideMiddle);
        // Loading must not write the defaults back. Otherwise a later change of a default would
        // not reach a user who never touched the setting.
        QCOMPARE(preferenceKeys(), QStringList());
    }

    // Puts all rows into one store and loads them together, so it also shows that no value
    // disturbs another.
    void storedValuesAreRead()
    {
        // The group header comes once, in front; in an INI file every key after it belongs to that
        // group.
        QByteArray ini = "[Preferences]\n";
        for (const ValueCase& c : valueCases())
            ini += QByteArray(c.key) + '=' + c.stored + '\n';
        startWith(ini);
        loadPreferences();
        for (const ValueCase& c : valueCases()) {
            const QVariant actual = c.value();
            QVERIFY2(sameValue(actual, c.storedValue),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.key), describe(actual))));
        }
    }

    // Checks the elide mode on its own, since the table has no row for it: written by the setter,
    // read back by a second load, and removed from the store when it returns to its default.
    void elideModeRoundTrip()
    {
        loadPreferences();
        Preferences::textElideMode.setValue(Qt::ElideRight);
        // Drop, restart and load, in this order, have the value read back from what the setter
        // wrote. storedFontsAtLoad() does the same.
        dropPreferences();
        session().restart();
        loadPreferences();
        QCOMPARE(Preferences::textElideMode.value(), Qt::ElideRight);
        Preferences::textElideMode.setValue(Qt::ElideMiddle);
        // A value set back to its default leaves no key behind. The fonts differ here: their keys
        // stay even when equal to the default, as fontZoom() shows.
        QVERIFY(!CoreObjects::settings()->contains(QStringLiteral("Preferences/TextElideMode")));
    }

    // Covers what the load does with doubtful text. Either the value is refused, which gives the
    // default and removes the key, or it is taken as it is and the key stays.
    void loadRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("expected");
        // Whether the key is still in the store after the load.
        QTest::addColumn<bool>("keyKept");

        // 0.6 is over the limit of 0.5, so the default 0.2 is used and the key is deleted. The
        // limit itself is still accepted, as the next row shows.
        QTest::newRow("rounding above 0.5") << "RoundedButtons" << QByteArray("0.6") << QVariant(0.2) << false;
        QTest::newRow("rounding 0.5") << "RoundedButtons" << QByteArray("0.5") << QVariant(0.5) << true;
        // Only the upper end is limited; a negative rounding is loaded unchanged.
        QTest::newRow("rounding negative") << "RoundedButtons" << QByteArray("-1") << QVariant(-1.0) << true;
        // Not-a-number compares false with everything, so a plain test for "greater than 0.5"
        // would let it through. It has to be refused like a value over the limit.
        QTest::newRow("rounding no number") << "RoundedButtons" << QByteArray("nan") << QVariant(0.2) << false;
        QTest::newRow("gradient above 0.5") << "ButtonGradient" << QByteArray("0.7") << QVariant(0.0) << false;
        QTest::newRow("gradient 0.5") << "ButtonGradient" << QByteArray("0.5") << QVariant(0.5) << true;
        QTest::newRow("displacement has no limit")
            << "AngledButtonDisplacement" << QByteArray("0.9") << QVariant(0.9) << true;
        // Text that is no number converts to 0 and not to the default of 1000, and the key stays.
        QTest::newRow("refresh period no number") << "RefreshPeriod" << QByteArray("abc") << QVariant(0) << true;
        // The load does not limit the line count. The range of 2 to 10 applies when the size is
        // changed, see thumbnailZoom_data().
        QTest::newRow("thumbnail lines above 10") << "ThumbnailImageLines" << QByteArray("12") << QVariant(12) << true;
        QTest::newRow("thumbnail lines 0") << "ThumbnailImageLines" << QByteArray("0") << QVariant(0) << true;
        // The stored text is passed over but not deleted.
        QTest::newRow("developer mode ignored") << "DeveloperMode" << QByteArray("true") << QVariant(false) << true;
    }

    // Writes a store with the single key under test, loads it and compares both the value and
    // whether the key survived.
    void loadRules()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, expected);
        QFETCH(bool, keyKept);
        startWith("[Preferences]\n" + key.toUtf8() + '=' + stored + '\n');
        loadPreferences();
        const QVariant actual = valueCase(key).value();
        QVERIFY2(sameValue(actual, expected), qPrintable(describe(actual)));
        QCOMPARE(CoreObjects::settings()->contains(QStringLiteral("Preferences/") + key), keyKept);
    }

    // This setting lives at the top level of the store, outside the "Preferences" group, and gives
    // 0 when it is absent or not a number.
    void highDpiScaleFactorRounding_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("no number") << QByteArray("HighDpiScaleFactorRounding=abc\n") << 0;
        QTest::newRow("stored") << QByteArray("HighDpiScaleFactorRounding=3\n") << 3;
        // Under "Preferences/" it is another key.
        QTest::newRow("not a preference") << QByteArray("[Preferences]\nHighDpiScaleFactorRounding=3\n") << 0;
    }

    // There is no loadPreferences() here on purpose of the check: getter and setter have to work
    // on the store alone, before any preferences are loaded.
    void highDpiScaleFactorRounding()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, expected);
        startWith(ini);
        QCOMPARE(Preferences::highDpiScaleFactorRounding(), expected);
        Preferences::setHighDpiScaleFactorRounding(5);
        QCOMPARE(Preferences::highDpiScaleFactorRounding(), 5);
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("HighDpiScaleFactorRounding")).toInt(), 5);
    }

    // --- Fonts and metrics ---

    void fontsAtLoad()
    {
        // This call and the next come before the load, so that the style and icon checks at the
        // end see what the load itself did and not a state that was already right.
        cacheActionIcon();
        spoilButtonStyle();
        loadPreferences();
        QCOMPARE(Preferences::defaultFont().pointSize(), OB::Test::sansPointSize() + 2);
        QCOMPARE(QApplication::font(), Preferences::defaultFont());
        QCOMPARE(Preferences::fontHeight(), QFontMetrics(Preferences::defaultFont()).height());
        QCOMPARE(Preferences::spaceWidth(), QFontMetrics(Preferences::defaultFont()).horizontalAdvance(' '));
        const QFont fixed = Preferences::fixedWidthFont();
        QVERIFY(QFontInfo(fixed).fixedPitch());
        // Without a stored fixed-width font, its size follows the default application font.
        QCOMPARE(fixed.pointSize(), Preferences::defaultFont().pointSize());
        // Applied, not written.
        QCOMPARE(preferenceKeys(), QStringList());
        QVERIFY(hasProgramStyle());
        QVERIFY(buttonStyleFollowsValues());
        QVERIFY(iconCachesCleared());
    }

    // Checks that a stored font comes back whole, italics included, and that the two fonts are
    // stored and restored separately.
    void storedFontsAtLoad()
    {
        loadPreferences();
        QFont font(OB::Test::sansFamily(), 15);
        font.setItalic(true);
        QFont fixed(OB::Test::fixedPitchFamily(), 9);
        // Written straight to the store, past the setters, so that only the load can bring these
        // fonts into use.
        CoreObjects::settings()->setValue(QStringLiteral("Preferences/ApplicationFont"), font);
        CoreObjects::settings()->setValue(QStringLiteral("Preferences/FixedWidthFont"), fixed);
        dropPreferences();
        session().restart();
        loadPreferences();
        QCOMPARE(QApplication::font().pointSize(), 15);
        QVERIFY(QApplication::font().italic());
        QCOMPARE(Preferences::fontHeight(), QFontMetrics(font).height());
        QCOMPARE(Preferences::fixedWidthFont().family(), OB::Test::fixedPitchFamily());
        QCOMPARE(Preferences::fixedWidthFont().pointSize(), 9);
    }

    void unusableStoredFonts_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QByteArray("\"\"");
        // The quotes matter: without them QSettings would split the text at the commas into a list
        // of strings instead of giving one string.
        QTest::newRow("no font") << QByteArray("\"a,b,c\"");
    }

    // Does not fix which font replaces the unusable one, only that text drawn with it has a
    // height. The line height is checked too because it is derived from the font.
    void unusableStoredFonts()
    {
        QFETCH(QByteArray, stored);
        startWith("[Preferences]\nApplicationFont=" + stored + "\nFixedWidthFont=" + stored + '\n');
        loadPreferences();
        QVERIFY(Preferences::fontHeight() > 0);
        QVERIFY(QFontMetrics(Preferences::fixedWidthFont()).height() > 0);
        QVERIFY(Preferences::baseLineHeight() > 0);
    }

    void metrics_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::newRow("0") << 0;
        QTest::newRow("-2") << -2;
        QTest::newRow("5") << 5;
    }

    void metrics()
    {
        QFETCH(int, spacing);
        loadPreferences();
        Preferences::textSpacing.setValue(spacing);
        // Measured from the font the application really uses, so the sizes are checked against
        // what is drawn.
        const int fontHeight = QFontMetrics(QApplication::font()).height();
        QCOMPARE(Preferences::fontHeight(), fontHeight);
        QCOMPARE(Preferences::itemIconSize(), fontHeight);
        QCOMPARE(Preferences::verticalTextMargin(), spacing + 3);
        QCOMPARE(Preferences::baseLineHeight(), fontHeight + 2 * (spacing + 3));
        QCOMPARE(Preferences::baseWidgetHeight(), Preferences::baseLineHeight());
        // Six lines is the default image line count, less a margin of a quarter of the font height
        // at both ends. For a font height of 16 and no spacing that is 6 * 22 - 2 * 4 = 124.
        QCOMPARE(Preferences::thumbnailHeight(), 6 * Preferences::baseLineHeight() - 2 * (fontHeight / 4));
        QCOMPARE(Preferences::thumbnailWidth(), Preferences::thumbnailHeight());
    }

    // The sizes of a 16-pixel font, as the list and the icons use them.
    void metricsOfSixteenPixelFont()
    {
        loadPreferences();
        const QFont font = fontOfHeight(16);
        // Which heights exist depends on the installed font and its rendering, so the test is
        // skipped where none gives 16 instead of failing.
        if (font.pixelSize() <= 0)
            QSKIP("no pixel size of the test font gives a height of 16");
        Preferences::setApplicationFont(font);
        QCOMPARE(Preferences::fontHeight(), 16);
        QCOMPARE(Preferences::itemIconSize(), 16);
        QCOMPARE(Preferences::actionIconSize(), 13);
        QCOMPARE(Preferences::thermometerSize(), 14);
        QCOMPARE(Preferences::thumbnailMargin(), 4);
        // 16 plus the margin of 3 above and below, at the default spacing of 0.
        QCOMPARE(Preferences::baseLineHeight(), 22);
        QCOMPARE(Preferences::baseWidgetHeight(), 22);
        QCOMPARE(Preferences::thumbnailHeight(), 124);
        QCOMPARE(Preferences::thumbnailScale(), 1.0);
    }

    // Stored values that would give lines or thumbnails without height, on
    // which later divisions fail; the stored values themselves stay.
    void unusableStoredSizes_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // The line count as the preference itself reports it after the load, unusable or not. The
        // row that sets only the margin therefore expects the default of 6.
        QTest::addColumn<int>("lines");
        QTest::newRow("0 lines") << QByteArray("ThumbnailImageLines=0") << 0;
        QTest::newRow("negative lines") << QByteArray("ThumbnailImageLines=-3") << -3;
        // By the formula in metrics() this would be a margin of -97 on each side, and so a
        // negative line height for any ordinary font.
        QTest::newRow("margin -100") << QByteArray("TextMarginPercent=-100") << 6;
        QTest::newRow("both") << QByteArray("ThumbnailImageLines=0\nTextMarginPercent=-100") << 0;
    }

    // The raw preference and the size used for layout are different things: thumbnailImageLines
    // keeps the stored number, while thumbnailImageLineCount() never gives less than 1 here. Code
    // that divides by a line count needs the latter.
    void unusableStoredSizes()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, lines);
        startWith("[Preferences]\n" + ini + '\n');
        loadPreferences();
        QCOMPARE(Preferences::thumbnailImageLines.value(), lines);
        QVERIFY(Preferences::thumbnailImageLineCount() >= 1);
        QVERIFY(Preferences::baseLineHeight() >= 1);
        // 6 is twice the margin at spacing 0, so a hopeless margin must not make lines higher than
        // the default does.
        QVERIFY(Preferences::baseLineHeight() <= Preferences::fontHeight() + 6);
        // The margin has to be corrected along with the line height; otherwise text placed by the
        // margin would not fit the line.
        QCOMPARE(Preferences::baseLineHeight(), Preferences::fontHeight() + 2 * Preferences::verticalTextMargin());
        QVERIFY(Preferences::thumbnailHeight() >= 1);
    }

    void relativeScreenSize()
    {
        loadPreferences();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // Rounded to the nearest pixel, not cut off: a quarter of a height of 1050 is 262.5 and
        // gives 263.
        QCOMPARE(Preferences::relativeScreenSize(0.5, 0.25),
                 QSize(int(std::lround(screen.width() * 0.5)), int(std::lround(screen.height() * 0.25))));
    }

    // --- Zoom ---

    void fontZoom()
    {
        loadPreferences();
        // Both signals write into one list, so the comparison below checks their order as well as
        // their number: the application font is announced first, then the fixed-width font.
        QStringList signalsSeen;
        connect(Preferences::instance(), &Preferences::applicationFontChanged, this,
                [&] { signalsSeen << QStringLiteral("application"); });
        connect(Preferences::instance(), &Preferences::fixedWidthFontChanged, this,
                [&](const QFont& font) { signalsSeen << QStringLiteral("fixed %1").arg(font.pointSize()); });
        cacheActionIcon();
        spoilButtonStyle();

        Preferences::increaseFontSize();
        QCOMPARE(signalsSeen, QStringList({"application", "fixed 13"}));
        QCOMPARE(QApplication::font().pointSize(), 13);
        QCOMPARE(Preferences::fixedWidthFont().pointSize(), 13);
        QCOMPARE(Preferences::fontHeight(), QFontMetrics(QApplication::font()).height());
        QVERIFY(buttonStyleFollowsValues());
        QVERIFY(iconCachesCleared());
        QSettings* settings = CoreObjects::settings();
        QCOMPARE(settings->value(QStringLiteral("Preferences/ApplicationFont")).value<QFont>().pointSize(), 13);
        QCOMPARE(settings->value(QStringLiteral("Preferences/FixedWidthFont")).value<QFont>().pointSize(), 13);
        // Zooming changes the size only; the family of the fixed-width font stays.
        QCOMPARE(settings->value(QStringLiteral("Preferences/FixedWidthFont")).value<QFont>().family(),
                 Preferences::fixedWidthFont().family());

        Preferences::resetFontSize();
        QCOMPARE(QApplication::font().pointSize(), Preferences::defaultFont().pointSize());
        // Written whole also when equal to the default.
        QVERIFY(settings->contains(QStringLiteral("Preferences/ApplicationFont")));

        // 6 points is the smallest size. The list is cleared after reaching it, so it shows only
        // what the two refused calls do: asking for 5 and stepping down from 6 give no signal and
        // leave font and store alone.
        Preferences::setFontPointSize(6);
        signalsSeen.clear();
        Preferences::setFontPointSize(5);
        Preferences::decreaseFontSize();
        QCOMPARE(signalsSeen, QStringList());
        QCOMPARE(QApplication::font().pointSize(), 6);
        QCOMPARE(settings->value(QStringLiteral("Preferences/ApplicationFont")).value<QFont>().pointSize(), 6);

        Preferences::setFontPointSize(80);
        QCOMPARE(QApplication::font().pointSize(), 80);
    }

    // Setting one font leaves the other alone, unlike zooming, which changes both. Each setter
    // sends its own signal once and stores the whole font.
    void setFonts()
    {
        loadPreferences();
        QSignalSpy application(Preferences::instance(), &Preferences::applicationFontChanged);
        QSignalSpy fixed(Preferences::instance(), &Preferences::fixedWidthFontChanged);
        cacheActionIcon();
        spoilButtonStyle();
        const QFont font(OB::Test::sansFamily(), 11);
        Preferences::setApplicationFont(font);
        QCOMPARE(application.count(), 1);
        QCOMPARE(fixed.count(), 0);
        QCOMPARE(QApplication::font(), font);
        QVERIFY(buttonStyleFollowsValues());
        QVERIFY(iconCachesCleared());
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/ApplicationFont")).value<QFont>(), font);

        const QFont mono(OB::Test::fixedPitchFamily(), 8);
        Preferences::setFixedWidthFont(mono);
        QCOMPARE(fixed.count(), 1);
        QCOMPARE(fixed.at(0).at(0).value<QFont>(), mono);
        QCOMPARE(Preferences::fixedWidthFont(), mono);
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/FixedWidthFont")).value<QFont>(), mono);
        QCOMPARE(QApplication::font(), font);
    }

    // Sizes are kept within 2 to 10, with 6 as the default. The step is taken from the stored
    // number and the result is limited afterwards: 12 decreased is 11 and becomes 10, and 0
    // increased is 1 and becomes 2. Limiting first would give 9 and 3.
    void thumbnailZoom_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("changedCount");

        QTest::newRow("increase") << 6 << "increase" << 7 << 1;
        // No signal when the size stays the same, so that views are not refreshed for nothing.
        QTest::newRow("increase at 10") << 10 << "increase" << 10 << 0;
        QTest::newRow("decrease at 2") << 2 << "decrease" << 2 << 0;
        QTest::newRow("stored 12, increase") << 12 << "increase" << 10 << 1;
        QTest::newRow("stored 12, decrease") << 12 << "decrease" << 10 << 1;
        QTest::newRow("stored 0, increase") << 0 << "increase" << 2 << 1;
        QTest::newRow("set 11") << 6 << "set 11" << 10 << 1;
        QTest::newRow("set 1") << 6 << "set 1" << 2 << 1;
        QTest::newRow("set current") << 4 << "set 4" << 4 << 0;
        // Reset is the exception: it signals even when the size already is the default.
        QTest::newRow("reset at default") << 6 << "reset" << 6 << 1;
        QTest::newRow("reset") << 9 << "reset" << 6 << 1;
    }

    void thumbnailZoom()
    {
        QFETCH(int, stored);
        QFETCH(QString, operation);
        QFETCH(int, expected);
        QFETCH(int, changedCount);
        startWith("[Preferences]\nThumbnailImageLines=" + QByteArray::number(stored) + '\n');
        loadPreferences();
        // Created after the load, so only signals of the operation itself are counted.
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        if (operation == QLatin1String("increase"))
            Preferences::increaseThumbnailSize();
        else if (operation == QLatin1String("decrease"))
            Preferences::decreaseThumbnailSize();
        else if (operation == QLatin1String("reset"))
            Preferences::resetThumbnailSize();
        else
            Preferences::setThumbnailSize(operation.mid(4).toInt());
        QCOMPARE(Preferences::thumbnailImageLines.value(), expected);
        QCOMPARE(changed.count(), changedCount);
        // A missing key stands for the default of 6, since a value equal to its default need not
        // be in the store.
        const QVariant key = CoreObjects::settings()->value(QStringLiteral("Preferences/ThumbnailImageLines"));
        QCOMPARE(key.isValid() ? key.toInt() : 6, expected);
    }

    // These setters signal at every call, also when the value does not change: 1000 is already the
    // refresh period and true already the alternating background, yet both calls are counted.
    void notifyingSetters()
    {
        loadPreferences();
        QSignalSpy refresh(Preferences::instance(), &Preferences::refreshPeriodChanged);
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        Preferences::setRefreshPeriod(1000);
        Preferences::setRefreshPeriod(250);
        QCOMPARE(refresh.count(), 2);
        QCOMPARE(refresh.at(1).at(0).toInt(), 250);
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/RefreshPeriod")).toInt(), 250);
        Preferences::setAlternatingBackground(true);
        Preferences::setAlternatingBackground(false);
        QCOMPARE(changed.count(), 2);
        // The last value, false, differs from the default and so must be stored.
        QVERIFY(CoreObjects::settings()->contains(QStringLiteral("Preferences/AlternatingBackground")));
    }

    // --- Helpers ---

    void thermometerColor_data()
    {
        QTest::addColumn<QDateTime>("time");
        // The share of the coolest colour in the expected blend, from 0 for the hottest to 1 for
        // the coolest. -1 marks the row where no valid colour is expected.
        QTest::addColumn<double>("t");

        const QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        QTest::newRow("invalid") << QDateTime() << -1.0;
        QTest::newRow("now") << now << 0.0;
        QTest::newRow("future") << now.addDays(10) << 0.0;
        QTest::newRow("far future") << now.addDays(1000) << 0.0;
        // Less than a day old still counts as age 0 and gives the hottest colour unblended.
        QTest::newRow("half a day") << now.addSecs(-12 * 3600) << 0.0;
        // The rows fit log10(1 + days / 30) / log10(1 + 1095 / 30). For 30 days that is 0.301 /
        // 1.574, about 0.19, which puts red at roughly 177 between 208 and 48. From 1095 days on
        // the result stays at 1.
        QTest::newRow("30 days") << now.addDays(-30) << std::log10(2.0) / std::log10(37.5);
        QTest::newRow("1095 days") << now.addDays(-1095) << 1.0;
        QTest::newRow("5000 days") << now.addDays(-5000) << 1.0;
    }

    void thermometerColor()
    {
        QFETCH(QDateTime, time);
        QFETCH(double, t);
        loadPreferences();
        // Must be the same moment as in the data slot, because the ages of the rows are counted
        // from it.
        const QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        // The defaults of the two colour preferences, repeated from valueCases(); a change there
        // has to be made here too.
        const QColor hottest(208, 64, 64, 176);
        const QColor coolest(48, 80, 208, 32);
        const QColor color = Preferences::thermometerColor(time, now);
        if (t < 0)
            QVERIFY(!color.isValid());
        else if (t == 0)
            QCOMPARE(color, hottest);
        else if (t == 1)
            QCOMPARE(color, coolest);
        else
            QVERIFY2(nearColor(color, mixed(coolest, hottest, t)), qPrintable(color.name(QColor::HexArgb)));
    }

    // Uses the form without a given "now", which goes by the clock. The ages lie far from any
    // limit, 2000 days back and one day ahead, so the time that passes during the test does not
    // matter.
    void thermometerColorFollowsPreferences()
    {
        loadPreferences();
        Preferences::thermometerHottestColor.setValue(QColor(255, 255, 255));
        Preferences::thermometerCoolestColor.setValue(QColor(0, 0, 0, 0));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(Preferences::thermometerColor(now.addDays(-2000)), QColor(0, 0, 0, 0));
        QCOMPARE(Preferences::thermometerColor(now.addDays(1)), QColor(255, 255, 255));
    }

    // Number fields turn into zeros and name fields into one long name, while separators stay as
    // they are. A single d gives two zeros, because the day may have two digits.
    void widestDatePattern_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Custom formats are written in the program's own letters.
        QTest::newRow("d.M.yyyy") << "d.m.yyyy" << "00.00.0000";
        QTest::newRow("yyyy-MM-dd") << "yyyy-mm-dd" << "0000-00-00";
        QTest::newRow("dd/MM/yy") << "dd/mm/yy" << "00/00/00";
        QTest::newRow("dddd d MMMM") << "dddd d mmmm" << "Wednesday 00 September";
        QTest::newRow("ddd, d. MMM yyyy") << "ddd, d. mmm yyyy" << "Wed, 00. May 0000";
    }

    void widestDatePattern()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        loadPreferences();
        CorePreferences::useCustomDateFormat.setValue(true);
        CorePreferences::setCustomDateFormat(format);
        // Called after the format has been set, because the pattern is computed here and
        // widestDatePattern() only hands it out.
        Preferences::updateWidestDatePattern();
        QCOMPARE(Preferences::widestDatePattern(), expected);
    }

    // Checks the sample texts for a date and time column. The two basic ones are always there;
    // switching the special labels on adds three more, and "today" and "yesterday" take the place
    // of the date while the time part stays.
    void dateTimePlaceholders()
    {
        loadPreferences();
        CorePreferences::useCustomDateFormat.setValue(true);
        CorePreferences::setCustomDateFormat(QStringLiteral("yyyy-mm-dd"));
        CorePreferences::useCustomTimeFormat.setValue(true);
        CorePreferences::setCustomTimeFormat(QStringLiteral("HH:MM:SS"));
        Preferences::updateWidestDatePattern();

        CorePreferences::useSpecialTimeDateLabels.setValue(false);
        QCOMPARE(Preferences::formatDateTimePlaceholders(),
                 QStringList({CorePreferences::notAvailableLabel(), QStringLiteral("0000-00-00 00:00:00")}));
        CorePreferences::useSpecialTimeDateLabels.setValue(true);
        QCOMPARE(Preferences::formatDateTimePlaceholders(),
                 QStringList({CorePreferences::notAvailableLabel(), QStringLiteral("0000-00-00 00:00:00"),
                              CorePreferences::justNowTimeLabel(),
                              CorePreferences::todayDateLabel() + QStringLiteral(" 00:00:00"),
                              CorePreferences::yesterdayDateLabel() + QStringLiteral(" 00:00:00")}));
    }

    // Folder names get brackets only when the preference is on. Rows with an odd index get the
    // alternate background, and none does once the preference is off.
    void formatHelpers()
    {
        loadPreferences();
        QCOMPARE(Preferences::formatDirName(QStringLiteral("docs")), QStringLiteral("docs"));
        Preferences::dirsInBrackets.setValue(true);
        QCOMPARE(Preferences::formatDirName(QStringLiteral("docs")), QStringLiteral("[docs]"));

        QVERIFY(!Preferences::hasAlternatedBackground(0));
        QVERIFY(Preferences::hasAlternatedBackground(1));
        QVERIFY(!Preferences::hasAlternatedBackground(2));
        Preferences::alternatingBackground.setValue(false);
        QVERIFY(!Preferences::hasAlternatedBackground(1));
    }

    // The answer depends on the extension, in any letter case, and on the switch for its kind.
    // Each row that tests one switch sets the other the opposite way, so a mix-up of the two would
    // show.
    void providesThumbnail_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("images");
        QTest::addColumn<bool>("pdfs");
        QTest::addColumn<bool>("expected");
        QTest::newRow("PDF in capitals") << "/d/a.PDF" << false << true << true;
        QTest::newRow("pdf off") << "/d/a.pdf" << true << false << false;
        QTest::newRow("JPG") << "/d/a.JPG" << true << false << true;
        QTest::newRow("images off") << "/d/a.png" << false << true << false;
        QTest::newRow("text") << "/d/a.txt" << true << true << false;
        // The file is named "pdf" but has no extension, so the name alone must not count.
        QTest::newRow("no extension") << "/d/pdf" << true << true << false;
    }

    // The files of the rows are not created, so the answer has to come from the path alone.
    void providesThumbnail()
    {
        QFETCH(QString, path);
        QFETCH(bool, images);
        QFETCH(bool, pdfs);
        QFETCH(bool, expected);
        loadPreferences();
        Preferences::thumbnailsForImages.setValue(images);
        Preferences::thumbnailsForPdfs.setValue(pdfs);
        QCOMPARE(Preferences::providesThumbnail(Path::fromString(path, false)), expected);
    }

    // --- Reset ---

    void resetGoesBackToDefaults()
    {
        // The high-DPI key must come before the group header, or it would be read as a key of the
        // "Preferences" group.
        QByteArray ini = "HighDpiScaleFactorRounding=2\n[Preferences]\n";
        for (const ValueCase& c : valueCases())
            ini += QByteArray(c.key) + '=' + c.stored + '\n';
        // 0 is Qt::ElideLeft, which differs from the default Qt::ElideMiddle.
        ini += "TextElideMode=0\n";
        startWith(ini);
        loadPreferences();
        const Path folder = Path::fromString(session().homeDir(), true);
        Preferences::setThumbnailMode(folder, true);
        Preferences::setSortingForFolder(folder, {2, Qt::DescendingOrder});
        Preferences::setFontPointSize(20);
        // One bookmark is removed and the rest are counted, so that a larger number after the
        // reset shows that the default bookmarks came back.
        CoreObjects::bookmarks()->remove(CoreObjects::bookmarks()->items().value(0).path);
        const int bookmarkCount = CoreObjects::bookmarks()->items().size();

        // The spies start here, after the changes above, so they record only what the reset sends.
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        QSignalSpy application(Preferences::instance(), &Preferences::applicationFontChanged);
        QSignalSpy fixed(Preferences::instance(), &Preferences::fixedWidthFontChanged);
        // Puts a foreign style in place, so that finding the program's style afterwards is the
        // work of the reset.
        QApplication::setStyle(QStringLiteral("Fusion"));
        Preferences::reset();

        for (const ValueCase& c : valueCases()) {
            const QVariant actual = c.value();
            QVERIFY2(sameValue(actual, c.defaultValue),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.key), describe(actual))));
        }
        QCOMPARE(Preferences::textElideMode.value(), Qt::ElideMiddle);
        // Only the fonts remain, as they are written even when equal to the default. The folder's
        // thumbnail mode survives the reset although ThumbnailedDirs is not in this list, so it is
        // not kept under that key.
        QCOMPARE(preferenceKeys(),
                 QStringList({"Preferences/ApplicationFont", "Preferences/FixedWidthFont"}));
        QCOMPARE(QApplication::font(), Preferences::defaultFont());
        QCOMPARE(Preferences::fixedWidthFont().pointSize(), Preferences::defaultFont().pointSize());
        QVERIFY(QFontInfo(Preferences::fixedWidthFont()).fixedPitch());
        // A reset does not send changed(), though nearly every value is different afterwards; the
        // font signals come exactly once each.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(application.count(), 1);
        QCOMPARE(fixed.count(), 1);
        QVERIFY(hasProgramStyle());
        QVERIFY(CoreObjects::bookmarks()->items().size() > bookmarkCount);
        // Kept: the folders' memory and the high-DPI rounding.
        QVERIFY(Preferences::hasThumbnailMode(folder));
        // Sorting by column 2, descending, was set for this folder before the reset and must not
        // fall back.
        QCOMPARE(Preferences::sortingForFolder(folder), OB::Sorting({2, Qt::DescendingOrder}));
        QCOMPARE(Preferences::highDpiScaleFactorRounding(), 2);
    }
};

// The test class is defined in a .cpp file and uses Q_OBJECT, so its generated moc code has to be
// included below for the slots to be found and linked.
OB_GUI_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
