/*
 * Checks a crash marker, a lock file in the configuration folder, through the calls that a start
 * and an end of the program make. The marker tests put the file into a state with prepareMarker,
 * run checkMarker, and then look at the file, at holdsCrashLogFile and, where a report is due, at
 * what a loopback HTTPS server has read. Requests go through one network access manager that
 * initFunction installs in the fake application, so its signals and child replies show what was
 * sent. Addresses and folders come from environment variables, which must be set before the call
 * that reads them. The message text is checked apart, without marker or server.
 */
#include "core/paths/pathutils.h"
#include "core/paths/serviceaddresses.h"
#include "fakeapplication.h"
#include "gui/app/crashreporting.h"
#include "gui/app/startnotice.h"

#include "guitestmain.h"
#include "lockholder.h"
#include "loopbackhttpsserver.h"
#include "messagelog.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"
#include "smallvolume.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTextDocument>

#include <memory>
#include <vector>

using OB::CrashReporting;
using OB::Test::LoopbackHttpsServer;

// The states differ in two facts: whether the file exists, and whether a live process holds its
// lock. Only a file without a holder counts as a crash.
enum class Marker { Absent, LeftByDeadRun, HeldByRunningInstance };
Q_DECLARE_METATYPE(Marker)

namespace {

// Expected both in the box that is shown and as the first paragraph of messageText, so the two
// tests cannot drift apart.
const QString messageStart = QStringLiteral("The previous application run seems to not finish correctly.");

// Worked out anew on each call, because unwritableConfigurationFolder moves the configuration
// folder in the middle of a test. A path stored once would still point into the old folder.
QString markerPath()
{
    return OB::PathUtils::configDir() + QStringLiteral("/lock");
}

}

class TestCrashReporting : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<QNetworkAccessManager> m_manager;
    // Variables set for the current test. They last until cleanupFunction clears the vector, so a
    // helper can set one and return.
    std::vector<std::unique_ptr<OB::Test::ScopedEnvironmentVariable>> m_environment;
    // Holder of the marker's lock, alive or killed; empty for Marker::Absent. It is a member so
    // that a live holder outlasts prepareMarker and keeps the lock until cleanup.
    std::unique_ptr<OB::Test::LockHolder> m_otherInstance;

    void setEnvironment(const char* name, const QString& value)
    {
        m_environment.push_back(std::make_unique<OB::Test::ScopedEnvironmentVariable>(name, value));
    }

    // The program reaches this server, directly.
    void useServer(const LoopbackHttpsServer& server)
    {
        // The report's address is built on the home page address: markerAtStart expects this URL
        // followed by /api/v1/crash.
        setEnvironment("OMBRIX_TEST_HOME_PAGE_URL", server.url().toString());
        setEnvironment("OMBRIX_TEST_CA_FILE", server.caFile());
    }

    // Both present states begin as the same locked file; killing the holder then leaves the file
    // without its lock, as a crash does. A QVERIFY that fails here leaves only this helper: the
    // failure is recorded, but the calling test goes on.
    void prepareMarker(Marker marker)
    {
        if (marker == Marker::Absent)
            return;
        m_otherInstance = std::make_unique<OB::Test::LockHolder>(markerPath());
        QVERIFY(m_otherInstance->isLocked());
        if (marker == Marker::LeftByDeadRun)
            m_otherInstance->kill();
        // The file must outlive a killed holder, or the row would test an absent marker instead.
        QVERIFY(QFile::exists(markerPath()));
    }

    // The manager is the parent of the replies it creates, so they are found as its children until
    // they are deleted. An empty list says that no reply is there now, not that none has ever
    // been; counts over time need the finished signal.
    QList<QNetworkReply*> replies() const { return m_manager->findChildren<QNetworkReply*>(); }

    // Runs the check and then the start's notice, as the program does,
    // while the message box, when one comes, is answered.
    QList<OB::Test::SeenModal> checkMarker(bool messageExpected)
    {
        // Has to be in place before the notice is shown, as a message box waits for an answer.
        OB::Test::ModalAnswerer answerer;
        if (messageExpected)
            answerer.answer(OB::Test::ModalAnswer::button(QStringLiteral("OK")));
        CrashReporting::createCrashLogFile();
        OB::StartNotice::show(nullptr);
        // A failing QVERIFY2 runs a plain return, which does not compile in a function that
        // returns a list. The lambda returns nothing and takes that return; the failure is
        // recorded and the list still goes to the caller.
        [&] { QVERIFY2(answerer.isDone(), qPrintable(answerer.failures().join(u'\n'))); }();
        return answerer.seen();
    }

