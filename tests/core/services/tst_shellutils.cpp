/*
 * Checks what ShellUtils hands to the terminals and editors it starts. Small bash scripts take the
 * place of those programs: initTestCase() writes them into a folder at the front of PATH, and each
 * one records its arguments, working folder and one variable. A test calls openTerminal() or
 * openEditor(), waits for the record and compares it. The programs run in processes of their own,
 * so the tests that read a record delete the old one first and then poll, and cleanup() waits
 * until no started program is watched any longer.
 */
#include "core/paths/filenamecodec.h"
#include "core/services/shellutils.h"

#include "temptree.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using OB::ShellUtils;
using OB::Test::TempTree;

namespace {

// The line break at the start puts "read" on a line of its own, so that a command ending in "&",
// ";" or a comment can neither break nor swallow it. The second line break is inside the quotes
// and belongs to the prompt.
const QString pausePrompt = QStringLiteral("\nread -n1 -p \"\nPress any key to continue...\"");

}

// Stub terminals and editors on a private search path record their
// arguments, working folder and one environment variable.
class TestShellUtils : public QObject
{
    Q_OBJECT

private:
    TempTree m_tree;
    // PATH as it was before the stubs, put back by cleanupTestCase().
    QByteArray m_oldPath;

    QString bin() const { return m_tree.path(QStringLiteral("bin")); }

    // The stub writes its records under "records/<name>" and then renames
    // them into place, so that a test sees them whole or not at all.
    void makeStub(const QString& name, const QString& then = QString())
    {
        // The arguments are separated by NUL, the one byte they cannot contain, so line breaks
        // inside them survive. "${OB_STUB_VALUE-unset}" tells an unset variable from an empty one.
        // The extra command in %3 runs only after the record is in place.
        const QString script = QStringLiteral(
                                   "#!/bin/bash\n"
                                   "out='%1/records/%2'\n"
                                   "mkdir -p \"$out.tmp\"\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp/args\"\n"
                                   "pwd > \"$out.tmp/pwd\"\n"
                                   "printf '%s' \"${OB_STUB_VALUE-unset}\" > \"$out.tmp/env\"\n"
                                   "mv \"$out.tmp\" \"$out\"\n"
                                   "%3\n")
                                   .arg(m_tree.root(), name, then);
        // The stub is started by name through PATH, so it has to be executable.
        QVERIFY(m_tree.makeFile(QStringLiteral("bin/") + name, script.toUtf8(), 0755));
    }

    QString record(const QString& name) const { return m_tree.path(QStringLiteral("records/") + name); }

    bool waitForRecord(const QString& name) const
    {
        // Polls for up to ten seconds, since the program runs beside the test.
        return QTest::qWaitFor([&] { return QFile::exists(record(name)); }, 10000);
    }

    QStringList recordedArgs(const QString& name) const
    {
        QFile file(record(name) + QStringLiteral("/args"));
        // An empty list would mean a program started without arguments, so a missing record gives
        // a text that no test expects.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no record>")};
        QStringList args;
        const QList<QByteArray> parts = file.readAll().split('\0');
        // Two arguments leave three parts, the last one empty. Without arguments the file is empty
        // and splits into one part, which gives an empty list.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)  // the last part follows the last NUL
            args.append(QString::fromUtf8(parts.at(i)));
        return args;
    }

    QString recorded(const QString& name, const QString& what) const
    {
        QFile file(record(name) + QLatin1Char('/') + what);
        // "pwd" ends its output with a line break, which trimmed() removes.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // Has to run before the same stub is started again: "mv" onto an existing folder would move
    // the new record inside the old one, and the test would read stale data.
    void clearRecord(const QString& name) { QDir(record(name)).removeRecursively(); }

private slots:
    void initTestCase()
    {
        m_oldPath = qgetenv("PATH");
        // The stub folder goes first, so that the stubs win over installed programs of the same
        // name. The old path stays behind it, because the scripts need mkdir and mv.
        qputenv("PATH", bin().toUtf8() + ':' + m_oldPath);
        QVERIFY(m_tree.makeDir(QStringLiteral("records")));
        // The space in the name shows whether the working folder gets through unsplit.
        QVERIFY(m_tree.makeDir(QStringLiteral("work dir")));
        for (const QString& name : {QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),
                                    QStringLiteral("xterm"), QStringLiteral("lxterminal"),
                                    QStringLiteral("xfce4-terminal"), QStringLiteral("some-terminal"),
                                    QStringLiteral("editor")})
            makeStub(name);
        // Runs what follows its option, as a terminal does, without a keyboard.
        makeStub(QStringLiteral("running-terminal"), QStringLiteral("shift; exec \"$@\" < /dev/null"));
    }

