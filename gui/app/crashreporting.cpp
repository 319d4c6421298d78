#include "gui/app/crashreporting.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/serviceaddresses.h"
#include "gui/app/application.h"
#include "gui/app/startnotice.h"
#include "gui/foundation/webservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace OB {

namespace {

// What the signal handler reads. While the marker changes hands (the file
// appears or goes, but the lock has not told yet), a termination signal is
// only noted, and the thread that changes it ends the process afterwards.
enum MarkerState : int { Free, Changing, Held };
char markerPathForSignal[PATH_MAX] = {};
std::atomic<int> markerState{Free};
std::atomic<bool> endRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int terminationStatus = 1;

void onTerminationSignal(int /*signal*/)
{
    if (CrashReporting::removeCrashLogFileFromSignalHandler())
        std::_Exit(terminationStatus);
}

// The marker has changed hands: a termination signal that came meanwhile
// ends the process now.
void endWhenAsked()
{
    if (!endRequested.load())
        return;
    if (markerState.load() == Held)
        ::unlink(markerPathForSignal);
    std::_Exit(terminationStatus);
}

QString markerPath()
{
    return PathUtils::configDir() + QStringLiteral("/lock");
}

// The one marker lock of the process; released at the orderly end of the
// process when nobody did it before. A lock not held follows the
// configuration folder of the moment.
QLockFile& markerLock()
{
    static std::unique_ptr<QLockFile> lock;
    const QString path = markerPath();
    if (!lock || (!lock->isLocked() && lock->fileName() != path)) {
        lock = std::make_unique<QLockFile>(path);
        // A run of any length keeps its marker; only a dead holder's is taken.
        lock->setStaleLockTime(0);
        const QByteArray native = FileNameCodec::encode(path);
        const size_t size = std::min(native.size(), qsizetype(sizeof markerPathForSignal - 1));
        std::memcpy(markerPathForSignal, native.constData(), size);
        markerPathForSignal[size] = '\0';
    }
    return *lock;
}

void sendCrashReport()
{
    QJsonObject report;
    report.insert(QStringLiteral("app_uuid"), Application::uuid());
    report.insert(QStringLiteral("system_type"), Application::platform());
    report.insert(QStringLiteral("system_name"), QSysInfo::prettyProductName());
    report.insert(QStringLiteral("app_version"), QCoreApplication::applicationVersion() + Application::versionSuffix());
    QNetworkRequest request = WebService::request(WebService::crashReportUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Nobody waits for the answer, and a report that did not arrive is not sent again.
    QNetworkReply* reply =
        Application::networkAccessManager()->post(request, QJsonDocument(report).toJson(QJsonDocument::Indented));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    qInfo() << "probable previous crash reported to" << request.url().toString();
}

}

void CrashReporting::createCrashLogFile()
{
    QLockFile& lock = markerLock();
    if (lock.isLocked())
        return;
    const bool leftBehind = FileSystem::exists(markerPath());
    // Taken at once, so that one abnormal end is reported once.
    markerState.store(Changing);
    const bool taken = lock.tryLock(0);
    markerState.store(taken ? Held : Free);
    endWhenAsked();
    if (!taken) {
        qInfo() << "crash marker held by another instance";
        return;
    }
    if (!leftBehind)
        return;
    // A build without the maker's service sends nothing anywhere.
    if (ServiceAddresses::hasWebService())
        sendCrashReport();
    // Told with what else the start found, once the panels show their folders.
    StartNotice::noteCrash();
}

void CrashReporting::removeCrashLogFile()
{
    QLockFile& lock = markerLock();
    if (!lock.isLocked())
        return;
    markerState.store(Changing);
    lock.unlock();
    markerState.store(Free);
    endWhenAsked();
}

bool CrashReporting::removeCrashLogFileFromSignalHandler()
{
    int state = markerState.load();
    if (state == Changing) {
        // Noted before looking again: either this handler sees the change
        // done, or the changing thread sees the note.
        endRequested.store(true);
        state = markerState.load();
        if (state == Changing)
            return false;
    }
    if (state == Held)
        ::unlink(markerPathForSignal);
    return true;
}

void CrashReporting::installTerminationHandler()
{
    std::signal(SIGTERM, onTerminationSignal);
}

bool CrashReporting::holdsCrashLogFile()
{
    return markerState.load() == Held;
}

QString CrashReporting::messageText(const QUrl& issueTracker)
{
    const QString mail = ServiceAddresses::emailHtmlElement();
    const QString tracker = issueTracker.toString().toHtmlEscaped();
    // Each text whole, for its translation; the places to report to are
    // those this build knows.
    if (!tracker.isEmpty() && !mail.isEmpty()) {
        return QCoreApplication::translate(
                   "OB::CrashReporting",
                   "<p>The previous application run seems to not finish correctly.</p>"
                   "<p>If this is a result of a bug, crash or hanging application, please consider reporting the "
                   "issue to <a href=\"%1\" target=\"_blank\">issue tracking page</a> or send an email to %2.</p>"
                   "<p>Please help us to make Ombrix better.</p>")
            .arg(tracker, mail);
    }
    if (!tracker.isEmpty()) {
        return QCoreApplication::translate(
                   "OB::CrashReporting",
                   "<p>The previous application run seems to not finish correctly.</p>"
                   "<p>If this is a result of a bug, crash or hanging application, please consider reporting the "
                   "issue to <a href=\"%1\" target=\"_blank\">issue tracking page</a>.</p>"
                   "<p>Please help us to make Ombrix better.</p>")
            .arg(tracker);
    }
    if (!mail.isEmpty()) {
        return QCoreApplication::translate(
                   "OB::CrashReporting",
                   "<p>The previous application run seems to not finish correctly.</p>"
                   "<p>If this is a result of a bug, crash or hanging application, please consider reporting the "
                   "issue by sending an email to %1.</p>"
                   "<p>Please help us to make Ombrix better.</p>")
            .arg(mail);
    }
    return QCoreApplication::translate("OB::CrashReporting",
                                       "<p>The previous application run seems to not finish correctly.</p>");
}

}