protected:
    void initFunction() override
    {
        // A proxy named by the surrounding session would draw the requests away from the loopback
        // server. Both spellings are covered, as programs read either.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            setEnvironment(name, QString());
        QVERIFY(QDir().mkpath(OB::PathUtils::configDir()));
        m_manager = std::make_unique<QNetworkAccessManager>();
        OB::Test::FakeApplication::setNetworkAccessManager(m_manager.get());
        // A fixed value, since markerAtStart expects the same one as app_uuid in the report.
        OB::Test::FakeApplication::setUuid(QStringLiteral("0b7c7a8e-3c1f-4b9a-9d7e-2f1a5c6d7e8f"));
    }

    // Also runs after a failed test, so that a marker taken there does not pass to the next one.
    // The order counts: the manager is withdrawn from the fake application before it is deleted,
    // and the variables go last, because the steps before may still depend on the folders they
    // name.
    void cleanupFunction() override
    {
        CrashReporting::removeCrashLogFile();
        m_otherInstance.reset();
        OB::Test::FakeApplication::setNetworkAccessManager(nullptr);
        m_manager.reset();
        m_environment.clear();
    }

private slots:
    // Here reported stands for a message box and a request, held for this process owning the
    // marker afterwards. A marker left by a dead run gives both, as the new run reports it and
    // takes it over.
    void markerAtStart_data()
    {
        QTest::addColumn<Marker>("marker");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("held");
        QTest::newRow("absent: taken") << Marker::Absent << false << true;
        QTest::newRow("left by a dead run: reported, taken") << Marker::LeftByDeadRun << true << true;
        QTest::newRow("held by a running instance: nothing") << Marker::HeldByRunningInstance << false << false;
    }

    void markerAtStart()
    {
        QFETCH(Marker, marker);
        QFETCH(bool, reported);
        QFETCH(bool, held);
        // Asked for only by the row that reports, so the other two are not skipped along with it.
        if (reported)
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        LoopbackHttpsServer server;
        QVERIFY2(server.isListening(), qPrintable(server.error()));
        useServer(server);
        prepareMarker(marker);
        // The spy and the log must exist before the check, or they would miss what it sends and
        // writes.
        QSignalSpy finished(m_manager.get(), &QNetworkAccessManager::finished);
        OB::Test::MessageLog log;

        const QList<OB::Test::SeenModal> seen = checkMarker(reported);

        QCOMPARE(CrashReporting::holdsCrashLogFile(), held);
        // True in all three rows: the file has been created, taken over or left to its holder.
        QVERIFY(QFile::exists(markerPath()));
        if (!reported) {
            QVERIFY(seen.isEmpty());
            QVERIFY(replies().isEmpty());
            // Only the line that says the marker was left to the other run.
            QCOMPARE(log.messages(QtInfoMsg),
                     held ? QStringList() : QStringList{QStringLiteral("crash marker held by another instance")});
        } else {
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen[0].title, QStringLiteral("Ombrix"));
            QVERIFY2(seen[0].text.contains(messageStart), qPrintable(seen[0].text));
            // The request runs while the event loop turns, which QTRY_COMPARE sees to. The log
            // line and the server's record are read only after the reply has finished.
            QTRY_COMPARE(finished.size(), 1);
            // The network access manager's first use also logs the proxy choice.
            QCOMPARE(log.messages(QtInfoMsg).filter(QStringLiteral("crash")),
                     QStringList{QStringLiteral("probable previous crash reported to \"%1/api/v1/crash\"")
                                     .arg(server.url().toString())});
            QCOMPARE(server.requests().size(), 1);
            const LoopbackHttpsServer::Request request = server.requests().constFirst();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, QByteArray("/api/v1/crash"));
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            // The whole object is compared, so an extra field fails the test just as a missing one
            // does.
            const QJsonObject expected{
                {QStringLiteral("app_uuid"), QStringLiteral("0b7c7a8e-3c1f-4b9a-9d7e-2f1a5c6d7e8f")},
                {QStringLiteral("system_type"), QStringLiteral("linux-appimage")},
                {QStringLiteral("system_name"), QSysInfo::prettyProductName()},
                {QStringLiteral("app_version"), QCoreApplication::applicationVersion()}};
            QCOMPARE(document.object(), expected);
            // Indented for a reader, as the service expects.
            QVERIFY(request.body.contains("\n    \""));
        }

        // Released only by its holder: the running instance keeps its marker.
        CrashReporting::removeCrashLogFile();
        QCOMPARE(QFile::exists(markerPath()), marker == Marker::HeldByRunningInstance);
        QVERIFY(!CrashReporting::holdsCrashLogFile());
    }

    // Three checks, one report: the first finds the left marker, the second finds that this run
    // already holds it, and the third finds none after the removal. The spy and the server must
    // both stay at one.
    void oneReportPerAbnormalEnd()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        LoopbackHttpsServer server;
        QVERIFY2(server.isListening(), qPrintable(server.error()));
        useServer(server);
        prepareMarker(Marker::LeftByDeadRun);
        QSignalSpy finished(m_manager.get(), &QNetworkAccessManager::finished);
        QCOMPARE(checkMarker(true).size(), 1);
        QTRY_COMPARE(finished.size(), 1);
        // A second check in the same run changes nothing.
        QVERIFY(checkMarker(false).isEmpty());
        // The next run after an orderly end finds no marker.
        CrashReporting::removeCrashLogFile();
        QVERIFY(!QFile::exists(markerPath()));
        QVERIFY(checkMarker(false).isEmpty());
        // Gives another reply a turn of the event loop before the counts are read.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server.requests().size(), 1);
    }

    // Absent stands for the run's own marker, because checkMarker takes a marker that is missing.
    void signalHandlerRemovesOnlyItsOwnMarker_data()
    {
        QTest::addColumn<Marker>("marker");
        QTest::newRow("own") << Marker::Absent;
        QTest::newRow("another instance's") << Marker::HeldByRunningInstance;
    }

    void signalHandlerRemovesOnlyItsOwnMarker()
    {
        QFETCH(Marker, marker);
        prepareMarker(marker);
        QVERIFY(checkMarker(false).isEmpty());
        // Called as an ordinary function; no signal is raised.
        CrashReporting::removeCrashLogFileFromSignalHandler();
        QCOMPARE(QFile::exists(markerPath()), marker == Marker::HeldByRunningInstance);
    }

    // The number is of requests the server gets to read: none when it is closed or the handshake
    // fails, one when it answers with status 500.
    void failedReportIsNotRetried_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requestsRead");
        QTest::newRow("server down") << QStringLiteral("down") << 0;
        QTest::newRow("HTTP 500") << QStringLiteral("500") << 1;
        QTest::newRow("untrusted certificate") << QStringLiteral("untrusted") << 0;
    }

    void failedReportIsNotRetried()
    {
        QFETCH(QString, failure);
        QFETCH(int, requestsRead);
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        // Only the untrusted row passes false, and it alone has to end in a failed handshake.
        LoopbackHttpsServer server(failure != QLatin1String("untrusted"));
        QVERIFY2(server.isListening(), qPrintable(server.error()));
        useServer(server);
        // Closed only after useServer has stored the address, so the program still tries a port
        // where nobody answers.
        if (failure == QLatin1String("down"))
            server.close();
        // Set for every row, but only a request that gets through is answered with it.
        server.setStatus(500);
        prepareMarker(Marker::LeftByDeadRun);
        // The reply goes as soon as it has finished: what it said is kept here.
        QList<QNetworkReply::NetworkError> errors;
        // Context of the connection. Declared after errors, it is destroyed first and ends the
        // connection while the list still exists.
        QObject receiver;
        connect(m_manager.get(), &QNetworkAccessManager::finished, &receiver,
                [&errors](QNetworkReply* reply) { errors.append(reply->error()); });

        // The user is told all the same, and the start goes on.
        QCOMPARE(checkMarker(true).size(), 1);
        QVERIFY(CrashReporting::holdsCrashLogFile());
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(errors[0] != QNetworkReply::NoError);
        if (failure == QLatin1String("untrusted"))
            QCOMPARE(errors[0], QNetworkReply::SslHandshakeFailedError);
        // An immediate retry would add a second entry during this turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(errors.size(), 1);
        // No body reaches a server whose certificate is refused.
        QCOMPARE(server.requests().size(), requestsRead);
    }

    // The folder and the left marker are made while the volume can still be written; only then is
    // it remounted read-only. A marker that cannot be taken over must keep the start silent: no
    // box, no request, and the file stays.
    void unwritableConfigurationFolder()
    {
        LoopbackHttpsServer server;
        QVERIFY2(server.isListening(), qPrintable(server.error()));
        useServer(server);
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        // From here on configDir lies on the volume. The folder made in initFunction is the usual
        // one, so it has to be created again.
        setEnvironment("XDG_CONFIG_HOME", volume.root());
        QVERIFY(QDir().mkpath(OB::PathUtils::configDir()));
        prepareMarker(Marker::LeftByDeadRun);
        QVERIFY(volume.remountReadOnly());

        QVERIFY(checkMarker(false).isEmpty());
        QVERIFY(!CrashReporting::holdsCrashLogFile());
        QVERIFY(replies().isEmpty());
        QVERIFY(QFile::exists(markerPath()));
    }

    // The tracker address carries an ampersand and a double quote on purpose. In the link the
    // first must appear as an HTML entity and the second as %22, so that neither is read as
    // markup.
    void messageTakesAddressesAsText_data()
    {
        QTest::addColumn<QString>("tracker");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QStringList>("paragraphs");
        const QString trackerLink = QStringLiteral(
            "<a href=\"https://issues.example.com/new?title=crash&amp;labels=a%22b\" target=\"_blank\">issue tracking page</a>");
        const QString mailLink = QStringLiteral("<a class=\"text-reset\" href=\"mailto:help@example.com\">help@example.com</a>");
        const QString tracker = QStringLiteral("https://issues.example.com/new?title=crash&labels=a\"b");
        const QString start = QStringLiteral("If this is a result of a bug, crash or hanging application, please consider "
                                             "reporting the issue ");
        const QString thanks = QStringLiteral("Please help us to make Ombrix better.");
        QTest::newRow("tracker and mail")
            << tracker << "help@example.com"
            << QStringList{messageStart, start + "to " + trackerLink + " or send an email to " + mailLink + ".", thanks};
        QTest::newRow("tracker only") << tracker << ""
                                      << QStringList{messageStart, start + "to " + trackerLink + ".", thanks};
        QTest::newRow("mail only") << "" << "help@example.com"
                                   << QStringList{messageStart, start + "by sending an email to " + mailLink + ".", thanks};
        // Nowhere to report to: no sentence that points nowhere.
        QTest::newRow("neither") << "" << "" << QStringList{messageStart};
    }

    void messageTakesAddressesAsText()
    {
        QFETCH(QString, tracker);
        QFETCH(QString, mail);
        QFETCH(QStringList, paragraphs);
        if (!mail.isEmpty())
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        setEnvironment("OMBRIX_TEST_SUPPORT_EMAIL", mail);
        // An empty variable can leave a build's own address in force, and then the rows without
        // mail cannot hold.
        if (mail.isEmpty() && !OB::ServiceAddresses::supportEmail().isEmpty())
            QSKIP("this build has the maker's addresses");
        const QString text = CrashReporting::messageText(QUrl(tracker));
        // Text that Qt does not recognise as rich would be shown with its tags wherever the format
        // is detected automatically.
        QVERIFY(Qt::mightBeRichText(text));
        QStringList shown;
        // After the split at the opening tags each part still ends in its closing tag, four
        // characters long, which chopped removes.
        for (const QString& part : text.split(QStringLiteral("<p>"), Qt::SkipEmptyParts))
            shown.append(part.chopped(4));
        QCOMPARE(shown, paragraphs);
    }
};

OB_GUI_TEST_MAIN(TestCrashReporting)
#include "tst_crashreporting.moc"
