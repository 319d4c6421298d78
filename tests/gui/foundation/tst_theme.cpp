/*
 * Checks how a colour theme read from JSON becomes the application palette, and how the theme and
 * button shape preferences are stored. The tests write small theme files, apply them through the
 * static functions of Preferences, then compare the palette, the signal, the preference value and
 * the settings key. The palette and the settings are shared by the whole process, so tests first
 * bring them to a known state, often a palette that cannot pass for a correct result. Data
 * functions feed the test of the same name, one run per row.
 */
#include "gui/foundation/phantomstyle.h"
#include "gui/foundation/preferences.h"

#include "core/tasks/coreobjects.h"

#include "guitestmain.h"
#include "messagelog.h"
#include "preferencestesting.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>

using OB::Preferences;
using OB::Test::MessageLog;

namespace {

// Settings key of the stored theme. The tests look at its value after a theme is applied, and at
// its absence when the theme is "Light".
const char* const themeKey = "Preferences/ApplicationStyle";

// Asks the style rather than QApplication::palette(), because the latter is what applying a theme
// replaces.
QPalette standardPalette()
{
    return QApplication::style()->standardPalette();
}

// A palette that no theme file of the tests gives.
QPalette oddPalette()
{
    // setColor() without a group writes all three groups, so a Window or Text colour left over
    // from here is noticed in each of them.
    QPalette palette = standardPalette();
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(4, 5, 6));
    return palette;
}

// JSON written with single quotes.
QByteArray json(const char* text)
{
    // Every single quote is replaced, so a JSON string in these tests cannot hold an apostrophe of
    // its own.
    return QByteArray(text).replace('\'', '"');
}

// The theme must appear exactly as it was handed to applyTheme(), name or path. Whatever reason
// stands between the two parts is left open.
bool isThemeFailure(const QString& line, const QString& theme)
{
    return line.startsWith(QStringLiteral("Error: Loading of theme \"%1\"").arg(theme))
        && line.endsWith(QStringLiteral("failed."));
}

}

class ThemeTest : public OB::Test::PreferencesTest
{
    Q_OBJECT

private:
    // One folder for the whole test object: files stay from row to row, and a test that writes the
    // same name again relies on overwriting.
    QTemporaryDir m_dir;

    // The base set-up has to come first, since the preferences are loaded from what it prepares.
    void initFunction() override
    {
        PreferencesTest::initFunction();
        loadPreferences();
    }

