#include "programrun.h"

#include "testmain.h"

#include <QDir>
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
        // A returning user: a first run would open the introduction first.
        const QString uuid = QStringLiteral("0b7c7a8e-3c1f-4b9a-9d7e-2f1a5c6d7e8f");
        QVERIFY(QDir().mkpath(run.configDir()));
        // A key the user gave the copy command; the program holds it from the start.
        const QString shortcutKey = QStringLiteral("Preferences/Shortcuts/CopyTo");
        const QString userKey = QStringLiteral("Ctrl+Shift+F5");
        {
            QSettings settings(run.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Application/Uuid"), uuid);
            settings.setValue(shortcutKey, userKey);
        }
        run.start();
        QVERIFY(run.waitUntilRunning());
        const QStringList folders = run.instanceTempDirs();
        QCOMPARE(folders.size(), 1);
        // Gone from the file while the program runs, as another instance that
        // put the default back writes it: this run changed no key, so its end
        // must not bring the old one back.
        QSettings(run.settingsFile(), QSettings::IniFormat).remove(shortcutKey);
        QVERIFY(!QSettings(run.settingsFile(), QSettings::IniFormat).contains(shortcutKey));

        // The title is set once the window has started.
        QVERIFY(QTest::qWaitFor(
            [] { return QProcess::execute(OB::Test::windowCloserPath(), {QStringLiteral("Ombrix")}) == 0; },
            120000));
        QVERIFY(run.waitForExit());

        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(!QFile::exists(run.configDir() + QStringLiteral("/lock")));
        QVERIFY(!QFile::exists(folders.first()));
        // The store was written at the end: closing the window saved where it was.
        QSettings settings(run.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Application/Uuid")).toString(), uuid);
        QVERIFY(!settings.value(QStringLiteral("OB::MainWindow/Geometry")).toByteArray().isEmpty());
        QVERIFY(!settings.contains(shortcutKey));
    }
};

// Needs the X display that the window closer talks to.
OB_PROGRAM_DISPLAY_TEST_MAIN(tst_OrderlyEnd)

#include "tst_orderlyend.moc"
