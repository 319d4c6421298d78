// SIGTERM at the moments the crash marker changes hands: the file is there but
// the lock has not said yet that it is taken, or the lock is let go and the
// file not yet removed. The signal is raised from inside the system calls of
// those moments, defined in this program, in a child run of this test that
// the signal ends.

#include "core/paths/pathutils.h"
#include "gui/app/crashreporting.h"

#include "guitestmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Which call raises the signal, once, for the marker's path.
enum class Moment { None, Taking, Releasing };
std::atomic<Moment> armedMoment{Moment::None};
char armedPath[4096] = {};

bool fires(Moment moment, const char* path)
{
    Moment expected = moment;
    return path && std::strcmp(path, armedPath) == 0 && armedMoment.compare_exchange_strong(expected, Moment::None);
}

const char* momentVariable = "OB_TEST_TERMINATION_MOMENT";
const char* reportVariable = "OB_TEST_TERMINATION_REPORT";

}

extern "C" {

// The lock file is synced once its content is written, before the lock says it is taken.
int fdatasync(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0) {
        target[n] = 0;
        if (fires(Moment::Taking, target))
            std::raise(SIGTERM);
    }
    return int(::syscall(SYS_fdatasync, fd));
}

// The lock file is removed after the lock has let go of it.
int unlink(const char* path)
{
    if (fires(Moment::Releasing, path))
        std::raise(SIGTERM);
    return int(::syscall(SYS_unlink, path));
}

}

class TestTerminationSignal : public OB::Test::GuiTest
{
    Q_OBJECT

    // In the child: installs the program's handler, then takes and releases
    // the marker with the signal armed for the moment asked. Reaching the
    // end means the signal never ended the process.
    static void runChild(const QString& moment)
    {
        const QString marker = OB::PathUtils::configDir() + QStringLiteral("/lock");
        QDir().mkpath(OB::PathUtils::configDir());
        QFile report(qEnvironmentVariable(reportVariable));
        if (!report.open(QIODevice::WriteOnly) || report.write(QFile::encodeName(marker)) < 0)
            std::_Exit(4);
        report.close();
        const QByteArray native = QFile::encodeName(marker);
        std::memcpy(armedPath, native.constData(), size_t(native.size()) + 1);

        OB::CrashReporting::installTerminationHandler();
        if (moment == QLatin1String("taking"))
            armedMoment = Moment::Taking;
        OB::CrashReporting::createCrashLogFile();
        if (moment == QLatin1String("releasing"))
            armedMoment = Moment::Releasing;
        OB::CrashReporting::removeCrashLogFile();
        std::_Exit(3);
    }

private slots:
    void signalWhileTheMarkerChangesHands_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("taking") << QStringLiteral("taking");
        QTest::newRow("releasing") << QStringLiteral("releasing");
    }

    void signalWhileTheMarkerChangesHands()
    {
        QFETCH(QString, moment);
        if (qEnvironmentVariableIsSet(momentVariable))
            return runChild(qEnvironmentVariable(momentVariable));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString reportFile = dir.filePath(QStringLiteral("marker"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(momentVariable), moment);
        environment.insert(QString::fromLatin1(reportVariable), reportFile);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    OB::Test::testClassArguments({QStringLiteral("signalWhileTheMarkerChangesHands:") + moment}));
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Ended by the signal, with the handler's status, at that moment.
        QCOMPARE(child.exitCode(), 1);

        QFile report(reportFile);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString marker = QFile::decodeName(report.readAll());
        QVERIFY(marker.endsWith(QStringLiteral("/lock")));
        QVERIFY2(!QFile::exists(marker), qPrintable(marker));
    }
};

OB_GUI_TEST_MAIN(TestTerminationSignal)
#include "tst_terminationsignal.moc"
