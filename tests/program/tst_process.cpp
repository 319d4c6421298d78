/*
 * Starts the program as a child process through ProgramRun and checks what shows from outside:
 * exit status, exit code, both output streams and the files left behind. Each test function, and
 * each data row, works in a temporary home made by init(), so one case cannot see what another
 * left. Tests that need a running program wait for waitUntilRunning(), read what was printed, then
 * end it with SIGTERM. Two runs within one test share the home on purpose, so the second meets
 * what the first left.
 */
#include "programrun.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

using OB::Test::ProgramRun;

namespace {

// The output ends in a newline, which would otherwise give an empty last element; blank lines in
// between are dropped too.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first match wins. Without one the result is an empty string, so the caller has to check it,
// as identifier() does with its pattern.
QString lineStartingWith(const QString& text, const QString& start)
{
    for (const QString& line : lines(text)) {
        if (line.startsWith(start))
            return line;
    }
    return QString();
}

}

// The program as a user starts it, on the offscreen platform, each start in a
// home of its own.
class tst_Process : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    // Qt Test calls this after a failed test as well, so the home and its content are deleted
    // either way.
    void cleanup() { m_home.reset(); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        // Only whether there is any error text, so the wording of the parser's messages can change
        // without breaking a row.
        QTest::addColumn<bool>("errorText");

        QTest::newRow("no-gui") << QStringList{QStringLiteral("--no-gui")} << 0 << QString() << false;
        QTest::newRow("a path is ignored") << QStringList{QStringLiteral("/usr"), QStringLiteral("--no-gui")} << 0
                                           << QString() << false;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 1 << QString() << true;
        QTest::newRow("no help option") << QStringList{QStringLiteral("--help")} << 1 << QString() << true;
        QTest::newRow("no version option") << QStringList{QStringLiteral("--version")} << 1 << QString() << true;
    }

    // Nothing but the parser: no window, no configuration folder.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(bool, errorText);

        ProgramRun run(m_home->path());
        run.start(arguments);
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), status);
        QCOMPARE(run.standardOutput(), output);
        QCOMPARE(!run.standardError().isEmpty(), errorText);
        // The home started out empty, so a configuration folder here could only come from this
        // run.
        QVERIFY(!QFileInfo::exists(run.configDir()));
    }

    // The reset has to clear the whole configuration folder, not just the known settings, and do
    // so without opening a window.
    void resetWithoutWindow()
    {
        ProgramRun run(m_home->path());
        QVERIFY(QDir().mkpath(run.configDir() + QStringLiteral("/sub")));
        {
            // The block ends before the program starts because QSettings writes its file at the
            // latest when it is destroyed.
            QSettings settings(run.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Application/Uuid"), QStringLiteral("x"));
        }
        run.start({QStringLiteral("--reset"), QStringLiteral("--no-gui")});
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.standardOutput(), QStringLiteral("All settings have been reset.\n"));
        QCOMPARE(run.standardError(), QString());
        QVERIFY(!QFileInfo::exists(run.configDir() + QStringLiteral("/sub")));
        // A deleted settings file passes as well as an emptied one, since QSettings reads a
        // missing file as having no keys.
        QVERIFY(QSettings(run.settingsFile(), QSettings::IniFormat).allKeys().isEmpty());
    }

    void identifier_data()
    {
        // A QVariant can tell "absent" (invalid, nothing is written) from "empty" (valid, the key
        // is written with an empty value).
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("kept");

        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("present") << QVariant(QStringLiteral("0b7c7a8e-3c1f-4b9a-9d7e-2f1a5c6d7e8f")) << true;
    }

    // A stored identifier is printed unchanged, while an absent or empty one is replaced by a
    // newly made one.
    void identifier()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, kept);

        ProgramRun run(m_home->path());
        if (stored.isValid()) {
            QDir().mkpath(run.configDir());
            // The temporary QSettings is destroyed at the end of this statement, so the file is
            // complete before the start below.
            QSettings(run.settingsFile(), QSettings::IniFormat)
                .setValue(QStringLiteral("Application/Uuid"), stored.toString());
        }
        run.start();
        QVERIFY(run.waitUntilRunning());
        const QString line = lineStartingWith(run.standardOutput(), QStringLiteral("application uuid = "));
        run.sendSignal(SIGTERM);
        QVERIFY(run.waitForExit());

        // Lower-case hex digits in groups of 8-4-4-4-12, without braces; the capture leaves out
        // the quotes.
        static const QRegularExpression pattern(
            QStringLiteral("^application uuid = \"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\"$"));
        const QRegularExpressionMatch match = pattern.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // In the "absent" and "empty" rows the stored text is empty and a matched identifier is
        // not, so the comparison gives false, as `kept` expects.
        QCOMPARE(match.captured(1) == stored.toString(), kept);
    }

    // SIGTERM leaves no crash marker; the next start removes what it left.
    void terminated()
    {
        ProgramRun first(m_home->path());
        first.start();
        QVERIFY(first.waitUntilRunning());
        const QStringList folders = first.instanceTempDirs();
        // folders.first() is used below and needs this to hold.
        QCOMPARE(folders.size(), 1);
        first.sendSignal(SIGTERM);
        QVERIFY(first.waitForExit());
        // A normal exit with code 1 means the program caught the signal and ended itself; death by
        // the signal would be reported as CrashExit.
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 1);
        QVERIFY(!QFileInfo::exists(first.configDir() + QStringLiteral("/lock")));
        // The folder has to survive this end, or the second start would have nothing to remove.
        QVERIFY(QFileInfo::exists(folders.first()));

        ProgramRun second(m_home->path());
        second.start();
        QVERIFY(second.waitUntilRunning());
        const QString output = second.standardOutput();
        QVERIFY2(output.contains(QStringLiteral("deleted stale temporary folder \"%1\"\n").arg(folders.first())),
                 qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("previous crash")));
        QVERIFY(!QFileInfo::exists(folders.first()));
        second.sendSignal(SIGTERM);
        QVERIFY(second.waitForExit());
    }

    // Bare lines on their streams, text beyond ASCII as it is.
    void messageStreams()
    {
        ProgramRun run(m_home->path());
        // The euro sign is not in Latin-1, so a conversion through that encoding would garble the
        // path in the output.
        const QString config = m_home->path() + QStringLiteral("/Grüße €");
        QDir().mkpath(config);
        run.environment().insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // No temporary folder can be made below a file: a warning, and the start goes on.
        const QString notAFolder = m_home->path() + QStringLiteral("/Datei ä");
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        run.environment().insert(QStringLiteral("TMPDIR"), notAFolder);

        run.start();
        QVERIFY(run.waitUntilRunning());
        run.sendSignal(SIGTERM);
        QVERIFY(run.waitForExit());

        const QStringList output = lines(run.standardOutput());
        QVERIFY(!output.isEmpty());
        // This has to be the very first line, and the literal must follow the program's version.
        QCOMPARE(output.first(), QStringLiteral("application version = \"0.9.9.15\""));
        QVERIFY2(output.contains(QStringLiteral("config folder = \"%1/Ombrix\"").arg(config)),
                 qPrintable(output.join(QLatin1Char('\n'))));
        const QString error = run.standardError();
        // Compared as a whole line, so a prefix such as a category or a time would fail the test.
        QVERIFY2(lines(error).contains(QStringLiteral("failed to create a lock file \"\"")), qPrintable(error));
        QVERIFY(!run.standardOutput().contains(QStringLiteral("failed to create")));
    }
};

OB_TEST_MAIN(tst_Process)

#include "tst_process.moc"
