#include "loopbackhttpsserver.h"
#include "programrun.h"
#include "servicestandin.h"

#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>

using OB::Test::LoopbackHttpsServer;
using OB::Test::ProgramRun;

namespace {

const QString reportLine = QStringLiteral("probable previous crash reported to");
const QString heldElsewhereLine = QStringLiteral("crash marker held by another instance");

}

// The crash marker across starts of the program, reported to a stand-in of
// the maker's service.
class tst_CrashMarker : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<LoopbackHttpsServer> m_server;

    // A start that may report to the stand-in.
    std::unique_ptr<ProgramRun> newRun()
    {
        auto run = std::make_unique<ProgramRun>(m_home->path());
        run->environment().insert(QStringLiteral("OMBRIX_TEST_HOME_PAGE_URL"), m_server->url().toString());
        run->environment().insert(QStringLiteral("OMBRIX_TEST_CA_FILE"), m_server->caFile());
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            run->environment().remove(QString::fromLatin1(proxy));
        return run;
    }

    // Requests to the crash address: a start that is not the first may also
    // ask for the latest version, which is no report.
    QList<LoopbackHttpsServer::Request> crashReports() const
    {
        QList<LoopbackHttpsServer::Request> reports;
        for (const LoopbackHttpsServer::Request& request : m_server->requests()) {
            if (request.path.startsWith("/api/v1/crash"))
                reports.append(request);
        }
        return reports;
    }

    static void end(ProgramRun& run, int signal)
    {
        run.sendSignal(signal);
        QVERIFY(run.waitForExit());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_server = std::make_unique<LoopbackHttpsServer>();
        QVERIFY2(m_server->isListening(), qPrintable(m_server->error()));
    }

    void cleanup()
    {
        m_server.reset();
        m_home.reset();
    }

    // Killed: the next start reports once, the one after that not again.
    void killedRunIsReportedOnce()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        auto first = newRun();
        first->start();
        QVERIFY(first->waitUntilRunning());
        end(*first, SIGKILL);
        QVERIFY(QFile::exists(first->configDir() + QStringLiteral("/lock")));

        auto second = newRun();
        second->start();
        QVERIFY(second->waitUntilRunning());
        // The request goes out while the message waits for the user.
        QTRY_COMPARE_WITH_TIMEOUT(crashReports().size(), 1, 60000);
        const LoopbackHttpsServer::Request request = crashReports().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/v1/crash"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(second->standardOutput().contains(reportLine));
        end(*second, SIGTERM);

        auto third = newRun();
        third->start();
        QVERIFY(third->waitUntilRunning());
        end(*third, SIGTERM);
        QVERIFY(!third->standardOutput().contains(reportLine));
        QCOMPARE(crashReports().size(), 1);
    }

    // The second of two running instances reports nothing and never holds
    // the marker: once the first ends, no marker is left while the second runs.
    void secondInstanceNeitherReportsNorHoldsTheMarker()
    {
        auto first = newRun();
        first->start();
        QVERIFY(first->waitUntilRunning());
        const QString marker = first->configDir() + QStringLiteral("/lock");

        auto second = newRun();
        second->start();
        QTRY_VERIFY_WITH_TIMEOUT(second->standardOutput().contains(heldElsewhereLine), 60000);
        end(*first, SIGTERM);
        QVERIFY(!QFile::exists(marker));

        end(*second, SIGTERM);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!second->standardOutput().contains(reportLine));
        QCOMPARE(crashReports().size(), 0);
    }
};

OB_TEST_MAIN(tst_CrashMarker)

#include "tst_crashmarker.moc"
