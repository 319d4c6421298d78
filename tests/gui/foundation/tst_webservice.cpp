/*
 * Checks the addresses and requests that WebService makes. A table pairs a callable that builds an
 * address with the text it must give, and addresses() calls it with the home page variable set or
 * empty. The other tests examine the timeout and the certificate authorities of a request, and run
 * one transfer against a loopback HTTPS server that stays silent. Variables have to be in place
 * before WebService is asked for an address or a request. Parts that rely on a test server are
 * skipped in builds that do not accept one.
 */
#include "core/paths/serviceaddresses.h"
#include "gui/foundation/webservice.h"

#include "guitestmain.h"
#include "loopbackhttpsserver.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"
#include "timerclock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using OB::WebService;

using UrlMaker = std::function<QUrl()>;
// Test data columns carry only types known to Qt's meta-type system, so the callable is registered
// to be usable with addColumn() and QFETCH.
Q_DECLARE_METATYPE(UrlMaker)

class TestWebService : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("home");
        // The row holds a callable instead of a finished address, because the address must be made
        // after addresses() has set the environment, and the table is filled before that.
        QTest::addColumn<UrlMaker>("make");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("standIn");   // the row needs a build that lets the environment name one
        const QString builtIn = OB::ServiceAddresses::homePageUrl().toString();
        const QString local = QStringLiteral("https://127.0.0.1:8443");
        struct Row
        {
            const char* name;
            UrlMaker make;
            QString path;
        };
        // In the odd context only the first # starts the fragment. The space and the second # are
        // percent-encoded, so "a b#c" ends up as #a%20b%23c.
        const Row rows[] = {
            {"help without context", [] { return WebService::helpUrl(QString()); }, QStringLiteral("/help")},
            {"help with context", [] { return WebService::helpUrl(QStringLiteral("copy_to")); },
             QStringLiteral("/help#copy_to")},
            {"help with an odd context", [] { return WebService::helpUrl(QStringLiteral("a b#c")); },
             QStringLiteral("/help#a%20b%23c")},
            {"key shortcuts", [] { return WebService::keyShortcutsUrl(); }, QStringLiteral("/keyshortcuts")},
            {"change log", [] { return WebService::changelogUrl(); }, QStringLiteral("/changelog")},
            {"download page", [] { return WebService::downloadUrl(); }, QStringLiteral("/download")},
            {"update query", [] { return WebService::updateQueryUrl(); }, QStringLiteral("/api/v1/update")},
            {"crash report", [] { return WebService::crashReportUrl(); }, QStringLiteral("/api/v1/crash")},
        };
        // A build without the service has no address at all.
        const auto inBuild = [&builtIn](const QString& path) { return builtIn.isEmpty() ? QString() : builtIn + path; };
        for (const Row& row : rows) {
            QTest::addRow("%s", row.name) << QString() << row.make << inBuild(row.path) << false;
            QTest::addRow("%s, test server", row.name) << local << row.make << local + row.path << true;
        }
        // The environment names only a safe stand-in; anything else leaves the built-in address.
        for (const char* refused : {"http://127.0.0.1:8443", "https://127.0.0.1:8443/x", "not an address"})
            QTest::addRow("refused test server %s", refused)
                << QString::fromLatin1(refused) << UrlMaker([] { return WebService::crashReportUrl(); })
                << inBuild(QStringLiteral("/api/v1/crash")) << false;
        // The expected program file address is built from the organization's domain, not from the
        // home page, and is empty when there is no domain.
        const QString domain = OB::ServiceAddresses::organizationDomain();
        const QString file = domain.isEmpty() ? QString() : QStringLiteral("https://%1/files/Ombrix.AppImage").arg(domain);
        QTest::newRow("program file")
            << QString() << UrlMaker([] { return WebService::programFileUrl(QStringLiteral("/files/Ombrix.AppImage")); })
            << file << false;
        // A path without its leading slash must give the same address. The home page variable is
        // set here too, yet the expected host remains the organization's domain.
        QTest::newRow("program file, relative")
            << local << UrlMaker([] { return WebService::programFileUrl(QStringLiteral("files/Ombrix.AppImage")); })
            << file << false;
        QTest::newRow("program file, test host")
            << local << UrlMaker([] {
                   // The variable lives inside the callable, so it is set while the address is
                   // built and is released only after the return value exists.
                   OB::Test::ScopedEnvironmentVariable host("OMBRIX_TEST_ORGANIZATION_DOMAIN",
                                                            QStringLiteral("127.0.0.1:8443"));
                   return WebService::programFileUrl(QStringLiteral("files/Ombrix.AppImage"));
               })
            << QStringLiteral("https://127.0.0.1:8443/files/Ombrix.AppImage") << true;
    }

    void addresses()
    {
        QFETCH(QString, home);
        QFETCH(UrlMaker, make);
        QFETCH(QString, expected);
        QFETCH(bool, standIn);
        // Only rows that expect the test server are skipped. Rows with the built-in or a refused
        // address hold in every build.
        if (standIn)
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        OB::Test::ScopedEnvironmentVariable variable("OMBRIX_TEST_HOME_PAGE_URL", home.isEmpty() ? QString() : home);
        const QUrl url = make();
        // Compared fully encoded, since the default text form would show %20 as a plain space.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        // Where no address is expected the scheme must be empty too; otherwise it has to be https.
        QCOMPARE(url.scheme(), expected.isEmpty() ? QString() : QStringLiteral("https"));
    }

    void requests()
    {
        const QUrl url = WebService::crashReportUrl();
        const QNetworkRequest plain = WebService::request(url);
        QCOMPARE(plain.url(), url);
        QCOMPARE(plain.transferTimeout(), WebService::transferTimeoutMs);
        // Qt takes a timeout of zero as none at all, so equality with the constant would not be
        // enough.
        QVERIFY(plain.transferTimeout() > 0);
        // The number of system authorities differs between machines, so it is measured here and
        // only counts are compared.
        const qsizetype systemAuthorities = QSslConfiguration::defaultConfiguration().caCertificates().size();
        QCOMPARE(plain.sslConfiguration().caCertificates().size(), systemAuthorities);

        // A test build trusts the authority the environment names, besides the system's.
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QTemporaryDir dir;
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        // Writes a self-signed certificate to ca.pem. With -nodes the key has no passphrase, so
        // openssl does not stop to ask for one. An exit code other than 0 fails the test here.
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=Test authority"), QStringLiteral("-keyout"),
                                    dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-out"), ca}),
                 0);
        // Set only now, so the plain request above was made without it, and the one below must
        // have exactly one authority more.
        OB::Test::ScopedEnvironmentVariable variable("OMBRIX_TEST_CA_FILE", ca);
        const QNetworkRequest trusting = WebService::request(url);
        QCOMPARE(trusting.sslConfiguration().caCertificates().size(), systemAuthorities + 1);
        QCOMPARE(trusting.transferTimeout(), WebService::transferTimeoutMs);
    }

    // A service that takes the request and never answers is given up once
    // the transfer timeout has passed without data, and not before.
    void stalledTransferIsGivenUp()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        OB::Test::LoopbackHttpsServer server;
        QVERIFY2(server.isListening(), qPrintable(server.error()));
        server.setSilent(true);
        OB::Test::ScopedEnvironmentVariable home("OMBRIX_TEST_HOME_PAGE_URL", server.url().toString());
        // Both variables must be set before the request is made below: one leads it to the
        // loopback server, the other names that server's authority.
        OB::Test::ScopedEnvironmentVariable ca("OMBRIX_TEST_CA_FILE", server.caFile());
        QNetworkAccessManager manager;
        // Declared after the manager and so destroyed before it. In the reverse order the manager
        // would delete its child reply first and the pointer would delete it again.
        std::unique_ptr<QNetworkReply> reply(manager.get(WebService::request(WebService::updateQueryUrl())));
        // The clock is moved only once the server has received the request, so that the silence
        // after it is tested and not the connecting.
        QTRY_COMPARE(server.requests().size(), 1);
        QCoreApplication::processEvents();

        // One millisecond short of the timeout the reply must still be running.
        OB::Test::TimerClock::advance(reply.get(), WebService::transferTimeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!reply->isFinished());
        QVERIFY(OB::Test::TimerClock::advance(reply.get(), WebService::transferTimeoutMs) > 0);
        QTRY_VERIFY(reply->isFinished());
        // Qt reports a transfer timeout with the same error code as an aborted request.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    }
};

OB_GUI_TEST_MAIN(TestWebService)
#include "tst_webservice.moc"
