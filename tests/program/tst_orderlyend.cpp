#include "programrun.h"

#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// The program's window closed as the window manager's close button does.
class tst_OrderlyEnd : public QObject
{
    Q_OBJECT

private slots:
    void closeWindow()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OB::Test::ProgramRun run(home.path());
        run.start();
        QVERIFY(run.waitUntilRunning());
        const QStringList folders = run.instanceTempDirs();
        QCOMPARE(folders.size(), 1);

        // The title is set once the window has started.
        QVERIFY(QTest::qWaitFor(
            [] { return QProcess::execute(OB::Test::windowCloserPath(), {QStringLiteral("Ombrix")}) == 0; },
            120000));
        QVERIFY(run.waitForExit());

        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(!QFile::exists(run.configDir() + QStringLiteral("/lock")));
        QVERIFY(!QFile::exists(folders.first()));
        // The store was written at the end.
        QSettings settings(run.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Application/Uuid")).toString().size(), 36);
        // Closing the window saved where it was.
        QVERIFY(!settings.value(QStringLiteral("OB::MainWindow/Geometry")).toByteArray().isEmpty());
    }
};

// Needs the X display that the window closer talks to.
#define OB_PROGRAM_DISPLAY_TEST_MAIN(TestClass) OB_TEST_MAIN(TestClass)
OB_PROGRAM_DISPLAY_TEST_MAIN(tst_OrderlyEnd)

#include "tst_orderlyend.moc"
