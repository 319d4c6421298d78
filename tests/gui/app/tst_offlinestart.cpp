/*
 * Checks that a start without service addresses sends no request, opens no page and reports no
 * failure. A replacement network manager notes each URL it is asked for and then makes the request
 * fail, so an unwanted one is both seen and kept off the network. The test runs the crash log, the
 * start notice and three kinds of update check in turn, once as a first start and once after a run
 * that was killed. It then compares the noted requests, the browser calls, the boxes shown and the
 * stored settings.
 */
#include "core/paths/pathutils.h"
#include "core/paths/serviceaddresses.h"
#include "core/tasks/coreobjects.h"
#include "fakeapplication.h"
#include "gui/app/crashreporting.h"
#include "gui/app/startnotice.h"
#include "gui/app/versionupdater.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "lockholder.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "urlrecorder.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <memory>
#include <vector>

using OB::Test::ModalAnswerer;

namespace {

// Refuses every request, and keeps what was asked: a machine without network.
class NoNetworkAccessManager : public QNetworkAccessManager
{
public:
    QStringList asked;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override
    {
        // Noted before the request is diverted, so that the list holds the address the caller
        // wanted.
        asked.append(request.url().toString());
        // The copy keeps everything but the address, whose scheme Qt has no handler for. The base
        // class still returns a real reply, one that ends in an error, so callers meet an ordinary
        // network failure and not a null pointer.
        QNetworkRequest nowhere(request);
        nowhere.setUrl(QUrl(QStringLiteral("unreachable:nowhere")));
        return QNetworkAccessManager::createRequest(operation, nowhere, data);
    }
};

}

// A build without the maker's service, started on a fresh account of a
// machine without network: nothing is sent, and nothing tells of a failure.
class TestOfflineStart : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<NoNetworkAccessManager> m_manager;
    // Kept as members because the settings have to outlast initFunction() and hold until
    // cleanupFunction() clears them.
    std::vector<std::unique_ptr<OB::Test::ScopedEnvironmentVariable>> m_environment;

protected:
    void initFunction() override
    {
        // Skips before anything is replaced. With addresses built in, requests would be legitimate
        // and the checks would not apply.
        if (!OB::ServiceAddresses::homePageUrl().isEmpty() || !OB::ServiceAddresses::organizationDomain().isEmpty())
            QSKIP("this build has the maker's addresses");
        // No stand-in server either.
        for (const char* name : {"OMBRIX_TEST_HOME_PAGE_URL", "OMBRIX_TEST_ORGANIZATION_DOMAIN",
                                 "OMBRIX_TEST_REPORT_ISSUES_URL", "OMBRIX_TEST_SUPPORT_EMAIL", "APPIMAGE"})
            m_environment.push_back(std::make_unique<OB::Test::ScopedEnvironmentVariable>(name, QString()));
        m_manager = std::make_unique<NoNetworkAccessManager>();
        OB::Test::FakeApplication::setNetworkAccessManager(m_manager.get());
    }

    void cleanupFunction() override
    {
        OB::CrashReporting::removeCrashLogFile();
        // The application has to let go of the manager before it is destroyed in the next step, or
        // it would keep a dangling pointer.
        OB::Test::FakeApplication::setNetworkAccessManager(nullptr);
        m_manager.reset();
        m_environment.clear();
    }

private slots:
    void startSendsNothing_data()
    {
        QTest::addColumn<bool>("crashedBefore");
        QTest::newRow("first start") << false;
        QTest::newRow("after a crash") << true;
    }

    void startSendsNothing()
    {
        QFETCH(bool, crashedBefore);
        QVERIFY(!OB::ServiceAddresses::hasWebService());
        // Checks at every start, and has never had an answer.
        OB::Preferences::updatesCheckPeriodicity.setValue(0);
        std::unique_ptr<OB::Test::LockHolder> deadRun;
        const QString marker = OB::PathUtils::configDir() + QStringLiteral("/lock");
        // Made by the application object before anything else.
        QVERIFY(QDir().mkpath(OB::PathUtils::configDir()));
        // A helper takes the lock and is then killed, which leaves behind what a crashed run
        // would. The lock is checked first, because killing a helper that never got it would
        // imitate nothing.
        if (crashedBefore) {
            deadRun = std::make_unique<OB::Test::LockHolder>(marker);
            QVERIFY(deadRun->isLocked());
            deadRun->kill();
        }
        OB::Test::UrlRecorder browser;
        OB::VersionUpdater updater;

        ModalAnswerer answerer;
        // The first start queues no answer, so any box that appears there counts as a failure.
        if (crashedBefore)
            answerer.answer(OB::Test::ModalAnswer::button(QStringLiteral("OK")));
        OB::CrashReporting::createCrashLogFile();
        OB::StartNotice::show(nullptr);
        // All three ways of checking are called, so that none of them can reach the network
        // unnoticed.
        updater.checkUpdatesAtStartup();
        updater.checkUpdatesInBackground();
        updater.checkUpdatesBespoke();
        QCoreApplication::processEvents();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(u'\n')));
        // A second pass after the wait gives late events, such as a box raised by queued work, the
        // chance to show up in failures().
        QCoreApplication::processEvents();
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join(u'\n')));

        QCOMPARE(m_manager->asked, QStringList());
        // A manager is the parent of the replies it creates, so this also finds a request still
        // under way.
        QVERIFY(m_manager->findChildren<QNetworkReply*>().isEmpty());
        QVERIFY(browser.urls.isEmpty());
        // The one box tells only what happened: there is nowhere to report it.
        QCOMPARE(answerer.seen().size(), crashedBefore ? 1 : 0);
        if (crashedBefore) {
            QCOMPARE(answerer.seen().constFirst().text,
                     QStringLiteral("<p>The previous application run seems to not finish correctly.</p>"));
        }
        // A check that had tried and failed could leave its message here, to be shown later.
        QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("VersionUpdate/LatestErrorMessage")));
        // Being offline must not cost the run the crash log file it created above.
        QVERIFY(OB::CrashReporting::holdsCrashLogFile());
    }
};

OB_GUI_TEST_MAIN(TestOfflineStart)
#include "tst_offlinestart.moc"
