/*
 * Checks how the preferences pick up their surroundings: the language, the desktop's icon theme,
 * installed terminals and editors, file-type colours and the network proxy. A typical test writes
 * a settings text, puts fake programs in place, loads the preferences, and then compares the
 * static preference values with what was stored in the settings. The order matters, because
 * loading is the moment when settings are read and desktop programs are asked. Much of the state
 * is global to the process, such as the icon theme name, the active translation and the proxy
 * factory, so tests set a known value before they look for a change.
 */
#include "gui/foundation/preferences.h"

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/result.h"
#include "core/tasks/coreobjects.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "iconthemefixture.h"
#include "preferencestesting.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTemporaryDir>

using OB::CoreObjects;
using OB::Path;
using OB::PathInfo;
using OB::Preferences;
using OB::Result;
using OB::Test::FakeProgram;
using OB::Test::MessageLog;
using OB::Test::ScopedEnvironmentVariable;
using OB::Test::writeFile;

namespace {

// The comparisons are on the exact text, so wording and folder must match the warning character by
// character.
QString translationWarning(const QString& name)
{
    return QStringLiteral("failed to load translation '%1' from '%2'").arg(name, Preferences::translationsDir());
}

// What "gio mime text/plain" prints for a type with one recommended entry.
QByteArray gioOutput(const QByteArray& id)
{
    // The escapes are the UTF-8 bytes of curly quotation marks. A hex escape runs on as long as
    // hex digits follow, so it ends here only because "t" and ":" are not hex digits; a type
    // starting with a letter from a to f would need a split literal.
    return "Default application for \xe2\x80\x9ctext/plain\xe2\x80\x9d: " + id
           + "\nRegistered applications:\n\t" + id + "\nRecommended applications:\n\t" + id + '\n';
}

}

// Qt Test runs each private slot as a test and takes the rows for a slot from the one with the
// same name plus "_data". The column names there must match the QFETCH names, and the types must
// match too.
class TestPreferencesDesktop : public OB::Test::PreferencesTest
{
    Q_OBJECT

private slots:
    // --- Translations ---

