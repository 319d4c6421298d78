#include "programrun.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using OB::Test::ProgramRun;

namespace {

// Every wait of the test has an end: a hung program fails the test, never the run.
constexpr int commandTimeout = 15000;
constexpr int windowTimeout = 30000;
constexpr int copyTimeout = 30000;

// A name with a space and letters outside ASCII, as users name files.
const QString fileName = QStringLiteral("Résumé för Zoë.txt");

// Lines the program writes to standard error in this environment; any other
// line is a fault. English has no translation files: the program says so.
const QList<QRegularExpression>& expectedErrorLines()
{
    static const QList<QRegularExpression> lines{
        QRegularExpression(QStringLiteral("^failed to load translation '(qtbase|ombrix)_en' from '[^']*'$")),
    };
    return lines;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One call of an X tool, killed when it hangs; its standard output, trimmed.
struct ToolResult
{
    bool ok = false;
    QString output;
};

ToolResult runTool(const QString& program, const QStringList& arguments, int timeout = commandTimeout)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

ToolResult xdotool(const QStringList& arguments, int timeout = commandTimeout)
{
    return runTool(QStringLiteral("xdotool"), arguments, timeout);
}

bool pressKeys(const QStringList& keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys).ok;
}

// The first shown window whose title matches, or empty.
QString shownWindow(const QString& title)
{
    const ToolResult found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
    return found.ok ? found.output.section(QLatin1Char('\n'), 0, 0) : QString();
}

// Waits for a shown window with the title and gives it the keyboard: without
// a window manager nobody else does.
QString focusWindow(const QString& title)
{
    QString window;
    if (!QTest::qWaitFor([&] { return !(window = shownWindow(title)).isEmpty(); }, windowTimeout))
        return {};
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok ? window : QString();
}

// What a person needs to see why a run failed: the screen and the program's
// standard error, in the test's log. Made before the run's process group goes.
class EvidenceOnFailure
{
public:
    EvidenceOnFailure(ProgramRun& run, const QString& name)
        : m_run(run)
        , m_name(name)
    {
    }
    ~EvidenceOnFailure()
    {
        if (!QTest::currentTestFailed())
            return;
        const QString dir = qEnvironmentVariableIsSet("OB_GRAB_DIR") ? qEnvironmentVariable("OB_GRAB_DIR")
                                                                      : QDir::currentPath();
        const QString picture = QDir(dir).filePath(QStringLiteral("keyboardcopy-%1.png").arg(m_name));
        const bool taken = runTool(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), picture})
                               .ok;
        qInfo("screen at the failure: %s", taken ? qUtf8Printable(picture) : "could not be taken");
        qInfo("standard error of the program:\n%s", qUtf8Printable(m_run.standardError()));
    }
    EvidenceOnFailure(const EvidenceOnFailure&) = delete;
    EvidenceOnFailure& operator=(const EvidenceOnFailure&) = delete;

private:
    ProgramRun& m_run;
    QString m_name;
};

}

// The real program on a real X server, driven with the keyboard as a person
// drives it: a copy from the left panel to the right one really lands.
class tst_KeyboardCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Missing tools fail the test: a skipped smoke test proves nothing.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
                 "no X display: run the test under xvfb-run (the display pass of CTest does)");
        for (const char* tool : {"xdotool", "import"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: scripts/install-deps.sh installs it")
                                    .arg(QString::fromLatin1(tool))));
    }

    void copyWithKeys_data()
    {
        QTest::addColumn<bool>("targetHoldsFile");
        QTest::newRow("plain copy") << false;
        QTest::newRow("conflict, Enter overwrites") << true;
    }

    void copyWithKeys()
    {
        QFETCH(bool, targetHoldsFile);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString source = home.filePath(QStringLiteral("source"));
        const QString target = home.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(target));
        const QByteArray bytes = randomBytes(200 * 1024);
        QVERIFY(writeFile(source + QLatin1Char('/') + fileName, bytes));
        const QString copy = target + QLatin1Char('/') + fileName;
        if (targetHoldsFile)
            QVERIFY(writeFile(copy, QByteArrayLiteral("an older version")));

        ProgramRun run(home.path());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        run.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // A returning user (a first run opens the introduction first) whose
        // right panel shows the target and whose left panel is active.
        QVERIFY(QDir().mkpath(run.configDir()));
        {
            QSettings settings(run.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Application/Uuid"), QStringLiteral("5d1f3c2a-7b8e-4f60-9a1d-3c4b5e6f7a8b"));
            settings.setValue(QStringLiteral("LeftPath"), home.path() + QLatin1Char('/'));
            settings.setValue(QStringLiteral("RightPath"), target + QLatin1Char('/'));
            settings.setValue(QStringLiteral("ActivePanel"), QStringLiteral("Left"));
            // No network here: a start-up check for updates would end in a warning box.
            settings.setValue(QStringLiteral("Preferences/ApplicationUpdatePolicy"), -1);
            // The task's progress window bears the question's title; minimized,
            // the task leaves the question the only window of that title.
            if (targetHoldsFile)
                settings.setValue(QStringLiteral("Preferences/AutoMinimizeTasks"), true);
        }

        run.start();
        EvidenceOnFailure evidence(run, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY2(run.waitUntilRunning(), "the program did not start");
        const QStringList instanceFolders = run.instanceTempDirs();
        QCOMPARE(instanceFolders.size(), 1);

        const ToolResult shown = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), QStringLiteral("^Ombrix")},
                                        windowTimeout);
        QVERIFY2(shown.ok && !shown.output.isEmpty(), "the main window was not shown");
        const QString window = shown.output.section(QLatin1Char('\n'), 0, 0);
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok);

        // The left panel to the source folder through its location editor,
        // which opens on the current folder's path: typing replaces it all.
        QVERIFY(pressKeys({QStringLiteral("slash"), QStringLiteral("ctrl+a")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), source}).ok);
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return xdotool({QStringLiteral("getwindowname"), window}).output.endsWith(QStringLiteral(" - ") + source);
                     },
                     windowTimeout),
                 "the left panel did not go to the source folder");

        // The file is the last row; F5 offers the other panel's folder.
        QVERIFY(pressKeys({QStringLiteral("End"), QStringLiteral("F5")}));
        QVERIFY2(!focusWindow(QStringLiteral("^Copy item$")).isEmpty(), "the copy dialog did not open");
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        if (targetHoldsFile) {
            // The question of the running task; Overwrite is its default.
            QVERIFY2(!focusWindow(QStringLiteral("^Copy items$")).isEmpty(), "the conflict question did not open");
            QVERIFY(pressKeys({QStringLiteral("Return")}));
        }
        QVERIFY2(QTest::qWaitFor([&] { return readFile(copy) == bytes; }, copyTimeout),
                 "the copy did not arrive with the source's bytes");

        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).ok);
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        QVERIFY2(run.waitForExit(), "the program did not end on the Quit key");
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(!QFile::exists(instanceFolders.first()));
        QVERIFY2(!QFile::exists(run.configDir() + QStringLiteral("/lock")), "the crash marker was left");
        QCOMPARE(readFile(copy), bytes);

        QStringList unexpected;
        for (const QString& line : run.standardError().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (std::none_of(expectedErrorLines().cbegin(), expectedErrorLines().cend(),
                             [&](const QRegularExpression& expected) { return expected.match(line).hasMatch(); }))
                unexpected << line;
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }
};

// Needs the X display that xdotool drives.
OB_PROGRAM_DISPLAY_TEST_MAIN(tst_KeyboardCopy)

#include "tst_keyboardcopy.moc"
