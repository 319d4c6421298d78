/*
 * Follows a launch command from a desktop entry to a usable command line: the Exec value is read
 * from the file, split into arguments, stripped of field codes and joined again. The steps are
 * checked one by one and then together, where QProcess::splitCommand() has to give the same
 * arguments back. The remaining tests look up entries in the folders named by XDG_DATA_HOME and
 * XDG_DATA_DIRS. All files live in one temporary directory shared by the tests, and the reading
 * tests reuse one file name, so each row writes its content before it reads.
 */
#include "gui/foundation/desktopentry.h"

#include "guitestmain.h"
#include "preferencestesting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using OB::DesktopEntry;
using OB::Test::ScopedEnvironmentVariable;
using OB::Test::writeFile;

class TestDesktopEntry : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written for one row are still there for the next.
    QTemporaryDir m_dir;

    // Only builds the path; nothing is created, and the file may be absent, as missing.desktop is.
    QString dir(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private slots:
    void splitExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("plain") << "editor --new %F" << QStringList({"editor", "--new", "%F"});
        QTest::newRow("blanks and tabs") << "  editor \t -a   b  " << QStringList({"editor", "-a", "b"});
        QTest::newRow("quoted") << "\"/opt/my editor/ed\" \"two words\""
                                << QStringList({"/opt/my editor/ed", "two words"});
        // Without the C++ escapes the input is sh "a\"b\`c\$d\\e". Inside quotes a backslash
        // before a double quote, backtick, dollar sign or backslash is dropped and the character
        // itself stays.
        QTest::newRow("escapes in quotes") << "sh \"a\\\"b\\`c\\$d\\\\e\""
                                           << QStringList({"sh", "a\"b`c$d\\e"});
        // Before another character the backslash is kept, so this stays a backslash and an n and
        // does not become a line break.
        QTest::newRow("other backslash in quotes") << "sh \"a\\nb\"" << QStringList({"sh", "a\\nb"});
        // Empty quotes make an empty argument, whereas a run of blanks makes none.
        QTest::newRow("empty quotes") << "sh \"\" x" << QStringList({"sh", "", "x"});
        // Quotes do not end a word: the quoted part and the c behind it join what came before.
        QTest::newRow("quote inside a word") << "sh --name=\"a b\"c" << QStringList({"sh", "--name=a bc"});
        // An unclosed quote voids the whole line, including the arguments before it. The result
        // equals that of an empty line, so a caller cannot tell the two apart.
        QTest::newRow("unclosed quote") << "sh \"a b" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }

    void splitExec()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        QCOMPARE(DesktopEntry::splitExec(exec), expected);
    }

    void withoutFieldCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("files, URLs, icon")
            << QStringList({"x", "--open", "%F", "%i", "%f", "%U", "%u"}) << QStringList({"x", "--open"});
        QTest::newRow("caption and location") << QStringList({"x", "%c", "%k"}) << QStringList({"x"});
        QTest::newRow("deprecated") << QStringList({"x", "%d", "%D", "%n", "%N", "%v", "%m"}) << QStringList({"x"});
        // The whole argument goes, not just the code in it; otherwise the program would get a bare
        // --file= with no value.
        QTest::newRow("inside an argument") << QStringList({"x", "--file=%f", "-y"}) << QStringList({"x", "-y"});
        // A doubled percent sign becomes a single one, and the result is not looked at again: %%u
        // turns into the text %u and is kept, though %u alone would be dropped.
        QTest::newRow("percent sign") << QStringList({"x", "100%%", "%%u"}) << QStringList({"x", "100%", "%u"});
        QTest::newRow("lone percent sign") << QStringList({"x", "%"}) << QStringList({"x"});
        QTest::newRow("unknown code") << QStringList({"x", "%z"}) << QStringList({"x"});
    }

    void withoutFieldCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(DesktopEntry::withoutFieldCodes(arguments), expected);
    }

    void readExec_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=E\nExec=e %U\n") << "e %U";
        // Blanks around the equals sign and at the end of the line do not belong to the value.
        QTest::newRow("blanks around =") << QByteArray("[Desktop Entry]\nExec = e -x \n") << "e -x";
        // This is the file's own level of escapes, undone before any splitting: \s becomes a
        // blank, \t a tab, and the four backslashes become two, which splitExec() would then
        // reduce to one. The tab at the end survives, although plain blanks at the end of a line
        // are cut.
        QTest::newRow("string escapes")
            << QByteArray("[Desktop Entry]\nExec=e\\sa \"b\\\\\\\\c\" \\t\n") << "e a \"b\\\\c\" \t";
        QTest::newRow("comments") << QByteArray("# Exec=no\n[Desktop Entry]\n# Exec=no\nExec=yes\n") << "yes";
        // An Exec line counts only within the [Desktop Entry] group, whether an action group
        // stands before it, as here, or after it, as in the next row.
        QTest::newRow("action before the entry")
            << QByteArray("[Desktop Action New]\nExec=no\n[Desktop Entry]\nExec=yes\n") << "yes";
        QTest::newRow("action only") << QByteArray("[Desktop Entry]\nName=E\n[Desktop Action New]\nExec=no\n")
                                     << QString();
        // The key has to match as a whole, so neither a longer beginning nor a longer end will do.
        QTest::newRow("other key") << QByteArray("[Desktop Entry]\nTryExec=no\nExecX=no\nExec=yes\n") << "yes";
        QTest::newRow("first wins") << QByteArray("[Desktop Entry]\nExec=one\nExec=two\n") << "one";
        QTest::newRow("no group") << QByteArray("Exec=no\n") << QString();
    }

    void readExec()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QVERIFY(writeFile(dir(QStringLiteral("e.desktop")), content));
        QCOMPARE(DesktopEntry::readExec(dir(QStringLiteral("e.desktop"))), expected);
        // QCOMPARE takes a null and an empty string as equal, so the null result for a file that
        // cannot be read is checked on its own.
        QVERIFY(DesktopEntry::readExec(dir(QStringLiteral("missing.desktop"))).isNull());
    }

    void commandWithoutFieldCodes_data()
    {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("field codes") << QByteArray("x --open %F %i") << "x --open" << QStringList({"x", "--open"});
        // A program path with blanks has to be quoted again, or it would split into two arguments
        // when read back.
        QTest::newRow("blanks in the program")
            << QByteArray("\"/opt/my notes/notes\" --new %U") << "\"/opt/my notes/notes\" --new"
            << QStringList({"/opt/my notes/notes", "--new"});
        // The file holds "--title=a\\"b". Reading turns the two backslashes into one, splitting
        // then turns \" into a plain quote, and the argument is --title=a"b. In the command that
        // quote is written as three in a row, the form splitCommand() reads as one literal quote.
        QTest::newRow("quote in an argument")
            << QByteArray("x \"--title=a\\\\\"b\"") << "x \"--title=a\"\"\"b\"" << QStringList({"x", "--title=a\"b"});
        // When no argument is left the command is empty, just as for a line that cannot be split.
        QTest::newRow("nothing left") << QByteArray("%f %U") << "" << QStringList();
        QTest::newRow("unclosed quote") << QByteArray("x \"a") << "" << QStringList();
    }

    // The command reads back as the entry's arguments.
    void commandWithoutFieldCodes()
    {
        QFETCH(QByteArray, exec);
        QFETCH(QString, expected);
        QFETCH(QStringList, arguments);
        // The row's bytes go into the file unchanged, so they need the escapes of both the file
        // and the Exec line.
        QVERIFY(writeFile(dir(QStringLiteral("e.desktop")), "[Desktop Entry]\nExec=" + exec + '\n'));
        const QString command = DesktopEntry::commandWithoutFieldCodes(dir(QStringLiteral("e.desktop")));
        QCOMPARE(command, expected);
        QCOMPARE(QProcess::splitCommand(command), arguments);
    }

    void applicationFolders()
    {
        ScopedEnvironmentVariable home("XDG_DATA_HOME", QStringLiteral("/user/share/"));
        // The relative and the empty part are skipped. /user/share is already there as the user's
        // folder, and the slash at the end of that one must not make it count twice.
        ScopedEnvironmentVariable dirs("XDG_DATA_DIRS", QStringLiteral("/one:relative/dir::/two:/user/share"));
        QCOMPARE(DesktopEntry::applicationFolders(),
                 QStringList({"/user/share/applications", "/one/applications", "/two/applications"}));
    }

    // With no value in either variable the usual folders apply, the user's first and
    // /usr/local/share before /usr/share.
    void applicationFoldersByDefault()
    {
        ScopedEnvironmentVariable home("XDG_DATA_HOME", QString());
        ScopedEnvironmentVariable dirs("XDG_DATA_DIRS", QString());
        QCOMPARE(DesktopEntry::applicationFolders(),
                 QStringList({QDir::homePath() + QStringLiteral("/.local/share/applications"),
                              "/usr/local/share/applications", "/usr/share/applications"}));
    }

    // The expected path is relative to the temporary directory, and an empty one means that
    // nothing may be found. The first folder with a match wins, the user's before the system's.
    void findApplication_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the user's entry first") << "both.desktop" << "home/applications/both.desktop";
        QTest::newRow("system entry") << "system.desktop" << "system/applications/system.desktop";
        QTest::newRow("second system folder") << "late.desktop" << "late/applications/late.desktop";
        // This file exists, but its folder is named in neither variable.
        QTest::newRow("outside") << "outside.desktop" << "";
        QTest::newRow("folder of that name") << "folder.desktop" << "";
        QTest::newRow("not an entry") << "both" << "";
        // Simply appended to the user's folder, this would reach an existing file, so it is the id
        // that gets refused.
        QTest::newRow("path") << "../applications/both.desktop" << "";
        QTest::newRow("hidden") << ".both.desktop" << "";
        QTest::newRow("empty") << "" << "";
    }

    void findApplication()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // The files for the refused ids "both" and ".both.desktop" are written too, so those rows
        // fail on the name and not on a missing file.
        for (const char* file : {"home/applications/both.desktop", "system/applications/both.desktop",
                                 "system/applications/system.desktop", "late/applications/late.desktop",
                                 "outside/applications/outside.desktop", "home/applications/.both.desktop",
                                 "home/applications/both"}) {
            QVERIFY(writeFile(dir(QLatin1String(file)), "[Desktop Entry]\nExec=x\n"));
        }
        // mkpath() also succeeds when the folder exists, which it does from the second row on.
        QVERIFY(QDir().mkpath(dir(QStringLiteral("system/applications/folder.desktop"))));
        ScopedEnvironmentVariable home("XDG_DATA_HOME", dir(QStringLiteral("home")));
        ScopedEnvironmentVariable dirs("XDG_DATA_DIRS",
                                       dir(QStringLiteral("system")) + QLatin1Char(':') + dir(QStringLiteral("late")));
        // dir() of an empty text would give the temporary directory with a slash, so the empty
        // case is kept apart.
        QCOMPARE(DesktopEntry::findApplication(id), expected.isEmpty() ? QString() : dir(expected));
    }
};

OB_GUI_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
