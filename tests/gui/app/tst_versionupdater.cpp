/*
 * Runs update checks, downloads and program replacements against an HTTPS server on the loopback,
 * with scripted answers for the message boxes and real child processes started as the new program.
 * initFunction builds a new server, file tree, network manager and updater, and cleanupFunction
 * takes them down in reverse dependency order. Rows seed the shared settings and the server's
 * bodies first, start a check through one of the helpers, then read back requests, boxes, settings
 * and files. Time stands still for the updater: its date is a constant, and its timers are moved
 * forward by hand.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "fakeapplication.h"
#include "gui/app/versionupdater.h"
#include "gui/app/versionupdaterdialog.h"
#include "gui/foundation/desktopentry.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "loopbackhttpsserver.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"
#include "temptree.h"
#include "testfiles.h"
#include "timerclock.h"
#include "urlrecorder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

using OB::VersionUpdater;
using OB::Test::LoopbackHttpsServer;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// initFunction sets this as the application version, so an answer with exactly this text means "up
// to date". The comparison is by text: "0.9.9.15.0" counts as another version.
const QString runningVersion = QStringLiteral("0.9.9.15");
// Only the start of the message is compared, since the network layer's own words and the link to
// the download page follow it.
const QString failureStart = QStringLiteral("Downloading information about the latest available version failed.");

// Carries neither digest nor size. That is enough for the checks that end in a message or an open
// dialog, but the dialog then leads to the download page instead of installing.
QByteArray answer(const QString& version, const QString& installer, const QString& message = QString())
{
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("installer"), installer},
                                     {QStringLiteral("message"), message}})
        .toJson();
}

// An answer that describes the program file: its digest and size.
QByteArray offerOf(const QString& version, const QString& installer, const QByteArray& program, bool sized = true)
{
    // The digest is taken from the bytes passed in, not from what the server will send, so a row
    // can promise one program and serve another.
    QJsonObject offer{{QStringLiteral("version"), version},
                      {QStringLiteral("installer"), installer},
                      {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(
                                                     program, QCryptographicHash::Sha256).toHex())}};
    // JSON numbers are doubles, which hold a file size exactly up to 2^53. Without the key the
    // updater falls back on its limit for undeclared sizes, which rows set through
    // setUndeclaredSizeLimit.
    if (sized)
        offer.insert(QStringLiteral("size"), double(program.size()));
    return QJsonDocument(offer).toJson();
}

// A real program of this system: the fake program's own executable. Run
// under the name `name`, it records its start for the FakeProgram of that name.
QByteArray fakeProgramBytes(const OB::Test::FakeProgram& fake)
{
    // An unreadable file gives an empty array and no failure of its own;
    // updateReplacesTheProgramAndRestarts notices it through its check for the ELF magic.
    QFile file(fake.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same store the updater reads and writes. Rows seed keys such as VersionUpdate/LatestCheck
// before a check and look at them afterwards.
QSettings* settings()
{
    return OB::CoreObjects::settings();
}

// The processes started as the program file (its path their first argument).
QStringList runningAs(const QString& program)
{
    QStringList found;
    // The listing also holds directories that are no processes. They drop out below, because their
    // cmdline cannot be opened or does not begin with the program's path.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        // The arguments in cmdline are separated by NUL bytes, so the first piece of the split is
        // the path the process was started under.
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.open(QIODevice::ReadOnly)
            && commandLine.readAll().split('\0').value(0) == QFile::encodeName(program)) {
            // An ended one that no one has collected yet runs no more.
            QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
            const QByteArray stat = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
            // The state letter follows the command name in parentheses, and that name may itself
            // hold blanks or parentheses, hence the last ')'. In "42 (a) b) Z 1" the last one is
            // at index 8, and index 10 holds the Z.
            const qsizetype end = stat.lastIndexOf(')');
            // A stat that could not be read leaves end at -1, and the process then counts as
            // running.
            if (end < 0 || stat.mid(end + 2, 1) != "Z")
                found.append(pid);
        }
    }
    return found;
}

}

class TestVersionUpdater : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<QNetworkAccessManager> m_manager;
    // Records a request even while it is silent, so tests can count requests that are still
    // waiting for their answer.
    std::unique_ptr<LoopbackHttpsServer> m_server;
    // Holds the Ombrix.AppImage that the installing rows name in APPIMAGE. Its listing also shows
    // whether an update left anything beside the program.
    std::unique_ptr<OB::Test::TempTree> m_tree;
    // Keeps the variables' guards alive past the helper that makes them, until cleanupFunction
    // clears the list. A guard local to setEnvironment would end before the updater ever read the
    // variable.
    std::vector<std::unique_ptr<OB::Test::ScopedEnvironmentVariable>> m_environment;
    // Parent of the timers that TimerClock moves forward, so a test reaches the start deadline
    // without waiting for it. No timer left among its children means it has stopped waiting for
    // the new program.
    std::unique_ptr<VersionUpdater> m_updater;
    // The updater's clock: a day's count never changes while a row runs.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(0, 0, 30), Qt::UTC);
    // The application version is global to the process; this is the value cleanupFunction puts
    // back.
    QString m_savedVersion;

    void setEnvironment(const char* name, const QString& value)
    {
        m_environment.push_back(std::make_unique<OB::Test::ScopedEnvironmentVariable>(name, value));
    }

    // Every answer of the service so far has been read.
    bool allAnswered(int requests)
    {
        // A reply is a child of its manager until it is deleted, so an empty list means the
        // updater has finished with the replies as well. The number is the total since the server
        // was made, not the count of new requests: a second check in the same row waits for 2.
        return QTest::qWaitFor([&] {
            return m_server->requests().size() >= requests && m_manager->findChildren<QNetworkReply*>().isEmpty();
        }, OB::Test::waitTimeoutMs);
    }

    QUrlQuery lastQuery() const
    {
        // Needs at least one recorded request, since constLast may not be called on an empty list.
        const QByteArray path = m_server->requests().constLast().path;
        return QUrlQuery(QUrl(QString::fromLatin1(path)).query());
    }

    // Waits for the network first and for the scripted boxes after it. Without an answerer it
    // returns an empty list and does not look for boxes at all.
    QList<OB::Test::SeenModal> finish(std::optional<ModalAnswerer>& answerer, int requests)
    {
        // QVERIFY returns from the function it stands in, without a value, so it would not compile
        // directly in a function that returns a list. Inside the lambda a failure is recorded, but
        // finish itself goes on.
        [&] { QVERIFY(allAnswered(requests)); }();
        if (!answerer)
            return {};
        [&] { QVERIFY2(answerer->waitUntilDone(), qPrintable(answerer->failures().join('\n'))); }();
        // Work still queued gets its turn before the failures are read for the last time.
        QCoreApplication::processEvents();
        [&] { QVERIFY2(answerer->failures().isEmpty(), qPrintable(answerer->failures().join('\n'))); }();
        return answerer->seen();
    }

    // A background check that offers a version; its dialog's Update clicked.
    void clickUpdate(bool holdDownload = false)
    {
        // Waits for a total of one request, so clickUpdate has to be the first check of a row. The
        // row must have set the body for /api/v1/update beforehand.
        checkInBackground({});
        // Comes after the check, because a silent server would leave the check itself unanswered,
        // and before the click, so that the download is already held back.
        m_server->setSilent(holdDownload);
        OB::VersionUpdaterDialog* dialog = OB::VersionUpdaterDialog::instance();
        QVERIFY(dialog);
        dialog->updateButton()->click();
        // The download starts once the dialog has closed.
        QVERIFY(!dialog->isVisible());
        // No event loop has run since the click, so the only request is still that of the check. A
        // test that holds the download waits for the count to become 2.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A background check, its message boxes answered as scripted.
    QList<OB::Test::SeenModal> checkInBackground(const QList<ModalAnswer>& answers, int requests = 1)
    {
        // Only with answers: a dialog that opens without blocking stays open.
        std::optional<ModalAnswerer> answerer;
        if (!answers.isEmpty())
            answerer.emplace();
        // The whole script is queued before the check starts, so a box that opens early already
        // finds its answer.
        for (const ModalAnswer& modal : answers)
            answerer->answer(modal);
        m_updater->checkUpdatesInBackground();
        return finish(answerer, requests);
    }

    // The user's check; the "checking" box it opens first is left to close itself.
    QList<OB::Test::SeenModal> checkByUser(const QList<ModalAnswer>& answers)
    {
        // Taken before the check so that the helper also works later in a row: with one earlier
        // request it waits for a total of 2.
        const int before = int(m_server->requests().size());
        // Opens its "checking" box and returns. The answerer is made only afterwards, so that the
        // first scripted answer goes to the result and not to this box.
        m_updater->checkUpdatesBespoke();
        std::optional<ModalAnswerer> answerer;
        if (!answers.isEmpty())
            answerer.emplace();
        for (const ModalAnswer& modal : answers)
            answerer->answer(modal);
        return finish(answerer, before + 1);
    }

protected:
    void initFunction() override
    {
        // A proxy variable from the surrounding environment could lead requests away from the
        // loopback server, and an inherited APPIMAGE would name a program file outside the tree.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY", "APPIMAGE"})
            setEnvironment(name, QString());
        m_savedVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(runningVersion);
        m_tree = std::make_unique<OB::Test::TempTree>();
        m_server = std::make_unique<LoopbackHttpsServer>();
        QVERIFY2(m_server->isListening(), qPrintable(m_server->error()));
        // The port and the certificate file are known only once the server listens. The
        // environment is filled in here, before the updater exists and before it can ask for any
        // address.
        setEnvironment("OMBRIX_TEST_HOME_PAGE_URL", m_server->url().toString());
        setEnvironment("OMBRIX_TEST_CA_FILE", m_server->caFile());
        setEnvironment("OMBRIX_TEST_ORGANIZATION_DOMAIN", m_server->url().authority());
        m_manager = std::make_unique<QNetworkAccessManager>();
        // Has to happen before a check is made: the tests follow replies as children of this very
        // manager.
        OB::Test::FakeApplication::setNetworkAccessManager(m_manager.get());
        // requestCarriesItsKind expects this value as app_uuid in the query.
        OB::Test::FakeApplication::setUuid(QStringLiteral("5e1f0c1a-7d1c-4e55-a0a4-3c4e2b1a9f00"));
        // With a constant for "now", the times the updater stores can be compared with m_now for
        // equality, and the day limits are hit exactly.
        m_updater = std::make_unique<VersionUpdater>([this] { return m_now; });
    }

    void cleanupFunction() override
    {
        // A row may end with the dialog still open. It goes first, while everything it could refer
        // to still exists; without a dialog this deletes null, which does nothing.
        delete OB::VersionUpdaterDialog::instance();
        // The limit is static and would otherwise carry over from a row without a declared size
        // into the following ones.
        VersionUpdater::setUndeclaredSizeLimit(0);
        // The updater goes before the manager that carries its replies, and the manager before the
        // server. FakeApplication is given null in between, so that it never holds a pointer to a
        // deleted manager.
        m_updater.reset();
        OB::Test::FakeApplication::setNetworkAccessManager(nullptr);
        m_manager.reset();
        m_server.reset();
        m_tree.reset();
        m_environment.clear();
        QCoreApplication::setApplicationVersion(m_savedVersion);
    }

private slots:
    // Until a check has been answered the kind is "i", whoever asks. After that, background checks
    // send "a" and the user's send "u".
    void requestCarriesItsKind_data()
    {
        QTest::addColumn<bool>("answeredBefore");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<QString>("kind");
        QTest::newRow("first ever, background") << false << false << "i";
        QTest::newRow("first ever, by the user") << false << true << "i";
        QTest::newRow("background") << true << false << "a";
        QTest::newRow("by the user") << true << true << "u";
    }

    void requestCarriesItsKind()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(bool, answeredBefore);
        QFETCH(bool, byUser);
        QFETCH(QString, kind);
        // The stored time of a latest check is all that tells a first request from a later one.
        if (answeredBefore)
            settings()->setValue(QStringLiteral("VersionUpdate/LatestCheck"), m_now);
        // Besides the developer=true in the query, this makes the user's check ask whether to
        // reinstall the running version. That question is what "No" answers below; the background
        // check stays quiet.
        OB::Preferences::developerMode.setValue(true);
        m_server->setBody("/api/v1/update", answer(runningVersion, QStringLiteral("/files/x")));
        if (byUser)
            checkByUser({ModalAnswer::button(QStringLiteral("No"))});
        else
            checkInBackground({});
        QCOMPARE(m_server->requests().size(), 1);
        const LoopbackHttpsServer::Request request = m_server->requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.path.startsWith("/api/v1/update?"));
        // The items are compared as an ordered list, so the order of the parameters counts as well
        // as their values. Full decoding undoes the percent encoding, for instance of blanks in
        // the system's name.
        const QList<QPair<QString, QString>> items = lastQuery().queryItems(QUrl::FullyDecoded);
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("app_uuid"), QStringLiteral("5e1f0c1a-7d1c-4e55-a0a4-3c4e2b1a9f00")},
            {QStringLiteral("system_type"), QStringLiteral("linux-appimage")},
            {QStringLiteral("system_name"), QSysInfo::prettyProductName()},
            {QStringLiteral("app_version"), runningVersion},
            {QStringLiteral("request_type"), kind},
            {QStringLiteral("developer"), QStringLiteral("true")},
            {QStringLiteral("version_suffix"), QString()}};
        QCOMPARE(items, expected);
    }

    void firstKindRepeatsUntilAUsableAnswer()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        // Names a version but no installer, which makes the answer unusable: a failure is shown,
        // LatestCheck stays unset, and the next request is again of kind "i".
        m_server->setBody("/api/v1/update", "{\"version\": \"1.0\"}");
        checkInBackground({ModalAnswer::button(QStringLiteral("OK"))});
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("request_type")), QStringLiteral("i"));
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/LatestCheck")));
        // The user's check does not use up the first kind either while the answers remain
        // unusable.
        checkByUser({ModalAnswer::button(QStringLiteral("OK"))});
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("request_type")), QStringLiteral("i"));
        m_server->setBody("/api/v1/update", answer(runningVersion, QStringLiteral("/files/x")));
        // The third request in total still goes out as "i", because the kind is chosen before its
        // answer arrives. That answer is usable and stores LatestCheck, so the fourth request is
        // an "a".
        checkInBackground({}, 3);
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("request_type")), QStringLiteral("i"));
        QVERIFY(settings()->contains(QStringLiteral("VersionUpdate/LatestCheck")));
        checkInBackground({}, 4);
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("request_type")), QStringLiteral("a"));
    }

    void startupChecksByThePeriod_data()
    {
        // 0 checks at every start, a positive number is the days between checks, and -1 leaves
        // checking to the user even if none was ever made. The limit is inclusive: with a period
        // of 7, six days are too few and seven are enough.
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("daysAgo"); // -1: never checked
        QTest::addColumn<bool>("checked");
        QTest::newRow("every start") << 0 << 0 << true;
        QTest::newRow("weekly, 6 days ago") << 7 << 6 << false;
        QTest::newRow("weekly, 7 days ago") << 7 << 7 << true;
        QTest::newRow("weekly, never") << 7 << -1 << true;
        QTest::newRow("manually, never") << -1 << -1 << false;
        QTest::newRow("manually, long ago") << -1 << 400 << false;
    }

    void startupChecksByThePeriod()
    {
        QFETCH(int, period);
        QFETCH(int, daysAgo);
        QFETCH(bool, checked);
        if (checked)
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        OB::Preferences::updatesCheckPeriodicity.setValue(period);
        if (daysAgo >= 0)
            settings()->setValue(QStringLiteral("VersionUpdate/LatestCheck"), m_now.addDays(-daysAgo));
        m_server->setBody("/api/v1/update", answer(runningVersion, QStringLiteral("/files/x")));
        m_updater->checkUpdatesAtStartup();
        if (checked)
            QVERIFY(allAnswered(1));
        // Where no check is expected there is nothing to wait for, so one turn of the event loop
        // gives a request started by mistake the chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->requests().size(), checked ? 1 : 0);
        QVERIFY(m_manager->findChildren<QNetworkReply*>().isEmpty());
    }

    void backgroundFailureIsQuietForAWeek_data()
    {
        QTest::addColumn<int>("daysAgo"); // -1: never shown
        QTest::addColumn<bool>("shown");
        // A message shown exactly 7 days ago still silences the next one, and 8 days end the
        // silence. This differs from the check period, where the seventh day is already due.
        QTest::newRow("never shown") << -1 << true;
        QTest::newRow("7 days ago") << 7 << false;
        QTest::newRow("8 days ago") << 8 << true;
    }

    void backgroundFailureIsQuietForAWeek()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(int, daysAgo);
        QFETCH(bool, shown);
        // The -1 for "never shown" is raised to 0 here; negated as it stands, it would give
        // tomorrow. The value is stored only when daysAgo is 0 or more.
        const QDateTime before = m_now.addDays(-std::max(daysAgo, 0));
        if (daysAgo >= 0)
            settings()->setValue(QStringLiteral("VersionUpdate/LatestErrorMessage"), before);
        m_server->setStatus(500);
        const auto seen = checkInBackground(shown ? QList<ModalAnswer>{ModalAnswer::button(QStringLiteral("OK"))}
                                                  : QList<ModalAnswer>{});
        QCOMPARE(seen.size(), shown ? 1 : 0);
        const QDateTime stored = settings()->value(QStringLiteral("VersionUpdate/LatestErrorMessage")).toDateTime();
        if (shown) {
            QCOMPARE(seen.first().title, QStringLiteral("Update Ombrix"));
            QVERIFY2(seen.first().text.startsWith(failureStart), qPrintable(seen.first().text));
            QVERIFY(seen.first().text.contains(m_server->url().toString() + QStringLiteral("/download")));
            QCOMPARE(stored, m_now);
        } else {
            // A failure that was kept quiet must not move the time, or failures on every start
            // would extend the silence without end.
            QCOMPARE(stored, before);
        }
        // A failed check does not count as a check, so the period does not start anew.
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/LatestCheck")));
    }

    void userFailureIsAlwaysShown()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        const QDateTime yesterday = m_now.addDays(-1);
        // One day ago would silence a failure in the background; the user's check ignores it.
        settings()->setValue(QStringLiteral("VersionUpdate/LatestErrorMessage"), yesterday);
        m_server->setStatus(503);
        const auto seen = checkByUser({ModalAnswer::button(QStringLiteral("OK"))});
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().text.startsWith(failureStart));
        // The network layer's own words come as text, not as markup.
        QVERIFY(seen.first().text.contains(QStringLiteral("Error")));
        // The user's failure stores its time under the same key as a background one, so background
        // failures after it stay quiet as well.
        QCOMPARE(settings()->value(QStringLiteral("VersionUpdate/LatestErrorMessage")).toDateTime(), m_now);
    }

    void cancelOfTheUserCheckSaysNothing()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        // Without an answer the check stays pending, so the box is still open when its button is
        // clicked.
        m_server->setSilent(true);
        m_updater->checkUpdatesBespoke();
        QMessageBox* box = nullptr;
        // checkUpdatesBespoke returns while the box is open, so it can be found among the visible
        // top-level windows.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                box = candidate;
        }
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Checking for a new version..."));
        // The request has to be under way before the click, so that the click ends a running
        // check.
        QTRY_COMPARE(m_server->requests().size(), 1);
        // Becomes null once the box is deleted, so the test can wait for that without touching a
        // dangling pointer.
        QPointer<QMessageBox> guard(box);
        box->buttons().value(0)->click();
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(m_manager->findChildren<QNetworkReply*>().isEmpty());
        // Nothing else opens: no failure message.
        QCoreApplication::processEvents();
        // Every top-level window has to be hidden, which would also catch a failure box opened for
        // the aborted request.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), window->metaObject()->className());
    }

    void upToDate_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("expected"); // empty: no message
        QTest::newRow("background") << false << false << "";
        QTest::newRow("by the user") << true << false << "Ombrix is up to date. The current version is 0.9.9.15.";
        QTest::newRow("developer") << true << true
                                   << "Ombrix is up to date. The current version is 0.9.9.15. Do you want to "
                                      "reinstall it?";
    }

    void upToDate()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(bool, byUser);
        QFETCH(bool, developer);
        QFETCH(QString, expected);
        OB::Preferences::developerMode.setValue(developer);
        m_server->setBody("/api/v1/update", answer(runningVersion, QStringLiteral("/files/x")));
        // The developer's box is a question with "No" among its buttons, the plain one only needs
        // an "OK". An empty expectation scripts no answer at all.
        const QList<ModalAnswer> answers =
            expected.isEmpty() ? QList<ModalAnswer>{}
                               : QList<ModalAnswer>{ModalAnswer::button(developer ? "No" : "OK")};
        const auto seen = byUser ? checkByUser(answers) : checkInBackground(answers);
        QCOMPARE(seen.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty())
            QCOMPARE(seen.first().text, expected);
        // Still one request: declining to reinstall starts no download.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(settings()->contains(QStringLiteral("VersionUpdate/LatestCheck")));
    }

    void offeredVersionOpensTheDialog_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("ignoredBefore");
        QTest::addColumn<bool>("opened");
        // Ignoring a version silences background checks only. A user who asks sees it all the
        // same.
        QTest::newRow("background") << false << false << true;
        QTest::newRow("background, ignored") << false << true << false;
        QTest::newRow("by the user, ignored") << true << true << true;
    }

    void offeredVersionOpensTheDialog()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(bool, byUser);
        QFETCH(bool, ignoredBefore);
        QFETCH(bool, opened);
        // Another text form of the running version is another version.
        const QString offered = runningVersion + QStringLiteral(".0");
        // The offered version is the second entry of the list, so a match at any place has to
        // count, not just at the first.
        if (ignoredBefore)
            settings()->setValue(QStringLiteral("VersionUpdate/IgnoredVersions"), QStringList{QStringLiteral("x"), offered});
        m_server->setBody("/api/v1/update", answer(offered, QStringLiteral("/files/x"), QStringLiteral("<b>New</b>")));
        if (byUser)
            checkByUser({});
        else
            checkInBackground({});
        OB::VersionUpdaterDialog* dialog = OB::VersionUpdaterDialog::instance();
        QCOMPARE(dialog != nullptr, opened);
        if (!opened)
            return;
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The button to ignore is there only for offers found in the background; for the user's
        // check the pointer is null.
        QCOMPARE(dialog->ignoreButton() == nullptr, byUser);

        // A second offer while it is open is dropped.
        m_server->setBody("/api/v1/update", answer(QStringLiteral("7.0"), QStringLiteral("/files/y")));
        // Waits for the total of 2 requests, so the second offer has been read before the dialog
        // is compared.
        checkInBackground({}, 2);
        QCOMPARE(OB::VersionUpdaterDialog::instance(), dialog);
    }

    void ignoreIsRemembered()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        settings()->setValue(QStringLiteral("VersionUpdate/IgnoredVersions"), QStringList{QStringLiteral("1.0")});
        m_server->setBody("/api/v1/update", answer(QStringLiteral("2.0"), QStringLiteral("/files/x")));
        // Two boxes in this order: "Ignore" on the dialog, then "Yes" to the question that follows
        // it.
        checkInBackground({ModalAnswer::button(QStringLiteral("Ignore")), ModalAnswer::button(QStringLiteral("Yes"))});
        QTRY_VERIFY(OB::VersionUpdaterDialog::instance() == nullptr);
        // The version is added behind the ones ignored before; the earlier entry must survive.
        QCOMPARE(settings()->value(QStringLiteral("VersionUpdate/IgnoredVersions")).toStringList(),
                 (QStringList{QStringLiteral("1.0"), QStringLiteral("2.0")}));
        // The same offer once more, now answered from the stored list: no dialog opens.
        checkInBackground({}, 2);
        QVERIFY(OB::VersionUpdaterDialog::instance() == nullptr);
    }

    void updateReplacesTheProgramAndRestarts_data()
    {
        QTest::addColumn<bool>("sized");  // the answer declares the size
        QTest::newRow("size declared") << true;
        // A file of just the most an update may have is taken.
        QTest::newRow("no size declared") << false;
    }

    void updateReplacesTheProgramAndRestarts()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(bool, sized);
        // Mode 0751 is an unusual one: others may execute but not read. Finding it on the new file
        // below shows that the mode was taken over from the old program and not from a default.
        QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        setEnvironment("APPIMAGE", m_tree->path("Ombrix.AppImage"));
        // The new program tells that it was started, and that it runs.
        OB::Test::FakeProgram started(QStringLiteral("Ombrix.AppImage"));
        // The fake program removes the file named in this variable, which is how a new program
        // tells that it runs.
        started.setRemovesFileNamedBy("OMBRIX_UPDATE_STARTED");
        const QByteArray newProgram = fakeProgramBytes(started);
        QVERIFY(newProgram.startsWith("\x7f" "ELF"));
        // The limit equals the size of the program to the byte, so this row covers the largest
        // file that is still accepted.
        if (!sized)
            VersionUpdater::setUndeclaredSizeLimit(newProgram.size());
        m_server->setBody("/api/v1/update",
                          offerOf(QStringLiteral("2.0"), QStringLiteral("/files/Ombrix-2.0.AppImage"), newProgram, sized));
        // The body is set for the path's beginning and is served for /files/Ombrix-2.0.AppImage
        // too.
        m_server->setBody("/files/", newProgram);
        clickUpdate();
        QVERIFY(started.waitForCalls(1));
        {
            // It told in time: nothing is said, nothing put back.
            ModalAnswerer answerer;
            // Passes the moment at which a program that had not reported would be declared failed
            // and the old one put back.
            OB::Test::TimerClock::advance(m_updater.get(), VersionUpdater::startDeadlineMs);
            QTRY_VERIFY(m_updater->findChildren<QTimer*>().isEmpty());
            QVERIFY(answerer.seen().isEmpty());
        }
        QCOMPARE(m_server->requests().constLast().path, QByteArray("/files/Ombrix-2.0.AppImage"));
        QFile program(m_tree->path("Ombrix.AppImage"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), newProgram);
        // Only the bits that tell 0751 from common modes are compared: executable for all three,
        // not writable by the group, not readable by others.
        QCOMPARE(int(QFile::permissions(program.fileName()) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                                               | QFile::WriteGroup | QFile::ReadOther)),
                 int(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        // Left for the next start, which compares it with its own version; firstStartAfterAnUpdate
        // covers that half.
        QCOMPARE(settings()->value(QStringLiteral("VersionUpdate/RestartVersion")).toString(), QStringLiteral("2.0"));
        // The old program waits beside it until the new one runs.
        const QString previous = VersionUpdater::previousProgramPath(program.fileName());
        // Hidden files are listed as well, so a leftover whose name begins with a dot would also
        // show.
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QFileInfo(previous).fileName(), QStringLiteral("Ombrix.AppImage")}));
        QFile old(previous);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old program"));
        // The new program's first start lets it go.
        OB::Preferences::updatesCheckPeriodicity.setValue(-1);
        m_updater->checkUpdatesAtStartup();
        QVERIFY(!QFile::exists(previous));
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ombrix.AppImage")});
    }

    // What the server sends is checked whole against the answer before the
    // program is touched; each refusal says why. A download that brings more
    // than the answer declared stops as soon as it does, whatever the server
    // goes on sending; one whose size the answer does not tell, as soon as it
    // brings more than any update may have.
    void badDownloadKeepsTheProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The %1 and %2 in the texts below are filled in by the test, because the sizes come from
        // the fake program at run time.
        const QString notInstalled = QStringLiteral("The downloaded update was not installed. ");
        QTest::newRow("download fails") << "404" << "Downloading of update has failed.";
        QTest::newRow("empty body") << "empty" << notInstalled + "The server sent an empty file.";
        QTest::newRow("web page") << "html"
                                  << notInstalled + "The server sent a web page instead of the program file.";
        QTest::newRow("cut short, without a length") << "short" << notInstalled + "The file is incomplete: %1 of %2 bytes arrived.";
        QTest::newRow("wrong digest")
            << "digest" << notInstalled + "The file does not match the SHA-256 digest of the update information.";
        QTest::newRow("no program") << "script" << notInstalled + "The file is not a program for this system.";
        QTest::newRow("no program to replace") << "missing" << "Ombrix update failed.";
        const QString more = notInstalled + "The server sent more than the %1 bytes announced.";
        const QString moreThanAny = notInstalled + "The server sent more than the %1 bytes an update may have.";
        QTest::newRow("more, without a length") << "more" << more;
        QTest::newRow("longer length announced") << "longer" << more;
        QTest::newRow("no size declared, more without a length") << "more, unsized" << moreThanAny;
        QTest::newRow("no size declared, longer length announced") << "longer, unsized" << moreThanAny;
    }

    void badDownloadKeepsTheProgram()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(QString, kind);
        QFETCH(QString, message);
        if (kind != QLatin1String("missing"))
            QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        setEnvironment("APPIMAGE", m_tree->path("Ombrix.AppImage"));
        OB::Test::FakeProgram started(QStringLiteral("Ombrix.AppImage"));
        const QByteArray program = fakeProgramBytes(started);
        // What the answer describes. Most rows serve something else than this; "script" changes
        // both together, so that digest and size fit and only the check for a program can refuse
        // the file.
        QByteArray promised = program;
        const bool sized = !kind.endsWith(QLatin1String(", unsized"));
        if (!sized)
            VersionUpdater::setUndeclaredSizeLimit(program.size());
        if (kind == QLatin1String("404")) {
            m_server->setBody("/files/", program, 404);
        } else if (kind == QLatin1String("empty")) {
            m_server->setBody("/files/", QByteArray());
        } else if (kind == QLatin1String("html")) {
            m_server->setBody("/files/", "<!DOCTYPE html>\n<html><body>Sign in to continue</body></html>\n");
        } else if (kind == QLatin1String("short")) {
            // The connection ends early; without a length the client cannot tell.
            m_server->setBodyWithoutLength("/files/", program.left(program.size() / 2));
            message = message.arg(program.size() / 2).arg(program.size());
        } else if (kind == QLatin1String("digest")) {
            QByteArray tampered = program;
            // Flips the lowest bit of the middle byte. Size and beginning stay as promised, so
            // only the digest can tell.
            tampered[tampered.size() / 2] = char(tampered.at(tampered.size() / 2) ^ 1);
            m_server->setBody("/files/", tampered);
        } else if (kind == QLatin1String("script")) {
            promised = "#!/bin/sh\necho new\n";
            m_server->setBody("/files/", promised);
        } else if (kind.startsWith(QLatin1String("more"))) {
            // The rest never comes: only a download that stops early ends.
            m_server->setBodyThatNeverEnds("/files/", program + "more");
            message = message.arg(program.size());
        } else if (kind.startsWith(QLatin1String("longer"))) {
            // Announces one byte too many but sends only 100, so the body itself never passes the
            // limit: the refusal has to come from the announced length.
            m_server->setBodyThatNeverEnds("/files/", program.left(100), program.size() + 1);
            message = message.arg(program.size());
        } else {
            m_server->setBody("/files/", program);
        }
        m_server->setBody("/api/v1/update",
                          offerOf(QStringLiteral("2.0"), QStringLiteral("/files/new.AppImage"), promised, sized));
        const QString download = OB::CorePreferences::commonTemporaryDir().toString() + QStringLiteral("/ombrix-update");
        // Removes what an earlier run may have saved, so the check at the end sees only this row's
        // doing. A directory that does not exist counts as removed.
        QVERIFY(QDir(download).removeRecursively());
        // The answer waits until the progress dialog is up, so that only the
        // message after it meets the answerer.
        clickUpdate(true);
        // The second request is the download, received but held back. The answerer is installed at
        // this point and the server let go only after it.
        QTRY_COMPARE(m_server->requests().size(), 2);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        m_server->setSilent(false);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QTRY_VERIFY(m_manager->findChildren<QNetworkReply*>().isEmpty());
        const QString text = answerer.seen().value(0).text;
        QVERIFY2(text.startsWith(message + QStringLiteral("<br><br>Please try again or install the new version manually")),
                 qPrintable(text));
        // No restart was tried: that would have shown "Failed to restart Ombrix." too.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(started.calls().size(), 0);
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/RestartVersion")));
        // Nothing may be left beside the program, and with no program to replace none may be
        // created.
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 kind == QLatin1String("missing") ? QStringList() : QStringList{QStringLiteral("Ombrix.AppImage")});
        // The "missing" row serves a correct file, which passes the checks and fails only at the
        // replacement, so nothing is claimed about a saved download there.
        if (kind != QLatin1String("missing")) {
            QFile old(m_tree->path("Ombrix.AppImage"));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old program"));
            // Nothing refused was even saved.
            QVERIFY(!QFileInfo::exists(download));
        }
    }

    // A program that passes every check but does not start: the old one goes back.
    void programThatCannotStartIsPutBack()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        setEnvironment("APPIMAGE", m_tree->path("Ombrix.AppImage"));
        OB::Test::FakeProgram started(QStringLiteral("Ombrix.AppImage"));
        // The header of a real program, and nothing of what it points to.
        const QByteArray broken = fakeProgramBytes(started).left(64);
        m_server->setBody("/api/v1/update", offerOf(QStringLiteral("2.0"), QStringLiteral("/files/new.AppImage"), broken));
        m_server->setBody("/files/", broken);
        clickUpdate(true);
        QTRY_COMPARE(m_server->requests().size(), 2);
        ModalAnswerer answerer;
        // Two boxes are expected, first the failed restart and then the report that the old
        // version is back; the texts are compared in that order below.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        m_server->setSilent(false);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Failed to restart Ombrix."));
        QVERIFY2(answerer.seen().value(1).text.startsWith(
                     QStringLiteral("Ombrix update failed. The previous version was put back.<br><br>")),
                 qPrintable(answerer.seen().value(1).text));
        // Were the key to remain, a later start of version 2.0 would take itself for the finished
        // update.
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/RestartVersion")));
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ombrix.AppImage")});
        QFile old(m_tree->path("Ombrix.AppImage"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old program"));
        // The old program comes back with its mode, not just its content.
        QCOMPARE(int(old.permissions() & (QFile::ExeOwner | QFile::ExeOther | QFile::ReadOther)),
                 int(QFile::ExeOwner | QFile::ExeOther));
    }

    // A program that passes every check and starts, but never tells that it
    // runs (it ends at once, as one built for a newer system would, or it
    // hangs): ended, and the old one goes back.
    void programThatDoesNotRunIsPutBack_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("ends before telling") << false;
        QTest::newRow("hangs") << true;
    }

    void programThatDoesNotRunIsPutBack()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QFETCH(bool, hangs);
        QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        const QString executable = m_tree->path("Ombrix.AppImage");
        setEnvironment("APPIMAGE", executable);
        // Not told to remove the file named by OMBRIX_UPDATE_STARTED, so in both rows the updater
        // never hears that the program runs.
        OB::Test::FakeProgram started(QStringLiteral("Ombrix.AppImage"));
        // It waits to be ended: one that ends by itself could bring the
        // failure box up while the test still waits for its run, before
        // anything answers the box. The test ends the one that does not hang.
        started.setHoldsUntilEnded();
        // Finds the processes by the path they were started under, as the updater starts the
        // program and the test holds no process of its own. The path is captured by value for the
        // guard below.
        const auto endStarted = [executable] {
            for (const QString& pid : runningAs(executable))
                ::kill(pid.toInt(), SIGKILL);
        };
        // Should the updater leave it running, the test ends what it started.
        const auto endAtLast = qScopeGuard(endStarted);
        const QByteArray program = fakeProgramBytes(started);
        m_server->setBody("/api/v1/update", offerOf(QStringLiteral("2.0"), QStringLiteral("/files/new.AppImage"), program));
        m_server->setBody("/files/", program);
        clickUpdate();
        // The program has to be running before it is killed or the deadline passes, or the row
        // would test a failed start instead.
        QVERIFY(started.waitForCalls(1));

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // An end is noticed as it happens, without waiting for the deadline.
        if (hangs)
            OB::Test::TimerClock::advance(m_updater.get(), VersionUpdater::startDeadlineMs);
        else
            endStarted();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY2(answerer.seen().value(0).text.startsWith(QStringLiteral(
                     "Ombrix update failed. The new version did not start. The previous version was put back.<br><br>")),
                 qPrintable(answerer.seen().value(0).text));
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/RestartVersion")));
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ombrix.AppImage")});
        QCOMPARE(OB::Test::readFile(executable), QByteArray("old program"));
        QCOMPARE(int(QFile::permissions(executable) & (QFile::ExeOwner | QFile::ExeOther | QFile::ReadOther)),
                 int(QFile::ExeOwner | QFile::ExeOther));
        // The program it started runs no more, and its marker is gone.
        QTRY_VERIFY(runningAs(executable).isEmpty());
        QCOMPARE(QDir(OB::CorePreferences::temporaryDir().toString())
                     .entryList({QStringLiteral("update-started-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // A program put in place that takes the previous one away (as a start of
    // a build without the handshake does) but never tells that it runs: with
    // nothing to put back, the program file stays; it is never removed.
    void programFileStaysWhenThePreviousIsGone()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        const QString executable = m_tree->path("Ombrix.AppImage");
        setEnvironment("APPIMAGE", executable);
        // The started program inherits this variable and removes the file it names, here the saved
        // previous program.
        setEnvironment("OB_TEST_PREVIOUS_PROGRAM", VersionUpdater::previousProgramPath(executable));
        OB::Test::FakeProgram started(QStringLiteral("Ombrix.AppImage"));
        started.setRemovesFileNamedBy("OB_TEST_PREVIOUS_PROGRAM");
        started.setHoldsUntilEnded();
        const auto endAtLast = qScopeGuard([executable] {
            for (const QString& pid : runningAs(executable))
                ::kill(pid.toInt(), SIGKILL);
        });
        const QByteArray program = fakeProgramBytes(started);
        m_server->setBody("/api/v1/update", offerOf(QStringLiteral("2.0"), QStringLiteral("/files/new.AppImage"), program));
        m_server->setBody("/files/", program);
        clickUpdate();
        QVERIFY(started.waitForCalls(1));

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // The program is held and never reports, so only the deadline can end the wait.
        OB::Test::TimerClock::advance(m_updater.get(), VersionUpdater::startDeadlineMs);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Compared up to the break, so the text must not claim that the previous version was put
        // back.
        QVERIFY2(answerer.seen().value(0).text.startsWith(
                     QStringLiteral("Ombrix update failed. The new version did not start.<br><br>")),
                 qPrintable(answerer.seen().value(0).text));
        QCOMPARE(QDir(m_tree->path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ombrix.AppImage")});
        // The file is the new program, byte for byte: with no previous one to return, it stays
        // although it never reported.
        QCOMPARE(OB::Test::readFile(executable), program);
    }

    // The program an update started tells it runs by removing the marker
    // named to it, and nothing else; the name goes no further.
    void startIsConfirmed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("removed");
        // Only an empty regular file with the marker's kind of name is removed. Each further row
        // breaks one of these conditions and keeps the others.
        QTest::newRow("the marker") << "update-started-123456" << QByteArray() << false << true;
        QTest::newRow("another file") << "notes.txt" << QByteArray() << false << false;
        QTest::newRow("a file with content") << "update-started-123456" << QByteArray("x") << false << false;
        QTest::newRow("a link") << "update-started-123456" << QByteArray() << true << false;
    }

    void startIsConfirmed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, link);
        QFETCH(bool, removed);
        // Doubles as the destination of the link row, so it shows that nothing is removed through
        // a link either.
        QVERIFY(m_tree->makeFile("target", content));
        if (link)
            QVERIFY(m_tree->makeSymlink(name, m_tree->path("target")));
        else
            QVERIFY(m_tree->makeFile(name, content));
        setEnvironment("OMBRIX_UPDATE_STARTED", m_tree->path(name));
        VersionUpdater::confirmStart();
        QCOMPARE(m_tree->exists(name), !removed);
        QVERIFY(m_tree->exists("target"));
        // The variable is cleared in every row, also when the file was refused, so programs
        // started from here do not inherit it.
        QVERIFY(!qEnvironmentVariableIsSet("OMBRIX_UPDATE_STARTED"));
        // Without the variable nothing happens.
        VersionUpdater::confirmStart();
        QVERIFY(m_tree->exists("target"));
    }

    // Without a digest nothing is installed: the dialog leads to the download page.
    void offerWithoutDigestLeadsToTheDownloadPage()
    {
        OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        QVERIFY(m_tree->makeFile("Ombrix.AppImage", "old program", 0751));
        setEnvironment("APPIMAGE", m_tree->path("Ombrix.AppImage"));
        m_server->setBody("/api/v1/update", answer(QStringLiteral("2.0"), QStringLiteral("/files/new.AppImage")));
        m_server->setBody("/files/", "new program");
        // Has to exist before the click, so that the address is recorded instead of opened.
        OB::Test::UrlRecorder browser;
        checkInBackground({});
        OB::VersionUpdaterDialog* dialog = OB::VersionUpdaterDialog::instance();
        QVERIFY(dialog);
        QCOMPARE(dialog->updateButton()->text(), QStringLiteral("Download page"));
        dialog->updateButton()->click();
        QTRY_COMPARE(browser.urls, QStringList{m_server->url().toString() + QStringLiteral("/download")});
        QCoreApplication::processEvents();
        // Still only the check: the updater neither loads the file nor fetches the page itself.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/RestartVersion")));
        QFile old(m_tree->path("Ombrix.AppImage"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old program"));
    }

    void firstStartAfterAnUpdate_data()
    {
        QTest::addColumn<QString>("restartVersion");
        QTest::addColumn<bool>("appImage");
        QTest::addColumn<bool>("iconThere");
        QTest::addColumn<bool>("actions");
        // The greeting and the clean-up depend only on the stored version being the running one;
        // the desktop entry and the icon need an AppImage as well.
        QTest::newRow("AppImage") << runningVersion << true << false << true;
        QTest::newRow("AppImage, own icon") << runningVersion << true << true << true;
        QTest::newRow("no AppImage") << runningVersion << false << false << true;
        QTest::newRow("another version started") << QStringLiteral("3.0") << true << false << false;
    }

    void firstStartAfterAnUpdate()
    {
        QFETCH(QString, restartVersion);
        QFETCH(bool, appImage);
        QFETCH(bool, iconThere);
        QFETCH(bool, actions);
        OB::Preferences::updatesCheckPeriodicity.setValue(-1);
        settings()->setValue(QStringLiteral("VersionUpdate/RestartVersion"), restartVersion);
        // The file is never created, only its path matters. The blank, quote and dollar sign all
        // need quoting in the entry's Exec line.
        const QString program = m_tree->path("my apps/Om\"brix$.AppImage");
        if (appImage)
            setEnvironment("APPIMAGE", program);
        const QString home = QDir::homePath();
        const QString icon = home + QStringLiteral("/.local/share/icons/Ombrix.png");
        if (iconThere) {
            QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/share/icons")));
            // An icon that is already there has to keep its content, which is compared at the end.
            QFile own(icon);
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.write("mine");
        }
        const QString download = OB::CorePreferences::commonTemporaryDir().toString() + QStringLiteral("/ombrix-update");
        QVERIFY(QDir().mkpath(download));

        // Made even when no box is expected, so that an unexpected one is counted below.
        ModalAnswerer answerer;
        if (actions)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        m_updater->checkUpdatesAtStartup();
        if (actions) {
            QVERIFY(answerer.waitUntilDone());
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Ombrix was updated to version 0.9.9.15."));
        }
        QCoreApplication::processEvents();
        QCOMPARE(answerer.seen().size(), actions ? 1 : 0);
        // Removed even when another version was started, so the greeting cannot appear at some
        // later start.
        QVERIFY(!settings()->contains(QStringLiteral("VersionUpdate/RestartVersion")));
        // The leftover download goes only after the awaited version has started; otherwise it
        // stays.
        QCOMPARE(QFile::exists(download), !actions);

        const QString entry = home + QStringLiteral("/.local/share/applications/Ombrix.desktop");
        QCOMPARE(QFile::exists(entry), actions && appImage);
        if (actions && appImage) {
            // Reads the entry back to the plain path, so any valid way of quoting passes.
            QCOMPARE(OB::DesktopEntry::withoutFieldCodes(OB::DesktopEntry::splitExec(OB::DesktopEntry::readExec(entry))),
                     QStringList{program});
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            // Eight lines of text, each ended by a newline; the split gives a ninth, empty piece
            // after the last of them.
            QCOMPARE(lines.size(), 9);
            QCOMPARE(lines.value(0), QByteArray("[Desktop Entry]"));
            QCOMPARE(lines.value(7), QByteArray("X-AppImage-Version=0.9.9.15"));
            QCOMPARE(lines.value(8), QByteArray());
        }
        QFile written(icon);
        // Exists if it was there before or was just written for an AppImage. In the second case
        // its content is not compared.
        QCOMPARE(written.exists(), iconThere || (actions && appImage));
        if (iconThere) {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("mine"));
        }
    }

    void execValueSurvivesTheEntryRules_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/opt/Ombrix.AppImage";
        QTest::newRow("blank") << "/opt/my apps/Ombrix.AppImage";
        QTest::newRow("quotes and dollar") << "/opt/a\"b$c`d.AppImage";
        QTest::newRow("backslash") << "/opt/a\\b.AppImage";
        // A percent sign begins a field code in Exec. Written as it stands, the "%f" would be
        // dropped when the line is read and the path would come back shorter.
        QTest::newRow("percent") << "/opt/100%/Ombrix %f.AppImage";
    }

    void execValueSurvivesTheEntryRules()
    {
        QFETCH(QString, program);
        // The path makes a full round: written into an entry, read back from the file, split into
        // arguments and freed of field codes. One argument equal to the path has to come out, so a
        // blank may not split it.
        QVERIFY(m_tree->makeFile("entry.desktop", "[Desktop Entry]\nExec=" + VersionUpdater::desktopEntryExec(program).toUtf8()
                                                      + "\n"));
        const QString exec = OB::DesktopEntry::readExec(m_tree->path("entry.desktop"));
        QCOMPARE(OB::DesktopEntry::withoutFieldCodes(OB::DesktopEntry::splitExec(exec)), QStringList{program});
    }
};

OB_GUI_TEST_MAIN(TestVersionUpdater)

#include "tst_versionupdater.moc"