    void defaultLanguage_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("expected");
        // The part from the last underscore on is cut off: "de_DE" becomes "de", and a translation
        // of that name exists.
        QTest::newRow("de_DE") << "de_DE" << "de";
        // Without an underscore there is nothing to cut, and the result is English even though a
        // German translation exists.
        QTest::newRow("without territory") << "de" << "en";
        QTest::newRow("no translation") << "xx_YY" << "en";
        QTest::newRow("C") << "C" << "en";
        QTest::newRow("empty") << "" << "en";
        // Only one part is cut, so "de_DE_x" leaves "de_DE", for which there is no translation.
        QTest::newRow("cut at the last _") << "de_DE_x" << "en";
    }

    void defaultLanguage()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, expected);
        // Guards the table: without the German catalogue the first row would fail for a reason
        // that has nothing to do with the locale name.
        QVERIFY(Preferences::translationExists(QStringLiteral("de")));
        QCOMPARE(Preferences::defaultLanguage(localeName), expected);
    }

    void translationExists()
    {
        QVERIFY(Preferences::translationExists(QStringLiteral("de")));
        QVERIFY(!Preferences::translationExists(QStringLiteral("xx")));
        QVERIFY(!Preferences::translationExists(QString()));
        // A folder of that name is no translation.
        QVERIFY(QDir().mkpath(Preferences::translationsDir() + QStringLiteral("/ombrix_zz.qm")));
        QVERIFY(!Preferences::translationExists(QStringLiteral("zz")));
        // The translations folder is shared with the other tests, so the decoy folder is taken
        // away again.
        QDir().rmdir(Preferences::translationsDir() + QStringLiteral("/ombrix_zz.qm"));
    }

    // One warning per missing file, at each application.
    void applyTranslation()
    {
        loadPreferences();
        // Taken before any language is set, as the reference for the later steps.
        const QString english = Result(Result::CanceledByUser).errorMessage();
        QCOMPARE(english, QStringLiteral("Canceled by user."));
        {
            MessageLog log;
            Preferences::language.setValue(QStringLiteral("de"));
            Preferences::applyTranslation();
            // The application's own German catalogue loads, so the one warning is about the
            // toolkit's catalogue. Each step has its own block and its own log, so that warnings
            // of one language don't count for the next.
            QCOMPARE(log.messages(QtWarningMsg), QStringList({translationWarning(QStringLiteral("qtbase_de"))}));
        }
        QCOMPARE(Result(Result::CanceledByUser).errorMessage(), QStringLiteral("Vom Benutzer abgebrochen."));
        {
            // English has a catalogue of its own, so the language list offers
            // the way back from German.
            MessageLog log;
            Preferences::language.setValue(QStringLiteral("en"));
            Preferences::applyTranslation();
            QCOMPARE(log.messages(QtWarningMsg), QStringList({translationWarning(QStringLiteral("qtbase_en"))}));
        }
        QCOMPARE(Result(Result::CanceledByUser).errorMessage(), english);
        {
            MessageLog log;
            Preferences::language.setValue(QStringLiteral("xx"));
            Preferences::applyTranslation();
            // Here both catalogues are missing. The list comparison also fixes the order: the
            // toolkit's file is tried before the application's.
            QCOMPARE(log.messages(QtWarningMsg), QStringList({translationWarning(QStringLiteral("qtbase_xx")),
                                                              translationWarning(QStringLiteral("ombrix_xx"))}));
        }
        // An unknown language leaves the English texts in place instead of failing.
        QCOMPARE(Result(Result::CanceledByUser).errorMessage(), english);
    }

    // A stored language takes effect through loading alone, without a call to applyTranslation.
    void translationAtLoad()
    {
        startWith("[Preferences]\nLanguage=de\n");
        {
            MessageLog log;
            loadPreferences();
            QCOMPARE(log.messages(QtWarningMsg), QStringList({translationWarning(QStringLiteral("qtbase_de"))}));
        }
        QCOMPARE(Result(Result::UnknownError).errorMessage(), QStringLiteral("Unbekannter Fehler."));
        // Dropping the preferences must also take the translation out of the application, or
        // German texts would leak into later tests.
        dropPreferences();
        QCOMPARE(Result(Result::UnknownError).errorMessage(), QStringLiteral("Unknown error."));
    }

    // --- Icon theme ---

    void iconThemeFromDesktop_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        // The line break and the single quotes around the name are both removed.
        QTest::newRow("quoted") << QByteArray("'Yaru'\n") << 0 << "Yaru";
        QTest::newRow("unquoted") << QByteArray("Papirus\n") << 0 << "Papirus";
        // The output is a usable name, but the exit code of 1 makes it count for nothing.
        QTest::newRow("failing") << QByteArray("'Yaru'\n") << 1 << "Before";
        QTest::newRow("nothing") << QByteArray() << 0 << "Before";
        // Removing the quotes leaves an empty name, which must not replace the current theme.
        QTest::newRow("quotes only") << QByteArray("''\n") << 0 << "Before";
    }

    void iconThemeFromDesktop()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // Must exist before the preferences are loaded, because the program is run during loading.
        FakeProgram gsettings(QStringLiteral("gsettings"), output, exitCode);
        QVERIFY(gsettings.isValid());
        // A marker name: if it is still there after loading, the desktop's answer was not used.
        QIcon::setThemeName(QStringLiteral("Before"));
        loadPreferences();
        QCOMPARE(QIcon::themeName(), expected);
        // The desktop is asked exactly once per load, also when its answer is useless.
        QCOMPARE(gsettings.calls().size(), 1);
        QCOMPARE(gsettings.calls().at(0).arguments,
                 QStringList({"get", "org.gnome.desktop.interface", "icon-theme"}));
    }

    // Where no desktop names a theme the toolkit keeps the fallback theme,
    // which draws every file alike: the first installed theme with icons of
    // file types takes its place, never one of cursors only.
    void iconThemeInstalledWhereTheDesktopNamesNone_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("the fallback") << "hicolor";
        QTest::newRow("none") << "";
    }

    void iconThemeInstalledWhereTheDesktopNamesNone()
    {
        QFETCH(QString, before);
        OB::Test::IconThemeFixture installed;
        QVERIFY(installed.isValid());
        const QString icons = installed.dataDir() + QStringLiteral("/icons/");
        // The fallback theme declares a folder of file-type icons too, so having such icons is not
        // enough to be chosen; the fallback itself has to be passed over.
        QVERIFY(writeFile(icons + QStringLiteral("hicolor/index.theme"),
                          "[Icon Theme]\nName=Hicolor\nDirectories=16x16/mimetypes\n"));
        // This theme lists no icon directories, which makes it the cursor-only case that must be
        // skipped.
        QVERIFY(writeFile(icons + QStringLiteral("a-cursors/index.theme"), "[Icon Theme]\nName=Cursors\nInherits=hicolor\n"));
        // No output and a failing exit code stand for a desktop that names no theme.
        FakeProgram gsettings(QStringLiteral("gsettings"), QByteArray(), 1);
        QVERIFY(gsettings.isValid());
        QIcon::setThemeName(before);
        loadPreferences();
        QCOMPARE(QIcon::themeName(), OB::Test::IconThemeFixture::themeName());
    }

    void iconThemeChosen()
    {
        // The fake offers a different theme, so that a wrongly asked desktop would show up both in
        // the theme name and in the number of calls.
        FakeProgram gsettings(QStringLiteral("gsettings"), "'Yaru'\n");
        startWith("[Preferences]\nIconTheme=Breeze\n");
        loadPreferences();
        QCOMPARE(QIcon::themeName(), QStringLiteral("Breeze"));
        QCOMPARE(gsettings.calls().size(), 0);

        // Taken at the next load, not at once.
        Preferences::instance()->setIconTheme(QStringLiteral("Papirus"));
        QCOMPARE(QIcon::themeName(), QStringLiteral("Breeze"));
        // The choice is stored at once, although the icons on display change later.
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/IconTheme")).toString(),
                 QStringLiteral("Papirus"));
        // Icons of the desktop's theme are asked again.
        cacheActionIcon();
        Preferences::instance()->applyIconTheme();
        QCOMPARE(QIcon::themeName(), QStringLiteral("Papirus"));
        QVERIFY(iconCachesCleared());
        // "System" is not written as a value; choosing it removes the key from the settings.
        Preferences::instance()->setIconTheme(QStringLiteral("System"));
        QVERIFY(!CoreObjects::settings()->contains(QStringLiteral("Preferences/IconTheme")));
    }

    // --- Terminal and text editor ---

    // The first of each list that is installed; nothing of them is run.
    void programsFromLists_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("editor");
        QTest::newRow("none") << QStringList() << "" << "";
        QTest::newRow("one terminal") << QStringList({"xfce4-terminal"}) << "xfce4-terminal" << "";
        // The installed names are deliberately given in another order than the expected choice:
        // "lxterminal" comes first here, yet "konsole" wins, so the order of the preferences' own
        // list decides.
        QTest::newRow("first terminal of the list") << QStringList({"lxterminal", "konsole"}) << "konsole" << "";
        QTest::newRow("the desktop's terminal first")
            << QStringList({"gnome-terminal", "x-terminal-emulator"}) << "x-terminal-emulator" << "";
        // A terminal that is not on the list is not found, and the preference stays empty.
        QTest::newRow("others are not terminals") << QStringList({"xterm"}) << "" << "";
        QTest::newRow("vi") << QStringList({"vi"}) << "" << "vi";
        // All three are on the editor list; "xed" comes before "nano" and "vi" there, although it
        // is given last.
        QTest::newRow("first editor of the list") << QStringList({"vi", "nano", "xed"}) << "" << "xed";
        QTest::newRow("gedit first") << QStringList({"kate", "gedit", "konsole"}) << "konsole" << "gedit";
    }

    void programsFromLists()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, terminal);
        QFETCH(QString, editor);
        // The vector owns the fakes and keeps them in place until their calls have been counted.
        // Through the pointers it can grow without moving the fakes themselves.
        std::vector<std::unique_ptr<FakeProgram>> programs;
        for (const QString& name : installed)
            programs.push_back(std::make_unique<FakeProgram>(name));
        loadPreferences();
        QCOMPARE(Preferences::terminal.value(), terminal);
        QCOMPARE(Preferences::textEditor.value(), editor);
        // What was detected is also written to the settings. In rows without a match, a missing
        // key reads as an empty string too, so both cases pass.
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/Terminal")).toString(), terminal);
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/TextEditor")).toString(), editor);
        // Detection must only look whether a program is there; starting a terminal or editor while
        // loading would open windows.
        for (const auto& program : programs)
            QCOMPARE(program->calls().size(), 0);
    }

    // A stored name wins over detection: "konsole" is installed and would be found, but the user's
    // "my-terminal" is not replaced.
    void storedTerminalIsKept()
    {
        FakeProgram konsole(QStringLiteral("konsole"));
        startWith("[Preferences]\nTerminal=my-terminal\n");
        loadPreferences();
        QCOMPARE(Preferences::terminal.value(), QStringLiteral("my-terminal"));
    }

    void textEditorDetection_data()
    {
        QTest::addColumn<QByteArray>("gio");
        QTest::addColumn<int>("gioExit");
        QTest::addColumn<QString>("entryFolder");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("expected");

        // %F and %i are field codes of desktop entries, placeholders for files and the icon. They
        // are removed, so the expected command is "x --open".
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Notes\nExec=x --open %F %i\n";
        QTest::newRow("entry of the user") << gioOutput("notes.desktop") << 0 << "data-home" << entry << "x --open";
        QTest::newRow("entry of the system") << gioOutput("notes.desktop") << 0 << "data-dir" << entry << "x --open";
        // The id is recommended, but its entry is not in a searched folder, so the choice falls
        // back to the list of known editors, where "mousepad" is installed.
        QTest::newRow("entry outside the XDG folders")
            << gioOutput("notes.desktop") << 0 << "elsewhere" << entry << "mousepad";
        // The quotes must stay in the stored command, because the program's path contains a space.
        QTest::newRow("quoted program")
            << gioOutput("notes.desktop") << 0 << "data-home"
            << QByteArray("[Desktop Entry]\nExec=\"/opt/my notes/notes\" --new %U\n") << "\"/opt/my notes/notes\" --new";
        // Once the field code is removed no command is left, so the entry is treated as unusable.
        QTest::newRow("field codes only") << gioOutput("notes.desktop") << 0 << "data-home"
                                          << QByteArray("[Desktop Entry]\nExec=%f\n") << "mousepad";
        // Only the Exec line of the main group counts; the one in an action's group must not be
        // picked up.
        QTest::newRow("exec of an action only")
            << gioOutput("notes.desktop") << 0 << "data-home"
            << QByteArray("[Desktop Entry]\nName=Notes\n[Desktop Action New]\nExec=y %u\n") << "mousepad";
        // "gone.desktop" has no entry file, so the search goes on to the second recommended id.
        QTest::newRow("the next recommended entry")
            << QByteArray("Registered applications:\n\tgone.desktop\n\tnotes.desktop\n"
                          "Recommended applications:\n\tgone.desktop\n\tnotes.desktop\n")
            << 0 << "data-home" << entry
            << "x --open";
        // Joined to the applications folder, this id would lead back to the existing entry file.
        // The fallback shows that an id with a path in it is refused, not resolved.
        QTest::newRow("path as id") << gioOutput("../applications/notes.desktop") << 0 << "data-home" << entry
                                    << "mousepad";
        QTest::newRow("gio fails") << gioOutput("notes.desktop") << 1 << "data-home" << entry << "mousepad";
        QTest::newRow("nothing recommended")
            << QByteArray("No default applications for \xe2\x80\x9ctext/plain\xe2\x80\x9d\n") << 0 << "data-home" << entry
            << "mousepad";
    }

    // The desktop's editor comes only from the application entries of the XDG
    // folders, never from a file found elsewhere on the disk.
    void textEditorDetection()
    {
        QFETCH(QByteArray, gio);
        QFETCH(int, gioExit);
        QFETCH(QString, entryFolder);
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);

        QTemporaryDir dataDir;
        QVERIFY(dataDir.isValid());
        // The first folder doesn't exist, so the search has to go on to the second one in the
        // list.
        ScopedEnvironmentVariable dataDirs("XDG_DATA_DIRS", QStringLiteral("/nonexistent:") + dataDir.path());
        const QString folder = entryFolder == QLatin1String("data-home")
                                   ? qEnvironmentVariable("XDG_DATA_HOME")
                                   : entryFolder == QLatin1String("data-dir")
                                         ? dataDir.path()
                                         : session().homeDir() + QStringLiteral("/elsewhere");
        QVERIFY(writeFile(folder + QStringLiteral("/applications/notes.desktop"), entry));

        FakeProgram gioProgram(QStringLiteral("gio"), gio, gioExit);
        // Would report exactly where the entry lies, also for the "elsewhere" row. It is there to
        // prove that it is never asked.
        FakeProgram locate(QStringLiteral("locate"), (folder + QStringLiteral("/applications/notes.desktop\n")).toUtf8());
        // Both fallback editors are installed; rows expecting "mousepad" therefore also show that
        // it comes before "vi" in the list.
        FakeProgram mousepad(QStringLiteral("mousepad"));
        FakeProgram vi(QStringLiteral("vi"));
        loadPreferences();
        QCOMPARE(Preferences::textEditor.value(), expected);
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/TextEditor")).toString(), expected);
        // One question is enough, including the rows that end in the fallback.
        QCOMPARE(gioProgram.calls().size(), 1);
        QCOMPARE(gioProgram.calls().at(0).arguments, QStringList({"mime", "text/plain"}));
        QCOMPARE(locate.calls().size(), 0);
    }

    // --- File-type colours ---

    void fileTypeHighlight_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QColor>("expected");

        // Entries are separated by semicolons; each has a comma-separated list of extensions, a
        // colon and a colour.
        const QString help = QStringLiteral("jpg,jpeg:orange; png,tif,tiff:#A1B1FF");
        // The extension is compared without regard to case: "JPG" matches "jpg".
        QTest::newRow("help example, JPG") << help << "a.JPG" << false << true << QColor("orange");
        QTest::newRow("help example, tiff") << help << "scan.tiff" << false << true << QColor(0xA1, 0xB1, 0xFF);
        QTest::newRow("help example, folder") << help << "photos.jpg" << true << true << QColor();
        QTest::newRow("help example, off") << help << "a.jpg" << false << false << QColor();
        QTest::newRow("help example, other") << help << "a.gif" << false << true << QColor();
        // The whole name equals a listed extension, but without a dot it has none.
        QTest::newRow("help example, no extension") << help << "jpg" << false << true << QColor();
        // "PNG" and "png" are the same extension, so the third entry is a duplicate and red stays.
        QTest::newRow("first definition wins") << "png:red; gif:green; PNG:blue" << "b.png" << false << true
                                               << QColor("red");
        // An entry with two colons is dropped as a whole; "red" is not taken from it. The next row
        // shows that the entries after it still count.
        QTest::newRow("three parts") << "png:red:blue; gif:green" << "b.png" << false << true << QColor();
        QTest::newRow("after three parts") << "png:red:blue; gif:green" << "b.gif" << false << true
                                           << QColor("green");
        // An entry with an invalid colour doesn't occupy its extension, so the later valid one
        // applies.
        QTest::newRow("bad colour") << "png:nocolour; png:navy" << "b.png" << false << true << QColor("navy");
        // The empty item between the two commas stands for files without an extension, such as
        // "README". The next row is the counterpart without it.
        QTest::newRow("empty extension") << "txt,,md:navy" << "README" << false << true << QColor("navy");
        QTest::newRow("no empty extension") << "txt,md:navy" << "README" << false << true << QColor();
        // Empty entries between semicolons are skipped and don't stop the reading of later ones.
        QTest::newRow("empty entries") << ";;txt:red;;md:navy;" << "x.md" << false << true << QColor("navy");
        QTest::newRow("blanks") << "  txt , md  :  navy  " << "x.md" << false << true << QColor("navy");
        // The leading dot marks a hidden file and doesn't start an extension, so "bashrc" doesn't
        // match.
        QTest::newRow("hidden file") << "bashrc:red" << ".bashrc" << false << true << QColor();
    }

    void fileTypeHighlight()
    {
        QFETCH(QString, definition);
        QFETCH(QString, name);
        QFETCH(bool, isDir);
        QFETCH(bool, on);
        QFETCH(QColor, expected);
        loadPreferences();
        Preferences::fileTypeHighlightOn.setValue(on);
        Preferences::applyFileTypeHighlight(definition);
        // The path and the last argument both follow isDir, so that the two agree on whether this
        // is a folder.
        const PathInfo info(Path::fromString(QStringLiteral("/data/") + name, isDir), 0, 0, isDir ? 0x41ed : 0x81a4);
        // A default-constructed QColor is invalid and means that the entry gets no colour of its
        // own.
        QCOMPARE(Preferences::fileTypeHighlight(info), expected);
    }

    void fileTypeHighlightDefinitionIsStored()
    {
        startWith("[Preferences]\nFileTypeHighlightingOn=true\nFileTypeHighlightingDef=txt:red\n");
        loadPreferences();
        const PathInfo text(Path::fromString(QStringLiteral("/a.txt"), false), 0, 0, 0x81a4);
        // Loading alone is enough to make the stored definition effective.
        QCOMPARE(Preferences::fileTypeHighlight(text), QColor("red"));
        Preferences::applyFileTypeHighlight(QStringLiteral("txt:blue"));
        QCOMPARE(Preferences::fileTypeHighlight(text), QColor("blue"));
        QCOMPARE(CoreObjects::settings()->value(QStringLiteral("Preferences/FileTypeHighlightingDef")).toString(),
                 QStringLiteral("txt:blue"));
        // An empty definition clears the colours and removes the key, rather than storing an empty
        // value.
        Preferences::applyFileTypeHighlight(QString());
        QCOMPARE(Preferences::fileTypeHighlight(text), QColor());
        QVERIFY(!CoreObjects::settings()->contains(QStringLiteral("Preferences/FileTypeHighlightingDef")));
    }

    // --- Network proxy ---

    void networkProxy()
    {
        startWith("[Preferences]\nUseSystemProxyConfiguration=0\n");
        loadPreferences();
        // The proxy setting is global in Qt. It is set to the opposite of the stored value, so
        // that the check below can only pass if setupNetworkProxy changed it.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        {
            MessageLog log;
            Preferences::setupNetworkProxy();
            QCOMPARE(log.messages(QtInfoMsg), QStringList({"using system proxy configuration = false"}));
        }
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        {
            MessageLog log;
            // Sets the global switch against the stored value once more. This time it must stay: a
            // second setup does nothing and logs nothing.
            QNetworkProxyFactory::setUseSystemConfiguration(true);
            Preferences::setupNetworkProxy();
            QCOMPARE(log.messages(QtInfoMsg), QStringList());
            QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        }
        {
            // The value already stored is applied again at once.
            MessageLog log;
            Preferences::setProxyServerConfiguration(Preferences::ProxyServerConfiguration::NoProxy);
            QCOMPARE(log.messages(QtInfoMsg), QStringList({"using system proxy configuration = false"}));
            QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        }
        {
            MessageLog log;
            Preferences::setProxyServerConfiguration(Preferences::ProxyServerConfiguration::SystemConfiguration);
            QCOMPARE(log.messages(QtInfoMsg), QStringList({"using system proxy configuration = true"}));
            QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
            // The system configuration is the default and, like other defaults here, is kept by
            // having no key.
            QVERIFY(!CoreObjects::settings()->contains(QStringLiteral("Preferences/UseSystemProxyConfiguration")));
        }
    }

    // A number that matches no known configuration is read as no proxy, not as the default system
    // configuration.
    void unknownProxyConfigurationMeansNoProxy()
    {
        startWith("[Preferences]\nUseSystemProxyConfiguration=7\n");
        loadPreferences();
        MessageLog log;
        Preferences::setupNetworkProxy();
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it.
OB_GUI_TEST_MAIN(TestPreferencesDesktop)
#include "tst_preferencesdesktop.moc"