    void cleanupTestCase() { qputenv("PATH", m_oldPath); }

    // The stubs end at once: every function sees the programs it started end.
    void cleanup() { QTRY_COMPARE(ShellUtils::watchedProgramCount(), 0); }

    // The pause for a key press follows whatever the command ends with. bash
    // reads a file before the command that makes "read" leave a mark.
    void pauseFollowsAnyCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << QStringLiteral("true");
        // Joining with a semicolon would fail here, since bash rejects "&;"; only a line break
        // follows each of these endings.
        QTest::newRow("in the background") << QStringLiteral("true &");
        QTest::newRow("ending in a comment") << QStringLiteral("true # done");
        QTest::newRow("ending in a semicolon") << QStringLiteral("true;");
        QTest::newRow("ending in a line break") << QStringLiteral("true\n");
    }

    void pauseFollowsAnyCommand()
    {
        QFETCH(QString, command);
        const QString mark = m_tree.path(QStringLiteral("paused"));
        // The rows share one tree, so a mark left by the row before would let this one pass at
        // once.
        QFile::remove(mark);
        // bash reads the file named by BASH_ENV before it runs a script or a -c command. The
        // function hides the built-in "read", so a pause leaves a mark instead of waiting for a
        // key.
        QVERIFY(m_tree.makeFile(QStringLiteral("bash-env"), "read() { echo paused > \"$OB_PAUSE_MARK\"; }\n"));
        // Starting from the system environment keeps PATH, and with it the stub folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BASH_ENV"), m_tree.path(QStringLiteral("bash-env")));
        environment.insert(QStringLiteral("OB_PAUSE_MARK"), mark);
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("running-terminal"), m_tree.root(), command, environment, {}));
        QTRY_VERIFY(m_tree.read(QStringLiteral("paused")) == "paused\n");
    }

    // A terminal that may close waits all the same after a failed command,
    // so that the user sees why; after one that went well it closes.
    void pauseOnlyAfterAFailure_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("paused");
        QTest::newRow("succeeded") << QStringLiteral("true") << false;
        QTest::newRow("failed") << QStringLiteral("false") << true;
    }

    void pauseOnlyAfterAFailure()
    {
        QFETCH(QString, command);
        QFETCH(bool, paused);
        const QString mark = m_tree.path(QStringLiteral("paused"));
        const QString end = m_tree.path(QStringLiteral("ended"));
        QFile::remove(mark);
        QFile::remove(end);
        // The exit trap writes its mark after the command and any pause are over. The stub itself
        // is a bash script and sets the trap too, but its "exec" replaces that shell before the
        // trap can run.
        QVERIFY(m_tree.makeFile(QStringLiteral("bash-env"), "read() { echo paused > \"$OB_PAUSE_MARK\"; }\n"
                                                            "trap 'echo ended > \"$OB_END_MARK\"' EXIT\n"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BASH_ENV"), m_tree.path(QStringLiteral("bash-env")));
        environment.insert(QStringLiteral("OB_PAUSE_MARK"), mark);
        environment.insert(QStringLiteral("OB_END_MARK"), end);
        // CloseTerminal alone leaves out the pause; PauseOnFailure brings it back for a command
        // that fails.
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("running-terminal"), m_tree.root(), command, environment,
                                         ShellUtils::TerminalFlag::CloseTerminal
                                             | ShellUtils::TerminalFlag::PauseOnFailure));
        // Only after the end mark is there does a missing pause mark prove that no pause took
        // place.
        QTRY_VERIFY_WITH_TIMEOUT(m_tree.read(QStringLiteral("ended")) == "ended\n", 10000);
        QCOMPARE(QFile::exists(mark), paused);
    }

    void terminalGetsItsOwnCommandOption_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("option");
        QTest::newRow("gnome-terminal") << QStringLiteral("gnome-terminal") << QStringLiteral("--");
        QTest::newRow("konsole") << QStringLiteral("konsole") << QStringLiteral("-e");
        QTest::newRow("xterm") << QStringLiteral("xterm") << QStringLiteral("-e");
        QTest::newRow("lxterminal") << QStringLiteral("lxterminal") << QStringLiteral("-e");
        QTest::newRow("xfce4-terminal") << QStringLiteral("xfce4-terminal") << QStringLiteral("-x");
        // A terminal that is not known by name gets "-e".
        QTest::newRow("other") << QStringLiteral("some-terminal") << QStringLiteral("-e");
        // The option is chosen by the file name, so a path before it makes no difference.
        QTest::newRow("by full path") << bin() + QStringLiteral("/gnome-terminal") << QStringLiteral("--");
    }

    void terminalGetsItsOwnCommandOption()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, option);
        // A stub records under its bare name, also when it is started by its full path.
        const QString name = QFileInfo(terminal).fileName();
        clearRecord(name);

        const QString workDir = m_tree.path(QStringLiteral("work dir"));
        QVERIFY(ShellUtils::openTerminal(terminal, workDir, QStringLiteral("make"), QProcessEnvironment(), {}));
        QVERIFY(waitForRecord(name));
        QCOMPARE(recordedArgs(name),
                 (QStringList{option, QStringLiteral("bash"), QStringLiteral("-c"), QStringLiteral("make") + pausePrompt}));
        // The terminal itself is started in the folder, so the command needs no "cd" of its own.
        QCOMPARE(recorded(name, QStringLiteral("pwd")), workDir);
    }

    // The command is one argument of bash, exactly as the user wrote it.
    void commandReachesBashUntouched_data()
    {
        // The flags travel through the table as a plain int and are turned back into TerminalFlags
        // in the test.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pausePrompt") << 0 << pausePrompt;
        QTest::newRow("close terminal") << int(ShellUtils::TerminalFlag::CloseTerminal) << QString();
    }

    void commandReachesBashUntouched()
    {
        QFETCH(int, flags);
        QFETCH(QString, suffix);
        clearRecord(QStringLiteral("konsole"));
        // Quotes, a variable, backquotes, a star and a continued line: whatever split or expanded
        // the text on the way would change the recorded argument.
        const QString command = QStringLiteral("echo \"it's\" $HOME; ls -- '-x' `date` * \\\nnext");
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("konsole"), m_tree.root(), command, QProcessEnvironment(),
                                         ShellUtils::TerminalFlags(flags)));
        QVERIFY(waitForRecord(QStringLiteral("konsole")));
        QCOMPARE(recordedArgs(QStringLiteral("konsole")),
                 (QStringList{QStringLiteral("-e"), QStringLiteral("bash"), QStringLiteral("-c"), command + suffix}));
    }

    // bash runs the command and then the key-press prompt, which ends at
    // once without a keyboard.
    void commandRunsInBash()
    {
        const QString output = m_tree.path(QStringLiteral("ran"));
        // $PWD is left for the started bash to expand, so the output shows both that the command
        // ran and in which folder.
        const QString command = QStringLiteral("printf '%s' \"$PWD\" > '%1'").arg(output);
        const QString workDir = m_tree.path(QStringLiteral("work dir"));
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("running-terminal"), workDir, command, QProcessEnvironment(),
                                         {}));
        QTRY_VERIFY(m_tree.read(QStringLiteral("ran")) == workDir.toUtf8());
    }

    void emptyCommandOpensTheTerminalOnly()
    {
        clearRecord(QStringLiteral("xterm"));
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("xterm"), m_tree.root(), QString(), QProcessEnvironment(),
                                         {}));
        QVERIFY(waitForRecord(QStringLiteral("xterm")));
        // No option, no bash and no pause: with nothing to run, the terminal starts with its own
        // shell.
        QCOMPARE(recordedArgs(QStringLiteral("xterm")), QStringList());
    }

    void environmentIsGivenOrInherited()
    {
        qputenv("OB_STUB_VALUE", "inherited");
        clearRecord(QStringLiteral("xterm"));
        // An empty environment object means that the program inherits the one of this process,
        // including the variable set above.
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("xterm"), m_tree.root(), QString(), QProcessEnvironment(),
                                         {}));
        QVERIFY(waitForRecord(QStringLiteral("xterm")));
        QCOMPARE(recorded(QStringLiteral("xterm"), QStringLiteral("env")), QStringLiteral("inherited"));

        QProcessEnvironment environment;
        // A given environment replaces the inherited one as a whole, so PATH has to be put in for
        // the stub to find mkdir and mv.
        environment.insert(QStringLiteral("PATH"), QString::fromUtf8(qgetenv("PATH")));
        environment.insert(QStringLiteral("OB_STUB_VALUE"), QStringLiteral("given"));
        // Without this the wait below would end at once on the record of the first start.
        clearRecord(QStringLiteral("xterm"));
        QVERIFY(ShellUtils::openTerminal(QStringLiteral("xterm"), m_tree.root(), QString(), environment, {}));
        QVERIFY(waitForRecord(QStringLiteral("xterm")));
        QCOMPARE(recorded(QStringLiteral("xterm"), QStringLiteral("env")), QStringLiteral("given"));
        qunsetenv("OB_STUB_VALUE");
    }

    void missingTerminalFails()
    {
        QVERIFY(!ShellUtils::openTerminal(QStringLiteral("ob-no-such-terminal"), m_tree.root(),
                                          QStringLiteral("make"), QProcessEnvironment(), {}));
    }

    void editorGetsTheFileAsItsOneArgument_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("args");
        // A null file opens the editor without a document and adds no argument, while an empty
        // name in the next row is passed on as one empty argument.
        QTest::newRow("null file") << QString() << QStringList();
        QTest::newRow("empty file") << QStringLiteral("") << QStringList{QString()};
        QTest::newRow("awkward name") << QStringLiteral("/tmp/a b;'c\"\n$d")
                                      << QStringList{QStringLiteral("/tmp/a b;'c\"\n$d")};
        // Read as options otherwise; vim runs the command after a '+'.
        QTest::newRow("like an option") << QStringLiteral("-R") << QStringList{QStringLiteral("./-R")};
        // "./" names the same file in the working folder, but the argument no longer starts with a
        // sign that the editor acts on.
        QTest::newRow("like a command") << QStringLiteral("+!touch x")
                                        << QStringList{QStringLiteral("./+!touch x")};
        // Only the first character matters, so a sign further in leaves the name as it is.
        QTest::newRow("sign inside") << QStringLiteral("a-+b") << QStringList{QStringLiteral("a-+b")};
    }

    void editorGetsTheFileAsItsOneArgument()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        clearRecord(QStringLiteral("editor"));
        const QString workDir = m_tree.path(QStringLiteral("work dir"));
        QVERIFY(ShellUtils::openEditor(QStringLiteral("editor"), file, workDir));
        QVERIFY(waitForRecord(QStringLiteral("editor")));
        QCOMPARE(recordedArgs(QStringLiteral("editor")), args);
        QCOMPARE(recorded(QStringLiteral("editor"), QStringLiteral("pwd")), workDir);
    }

    // The toolkit would give the program another name: nothing starts.
    void namesThatAreNotUtf8AreRefused()
    {
        // The byte 0xff never occurs in UTF-8; the codec carries it in a QString that a plain
        // conversion to UTF-8 would not turn back into the same name.
        const QString raw = OB::FileNameCodec::decode(QByteArray("x\xff"));
        QVERIFY(m_tree.makeFileRaw("x\xff", "raw"));
        // U+FFFD is what a lossy conversion puts in place of a bad byte. With a folder of that
        // name present, a wrongly converted path would exist and the start would succeed.
        QVERIFY(m_tree.makeDir(QStringLiteral("x\uFFFD")));
        clearRecord(QStringLiteral("editor"));
        clearRecord(QStringLiteral("xterm"));
        // The warning is also required: QTest fails the test if an announced message does not
        // come. Each refused call needs its own announcement.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not valid UTF-8")));
        QVERIFY(!ShellUtils::openEditor(QStringLiteral("editor"), m_tree.path(raw), m_tree.root()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not valid UTF-8")));
        // Here the name is the working folder, not an argument, and it is refused just the same.
        QVERIFY(!ShellUtils::openTerminal(QStringLiteral("xterm"), m_tree.path(raw), QString(), QProcessEnvironment(), {}));
        // Anything started would have left its record by now.
        QVERIFY(ShellUtils::openEditor(QStringLiteral("editor"), m_tree.path(QStringLiteral("x\uFFFD")), m_tree.root()));
        QVERIFY(waitForRecord(QStringLiteral("editor")));
        // A name that really holds U+FFFD is valid UTF-8 and has to pass unchanged.
        QCOMPARE(recordedArgs(QStringLiteral("editor")), QStringList{m_tree.path(QStringLiteral("x\uFFFD"))});
        QVERIFY(!QFile::exists(record(QStringLiteral("xterm"))));
    }

    void missingEditorFails()
    {
        QVERIFY(!ShellUtils::openEditor(QStringLiteral("ob-no-such-editor"), QStringLiteral("/tmp/x"), m_tree.root()));
    }

    void trashExistsOnEveryDrive()
    {
        // The answer does not depend on the path: null, empty and a mount point all give true.
        QVERIFY(ShellUtils::trashExistsOnDrive(QString()));
        QVERIFY(ShellUtils::trashExistsOnDrive(QStringLiteral("")));
        QVERIFY(ShellUtils::trashExistsOnDrive(QStringLiteral("/media/usb")));
    }
};

OB_TEST_MAIN(TestShellUtils)
#include "tst_shellutils.moc"