    // Gives the full path of the written file, or a null string when writing fails.
    QString writeTheme(const QString& name, const QByteArray& json)
    {
        const QString path = m_dir.filePath(name);
        if (!OB::Test::writeFile(path, json))
            return QString();
        return path;
    }

private slots:
    void colors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("role");
        // Per group: the colour, or an invalid one for the standard colour.
        QTest::addColumn<QColor>("active");
        QTest::addColumn<QColor>("inactive");
        QTest::addColumn<QColor>("disabled");
        const QColor red(255, 0, 0);
        // A default-constructed QColor is invalid; colors() takes that as the mark for the style's
        // own colour of the group being checked.
        const QColor standard;
        const int text = QPalette::Text;
        QTest::newRow("normal sets all groups") << json("{'Normal': {'Text': [255, 0, 0]}}") << text
                                                << red << red << red;
        // "Normal" fills all three groups, yet the more specific "Disabled" wins although it
        // stands first in the text: active and inactive are red, disabled stays green.
        QTest::newRow("disabled after normal")
            << json("{'Disabled': {'Text': '#00ff00'}, 'Normal': {'Text': [255, 0, 0]}}") << text << red
            << red << QColor(0, 255, 0);
        // Only the inactive group turns blue; the disabled one keeps #123456 from "Normal".
        QTest::newRow("inactive after normal")
            << json("{'Normal': {'Base': '#123456'}, 'Inactive': {'Base': 'blue'}}") << int(QPalette::Base)
            << QColor(0x12, 0x34, 0x56) << QColor(Qt::blue) << QColor(0x12, 0x34, 0x56);
        QTest::newRow("alpha") << json("{'Normal': {'Window': [1, 2, 3, 128]}}") << int(QPalette::Window)
                               << QColor(1, 2, 3, 128) << QColor(1, 2, 3, 128) << QColor(1, 2, 3, 128);
        // Each digit of the short form is doubled, so #abc means aa, bb, cc.
        QTest::newRow("short hex") << json("{'Normal': {'Text': '#abc'}}") << text << QColor(0xaa, 0xbb, 0xcc)
                                   << QColor(0xaa, 0xbb, 0xcc) << QColor(0xaa, 0xbb, 0xcc);
        // With eight digits the alpha comes first: 0x80 is 128, followed by ff0000.
        QTest::newRow("hex with alpha") << json("{'Normal': {'Text': '#80ff0000'}}") << text
                                        << QColor(255, 0, 0, 128) << QColor(255, 0, 0, 128) << QColor(255, 0, 0, 128);
        QTest::newRow("all fifteen roles")
            << json("{'Normal': {'PlaceholderText': 'red', 'LinkVisited': 'red', 'ToolTipText': 'red'}}")
            << int(QPalette::PlaceholderText) << red << red << red;
        // A component out of range rejects the colour as a whole. Clamping 300 to 255 would give
        // red here instead of the standard colour.
        QTest::newRow("component above 255") << json("{'Normal': {'Text': [300, 0, 0]}}") << text
                                             << standard << standard << standard;
        QTest::newRow("component below 0") << json("{'Normal': {'Text': [-1, 0, 0]}}") << text << standard
                                           << standard << standard;
        // An array needs three or four components; two or five leave the role at its standard
        // colour.
        QTest::newRow("two components") << json("{'Normal': {'Text': [0, 0]}}") << text << standard
                                        << standard << standard;
        QTest::newRow("five components") << json("{'Normal': {'Text': [0, 0, 0, 0, 0]}}") << text
                                         << standard << standard << standard;
        // Unlike a component out of range, one that is not a whole number does not reject the
        // colour: 10.5 becomes 0 and the other two stay, giving (0, 7, 9).
        QTest::newRow("fraction counts as 0") << json("{'Normal': {'Text': [10.5, 7, 9]}}") << text
                                              << QColor(0, 7, 9) << QColor(0, 7, 9) << QColor(0, 7, 9);
        QTest::newRow("text element counts as 0") << json("{'Normal': {'Text': ['x', 5, 6]}}") << text
                                                  << QColor(0, 5, 6) << QColor(0, 5, 6) << QColor(0, 5, 6);
        // Values that are neither a string nor an array give no colour, but the theme is still
        // applied and the role keeps its standard colour.
        QTest::newRow("number") << json("{'Normal': {'Text': 16711680}}") << text << standard << standard
                                << standard;
        QTest::newRow("boolean") << json("{'Normal': {'Text': true}}") << text << standard << standard
                                 << standard;
        QTest::newRow("null") << json("{'Normal': {'Text': null}}") << text << standard << standard
                              << standard;
        QTest::newRow("object") << json("{'Normal': {'Text': {'r': 1}}}") << text << standard << standard
                                << standard;
        QTest::newRow("no colour name") << json("{'Normal': {'Text': 'reddish'}}") << text << standard
                                        << standard << standard;
        QTest::newRow("role not read from files")
            << json("{'Normal': {'Shadow': 'red', 'Text': 'red'}}") << int(QPalette::Shadow) << standard
            << standard << standard;
        // The file still counts as a theme because its object has members, in contrast to the "{}"
        // of failures_data(), which is refused.
        QTest::newRow("group not an object") << json("{'Normal': 'red', 'Extra': 1}") << text << standard
                                             << standard << standard;
    }

    void colors()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, role);
        QFETCH(QColor, active);
        QFETCH(QColor, inactive);
        QFETCH(QColor, disabled);
        // Colours that survive from this palette would show that the theme was laid over the old
        // palette instead of the standard one.
        QApplication::setPalette(oddPalette());
        const QString path = writeTheme(QStringLiteral("colors.json"), json);
        // Created after setPalette(), so that it counts only what applyTheme() emits.
        QSignalSpy changed(Preferences::instance(), &Preferences::paletteChanged);
        QVERIFY(Preferences::applyTheme(path));

        const QPalette palette = QApplication::palette();
        const QPalette standard = standardPalette();
        // An invalid expected colour is replaced by the standard one of the same group, as the
        // style may colour its groups differently. The brush must be solid, since a colour alone
        // would not show a pattern.
        const auto check = [&](QPalette::ColorGroup group, const QColor& expected) {
            const auto r = QPalette::ColorRole(role);
            return palette.color(group, r) == (expected.isValid() ? expected : standard.color(group, r))
                && palette.brush(group, r).style() == Qt::SolidPattern;
        };
        QVERIFY(check(QPalette::Active, active));
        QVERIFY(check(QPalette::Inactive, inactive));
        QVERIFY(check(QPalette::Disabled, disabled));
        // Everything else from the style, not from the palette before.
        QCOMPARE(palette.color(QPalette::Active, QPalette::Mid), standard.color(QPalette::Active, QPalette::Mid));
        // The "alpha" row sets Window itself; in the other rows it must be the standard colour and
        // not the (1, 2, 3) set above.
        if (role != QPalette::Window)
            QCOMPARE(palette.color(QPalette::Window), standard.color(QPalette::Window));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QPalette>(), palette);
        QCOMPARE(Preferences::applicationTheme.value(), path);
        QCOMPARE(OB::CoreObjects::settings()->value(QLatin1String(themeKey)).toString(), path);
    }

    // An object with no known group is accepted and gives the plain standard palette.
    void onlyUnknownMember()
    {
        QApplication::setPalette(oddPalette());
        QVERIFY(Preferences::applyTheme(writeTheme(QStringLiteral("odd.json"), json("{'Colours': {'Text': 'red'}}"))));
        QCOMPARE(QApplication::palette(), standardPalette());
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("not JSON") << QByteArray("Normal: Text = red");
        QTest::newRow("array") << json("[{'Normal': {'Text': 'red'}}]");
        QTest::newRow("empty file") << QByteArray();
        // Not file content but a mark: failures() turns it into a path that is never written. The
        // row before it does create a file, of zero length.
        QTest::newRow("missing file") << QByteArray("missing");
    }

    void failures()
    {
        QFETCH(QByteArray, json);
        const QString path = json == "missing" ? m_dir.filePath(QStringLiteral("gone.json"))
                                               : writeTheme(QStringLiteral("bad.json"), json);
        // A theme other than the default is in force first, so both a reset to "Light" and a
        // half-applied file would be noticed.
        QVERIFY(Preferences::applyTheme(QStringLiteral("Dark")));
        const QPalette before = QApplication::palette();
        QSignalSpy changed(Preferences::instance(), &Preferences::paletteChanged);
        {
            // The inner block limits the log to the one call that should complain.
            MessageLog log;
            QVERIFY(!Preferences::applyTheme(path));
            const QStringList critical = log.messages(QtCriticalMsg);
            QCOMPARE(critical.size(), 1);
            QVERIFY2(isThemeFailure(critical.at(0), path), qPrintable(critical.at(0)));
        }
        QCOMPARE(QApplication::palette(), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Dark"));
    }

    // A name is a file of the themes folder, wherever else such a file lies;
    // a text with a "/" is the file itself.
    void nameOrPath()
    {
        const QByteArray red = json("{'Normal': {'Text': 'red'}}");
        // Both files lie in what becomes the current folder, so a bare "Mine" would be found there
        // if names were looked up relative to it, with or without ".json".
        QVERIFY(!writeTheme(QStringLiteral("Mine.json"), red).isEmpty());
        QVERIFY(!writeTheme(QStringLiteral("Mine"), red).isEmpty());
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Results are kept and checked later, because a failing QVERIFY returns at once and would
        // leave the process in the temporary folder.
        bool appliedByName = false;
        bool appliedByPath = false;
        {
            MessageLog log;
            appliedByName = Preferences::applyTheme(QStringLiteral("Mine"));
            appliedByPath = Preferences::applyTheme(QStringLiteral("./Mine.json"));
        }
        QVERIFY(QDir::setCurrent(cwd));
        QVERIFY(!appliedByName);
        QVERIFY(appliedByPath);
        QCOMPARE(QApplication::palette().color(QPalette::Text), QColor(Qt::red));
    }

    void builtInThemes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Light") << "Light";
        QTest::newRow("Dark") << "Dark";
    }

    // Complete and readable: every role is named, text stands out from its
    // background, and "Light" is the value that is not stored.
    void builtInThemes()
    {
        QFETCH(QString, theme);
        // Applying "Dark" first stores the key, so the "Light" row shows that the key is removed
        // and not merely never written.
        QVERIFY(Preferences::applyTheme(QStringLiteral("Dark")));
        QVERIFY(Preferences::applyTheme(theme));
        QSettings* settings = OB::CoreObjects::settings();
        QCOMPARE(settings->contains(QLatin1String(themeKey)), theme != QStringLiteral("Light"));

        const QString file = Preferences::themesDir() + QLatin1Char('/') + theme + QStringLiteral(".json");
        // Read from the file itself: in the palette, a role the theme forgets would be hidden by
        // the style's colour.
        const QJsonObject normal = QJsonDocument::fromJson(OB::Test::readFile(file)).object().value("Normal").toObject();
        QCOMPARE(normal.size(), 15);
        const QPalette palette = QApplication::palette();
        // Difference of the HSL lightness, from 0 for equal lightness to 255 for black on white.
        const auto contrast = [&](QPalette::ColorGroup group, QPalette::ColorRole fg, QPalette::ColorRole bg) {
            return std::abs(palette.color(group, fg).lightness() - palette.color(group, bg).lightness());
        };
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QVERIFY(contrast(group, QPalette::Text, QPalette::Base) > 120);
            QVERIFY(contrast(group, QPalette::WindowText, QPalette::Window) > 120);
            QVERIFY(contrast(group, QPalette::ButtonText, QPalette::Button) > 120);
            QVERIFY(contrast(group, QPalette::HighlightedText, QPalette::Highlight) > 60);
        }
        QVERIFY(contrast(QPalette::Disabled, QPalette::Text, QPalette::Base) > 40);
    }

    void storedThemeFallsBack()
    {
        startWith("[Preferences]\nApplicationStyle=/gone/theme.json\n");
        // Loading must replace this palette even though the stored theme cannot be read.
        QApplication::setPalette(oddPalette());
        {
            MessageLog log;
            loadPreferences();
            const QStringList critical = log.messages(QtCriticalMsg);
            QCOMPARE(critical.size(), 1);
            QVERIFY(isThemeFailure(critical.at(0), QStringLiteral("/gone/theme.json")));
        }
        QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Light"));
        QVERIFY(!OB::CoreObjects::settings()->contains(QLatin1String(themeKey)));
        // Kept to compare with "Light" applied by name: falling back must give the very same
        // palette.
        const QPalette fallback = QApplication::palette();
        QVERIFY(fallback != oddPalette());
        QVERIFY(Preferences::applyTheme(QStringLiteral("Light")));
        QCOMPARE(QApplication::palette(), fallback);
    }

    void storedThemeAtLoad()
    {
        startWith("[Preferences]\nApplicationStyle=Dark\n");
        loadPreferences();
        QVERIFY(hasProgramStyle());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x2b, 0x2d, 0x30));
    }

    void buttonShapes()
    {
        spoilButtonStyle();
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        Preferences::setRoundedButtons(0.5);
        QVERIFY(buttonStyleFollowsValues());
        // The rounding is stored as a fraction but handed to the style as a length: 0.5 with a
        // widget height of 24 would give 12. The gradient below is passed on unscaled.
        QCOMPARE(qApp->property(OB::PhantomStyle::buttonRoundingProperty()).toDouble(),
                 0.5 * Preferences::baseWidgetHeight());
        QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("Preferences/RoundedButtons")).toDouble(), 0.5);
        Preferences::setButtonGradient(0.3);
        QCOMPARE(qApp->property(OB::PhantomStyle::buttonGradientProperty()).toDouble(), 0.3);
        // The defaults leave no keys.
        Preferences::setRoundedButtons(0.2);
        Preferences::setButtonGradient(0.0);
        QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("Preferences/RoundedButtons")));
        QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("Preferences/ButtonGradient")));
        QVERIFY(buttonStyleFollowsValues());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class.
OB_GUI_TEST_MAIN(ThemeTest)

#include "tst_theme.moc"
