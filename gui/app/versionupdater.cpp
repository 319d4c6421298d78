#include "gui/app/versionupdater.h"

#include "core/paths/digest.h"
#include "core/paths/executableheader.h"
#include "core/paths/filesystem.h"
#include "core/paths/serviceaddresses.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/settingsstore.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/app/application.h"
#include "gui/app/versionupdaterdialog.h"
#include "gui/foundation/fixedheighthelper.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/webservice.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"
#include "gui/tasks/taskmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QProgressDialog>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace OB {

namespace {

const QString LatestCheckSettingsKey = QStringLiteral("VersionUpdate/LatestCheck");
const QString LatestErrorMessageSettingsKey = QStringLiteral("VersionUpdate/LatestErrorMessage");
const QString IgnoredVersionsSettingsKey = QStringLiteral("VersionUpdate/IgnoredVersions");
const QString RestartVersionSettingsKey = QStringLiteral("VersionUpdate/RestartVersion");
const QString UpdaterDirName = QStringLiteral("ombrix-update");
qint64 s_undeclaredSizeLimit = VersionUpdater::undeclaredSizeLimit;
// Days of quiet after a failure message of a background check.
constexpr qint64 errorMessageQuietDays = 7;
// Names, to the program an update starts, the file it removes once it runs.
const char startedVariable[] = "OMBRIX_UPDATE_STARTED";
const QString startedMarkerPrefix = QStringLiteral("update-started-");

QString notInstalled()
{
    return VersionUpdater::tr("The downloaded update was not installed.");
}

// The program set aside goes back in place of the new one; true when it is there again.
bool putBack(const QString& executable, const QString& previous)
{
    // Nothing to put back (the new program's start took it away): the one
    // there is the only program left.
    if (!QFileInfo::exists(previous))
        return false;
    QFile::remove(executable);
    return QFile::rename(previous, executable);
}

QWidget* mainWindow()
{
    return Navigator::promptParent();
}

QString title()
{
    return Texts::get(Texts::Id::UpdateOmbrix);
}

QString downloadWebHyperlink()
{
    const QString address = WebService::downloadUrl().toString().toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(address);
}

Path updaterDir()
{
    return CorePreferences::commonTemporaryDir().childDir(UpdaterDirName);
}

QString readString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The digest as 64 hexadecimal digits; anything else is no digest.
QByteArray readDigest(const QJsonObject& object)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString text = readString(object, QStringLiteral("sha256"));
    return hex.match(text).hasMatch() ? QByteArray::fromHex(text.toLatin1()) : QByteArray();
}

qint64 readSize(const QJsonObject& object)
{
    const QJsonValue value = object.value(QStringLiteral("size"));
    const double size = value.toDouble(-1);
    return value.isDouble() && size >= 0 && size <= 1e15 && size == std::floor(size) ? qint64(size) : -1;
}

// A page of a web site, where the program file was expected: a portal, an
// error page, a moved site.
bool isWebPage(const QByteArray& body, const QString& contentType)
{
    if (contentType.startsWith(QLatin1String("text/html"), Qt::CaseInsensitive))
        return true;
    const QByteArray start = body.left(512).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") || start.startsWith("<?xml")
        || start.startsWith("<head") || start.startsWith("<body");
}

// The identity of an ELF file's machine: class, byte order and machine
// (e_ident[4], e_ident[5], e_machine); empty for anything else.
QByteArray elfMachine(const QByteArray& header)
{
    if (header.size() < 20 || !header.startsWith("\x7f" "ELF"))
        return QByteArray();
    return header.mid(4, 2) + header.mid(18, 2);
}

QByteArray ownElfMachine()
{
    QFile self(QCoreApplication::applicationFilePath());
    return self.open(QIODevice::ReadOnly) ? elfMachine(self.read(20)) : QByteArray();
}

}

VersionUpdater::VersionUpdater(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
}

VersionUpdater::~VersionUpdater() = default;

QString VersionUpdater::desktopEntryExec(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A lone '%' would be taken for a field code.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is a string of the entry file, with escapes of its own.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString VersionUpdater::previousProgramPath(const QString& executable)
{
    const QFileInfo info(executable);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".previous");
}

void VersionUpdater::confirmStart()
{
    const QByteArray marker = qgetenv(startedVariable);
    if (marker.isEmpty())
        return;
    // Not for the programs this one starts.
    qunsetenv(startedVariable);
    // Only the empty marker an update made, never any other file.
    const QFileInfo info(QFile::decodeName(marker));
    if (info.fileName().startsWith(startedMarkerPrefix) && info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(info.filePath());
}

void VersionUpdater::checkUpdatesAtStartup()
{
    QSettings* settings = CoreObjects::settings();
    const bool updated = settings->contains(RestartVersionSettingsKey);
    const QString restartVersion = settings->value(RestartVersionSettingsKey).toString();
    settings->remove(RestartVersionSettingsKey);
    // The program put in place has started: the one it replaced may go.
    if (updated)
        FileSystem::forceDeletePath(previousProgramPath(Application::executablePath()));
    if (updated && restartVersion == QCoreApplication::applicationVersion())
        runPostUpdateActions();

    // A build without the maker's service asks nothing.
    if (!ServiceAddresses::hasWebService())
        return;
    const QDateTime latest = settings->value(LatestCheckSettingsKey).toDateTime();
    const int period = Preferences::updatesCheckPeriodicity.value();
    const qint64 days = latest.isValid() ? latest.daysTo(m_clock()) : 0;
    if (period >= 0 && (!latest.isValid() || days >= period))
        checkUpdatesInBackground();
}

void VersionUpdater::runPostUpdateActions()
{
    FileSystem::forceDeletePath(updaterDir().toString());
    const QString appImage = Application::appImagePath();
    if (!appImage.isEmpty()) {
        const QString applications = QDir::homePath() + QStringLiteral("/.local/share/applications");
        if (QDir().mkpath(applications)) {
            QFile entry(applications + QStringLiteral("/Ombrix.desktop"));
            if (entry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                const QString text = QStringLiteral("[Desktop Entry]\n"
                                                    "Type=Application\n"
                                                    "Name=Ombrix\n"
                                                    "Comment=The best file manager\n"
                                                    "Exec=%1\n"
                                                    "Icon=Ombrix\n"
                                                    "Categories=Utility;\n"
                                                    "X-AppImage-Version=%2\n")
                                         .arg(desktopEntryExec(appImage), QCoreApplication::applicationVersion());
                entry.write(text.toUtf8());
            }
        }
        const QString icons = QDir::homePath() + QStringLiteral("/.local/share/icons");
        // QFile::copy never replaces a file: an icon already there stays.
        if (QDir().mkpath(icons))
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/icons/Ombrix.png"),
                        icons + QStringLiteral("/Ombrix.png"));
    }
    auto* box = new QMessageBox(QMessageBox::Information, title(),
                                tr("Ombrix was updated to version %1.").arg(QCoreApplication::applicationVersion()),
                                QMessageBox::NoButton, mainWindow());
    box->addButton(Texts::get(Texts::Id::Ok), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QNetworkReply* VersionUpdater::sendVersionRequest(bool background)
{
    QSettings* settings = CoreObjects::settings();
    const QString kind = !settings->contains(LatestCheckSettingsKey) ? QStringLiteral("i")
                         : background                                 ? QStringLiteral("a")
                                                                      : QStringLiteral("u");
    QUrl url = WebService::updateQueryUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app_uuid"), Application::uuid());
    query.addQueryItem(QStringLiteral("system_type"), Application::platform());
    query.addQueryItem(QStringLiteral("system_name"), QSysInfo::prettyProductName());
    query.addQueryItem(QStringLiteral("app_version"), QCoreApplication::applicationVersion());
    query.addQueryItem(QStringLiteral("request_type"), kind);
    query.addQueryItem(QStringLiteral("developer"),
                       Preferences::developerMode.value() ? QStringLiteral("true") : QStringLiteral("false"));
    query.addQueryItem(QStringLiteral("version_suffix"), Application::versionSuffix());
    url.setQuery(query);
    return Application::networkAccessManager()->get(WebService::request(url));
}

void VersionUpdater::checkUpdatesInBackground()
{
    if (!ServiceAddresses::hasWebService())
        return;
    QNetworkReply* reply = sendVersionRequest(true);
    QtUt::connect(reply, &QNetworkReply::finished, this, [this, reply] { onVersionReplyFinished(reply, false); });
}

void VersionUpdater::checkUpdatesBespoke()
{
    // The entry that asks is disabled in such a build.
    if (!ServiceAddresses::hasWebService())
        return;
    auto* box = new QMessageBox(QMessageBox::Information, title(), tr("Checking for a new version..."),
                                QMessageBox::NoButton, mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = box->addButton(Texts::get(Texts::Id::Cancel), QMessageBox::RejectRole);
    box->open();
    // Drawn before the request leaves.
    QCoreApplication::processEvents();

    QNetworkReply* reply = sendVersionRequest(false);
    QtUt::connect(reply, &QNetworkReply::finished, box, &QMessageBox::close);
    QtUt::connect(cancel, &QPushButton::clicked, box, &QMessageBox::reject);
    QtUt::connect(box, &QMessageBox::rejected, reply, &QNetworkReply::abort);
    QtUt::connect(reply, &QNetworkReply::finished, this, [this, reply] { onVersionReplyFinished(reply, true); });
}

void VersionUpdater::onVersionReplyFinished(QNetworkReply* reply, bool userRequest)
{
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    Offer offer;
    offer.version = readString(answer, QStringLiteral("version"));
    offer.installer = readString(answer, QStringLiteral("installer"));
    offer.sha256 = readDigest(answer);
    offer.size = readSize(answer);
    const QString message = readString(answer, QStringLiteral("message"));
    const QDateTime now = m_clock();
    QSettings* settings = CoreObjects::settings();

    if (offer.version.isEmpty() || offer.installer.isEmpty()) {
        const QDateTime shown = settings->value(LatestErrorMessageSettingsKey).toDateTime();
        if (!userRequest && shown.isValid() && shown.daysTo(now) <= errorMessageQuietDays)
            return;
        const QString text =
            tr("Downloading information about the latest available version failed. You can check the latest "
               "Ombrix version at %1.")
                .arg(downloadWebHyperlink());
        // Stored before the box blocks, so that a second answer meanwhile stays quiet.
        settings->setValue(LatestErrorMessageSettingsKey, now);
        // A body that is no answer came over a working connection: no error to report.
        const QString detail = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
        showErrorMessageBox(ServiceAddresses::connectionErrorReport(text, detail));
        return;
    }
    settings->setValue(LatestCheckSettingsKey, now);

    const QString running = QCoreApplication::applicationVersion();
    if (offer.version == running) {
        if (!userRequest)
            return;
        const QString upToDate = tr("Ombrix is up to date. The current version is %1.").arg(running);
        if (!Preferences::developerMode.value()) {
            WidgetUtils::information(mainWindow(), title(), upToDate);
        } else if (WidgetUtils::yesNoQuestion(mainWindow(), title(),
                                              upToDate + QLatin1Char(' ') + tr("Do you want to reinstall it?"),
                                              true)) {
            takeOffer(offer);
        }
        return;
    }

    if (!userRequest && settings->value(IgnoredVersionsSettingsKey).toStringList().contains(offer.version))
        return;
    if (VersionUpdaterDialog::instance())
        return;
    auto* dialog = new VersionUpdaterDialog(userRequest, offer.version, message, isInstallable(offer), mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Queued: the download starts once the dialog has closed.
    QtUt::connect(
        dialog, &VersionUpdaterDialog::updateButtonClicked, this, [this, offer] { takeOffer(offer); },
        Qt::QueuedConnection);
    QtUt::connect(dialog, &VersionUpdaterDialog::ignoreButtonClicked, this,
                  [version = offer.version] { addIgnoredVersion(version); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

bool VersionUpdater::isInstallable(const Offer& offer)
{
    // Nothing is installed that cannot be checked; the host of program files
    // comes with the build.
    return !offer.sha256.isEmpty() && !ServiceAddresses::organizationDomain().isEmpty();
}

void VersionUpdater::setUndeclaredSizeLimit(qint64 bytes)
{
    s_undeclaredSizeLimit = bytes > 0 ? bytes : undeclaredSizeLimit;
}

void VersionUpdater::takeOffer(const Offer& offer)
{
    if (isInstallable(offer))
        startFileDownload(offer);
    else
        QDesktopServices::openUrl(WebService::downloadUrl());
}

void VersionUpdater::startFileDownload(const Offer& offer)
{
    auto* dialog = new QProgressDialog(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title());
    auto* bar = new QProgressBar(dialog);
    dialog->setBar(bar);
    dialog->setLabelText(tr("Downloading Ombrix %1").arg(offer.version));
    dialog->setMaximum(100);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    WindowSizePersistor::watchWidth(dialog, 0.3);
    FixedHeightHelper::install(dialog);
    dialog->open();

    QNetworkReply* reply = Application::networkAccessManager()->get(
        WebService::request(WebService::programFileUrl(offer.installer)));
    QtUt::connect(reply, &QNetworkReply::downloadProgress, dialog, [dialog, bar](qint64 received, qint64 total) {
        dialog->setMaximum(int(total / 1024));
        dialog->setValue(int(received / 1024));
        bar->setFormat(tr("%1 of %2 (%p%)").arg(CorePreferences::formatSize(received), CorePreferences::formatSize(total)));
    });
    // Ends the download unsaved: the reply forgets this object first, so its
    // end is never taken for a finished download.
    const auto drop = [this, reply] {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    };
    // More than the answer declared is no file of it, and without a declared
    // size more than any update may have is none either: the download stops at
    // once instead of taking in whatever the server goes on sending. Looked
    // at as the data comes, which the throttled progress may not tell.
    const bool declared = offer.size >= 0;
    const qint64 limit = declared ? offer.size : s_undeclaredSizeLimit;
    const auto stopWhenTooLarge = [this, reply, drop, declared, limit] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() <= limit && (!announced.isValid() || announced.toLongLong() <= limit))
            return;
        drop();
        QMetaObject::invokeMethod(
            this,
            [declared, limit] {
                const QString reason = declared ? tr("The server sent more than the %1 bytes announced.").arg(limit)
                                                : tr("The server sent more than the %1 bytes an update may have.").arg(limit);
                showErrorMessageBoxWithDownloadPage(notInstalled() + QLatin1Char(' ') + reason);
            },
            Qt::QueuedConnection);
    };
    QtUt::connect(reply, &QNetworkReply::metaDataChanged, this, stopWhenTooLarge);
    QtUt::connect(reply, &QNetworkReply::readyRead, this, stopWhenTooLarge);
    QtUt::connect(dialog, &QProgressDialog::canceled, reply, drop);
    QtUt::connect(dialog, &QProgressDialog::canceled, dialog, &QObject::deleteLater);
    QtUt::connect(reply, &QNetworkReply::finished, this, [this, reply, offer] {
        onFileDownloadFinished(reply, offer);
    });
    QtUt::connect(reply, &QNetworkReply::finished, dialog, &QObject::deleteLater);
}

QString VersionUpdater::rejectionReason(const QByteArray& body, const QString& contentType, const Offer& offer)
{
    if (body.isEmpty())
        return tr("The server sent an empty file.");
    if (isWebPage(body, contentType))
        return tr("The server sent a web page instead of the program file.");
    if (offer.size >= 0 && body.size() < offer.size)
        return tr("The file is incomplete: %1 of %2 bytes arrived.").arg(body.size()).arg(offer.size);
    if (offer.size >= 0 && body.size() > offer.size)
        return tr("The file is larger than announced: %1 bytes instead of %2.").arg(body.size()).arg(offer.size);
    Digest digest(Digest::Algorithm::Sha256);
    digest.addData(body);
    if (digest.result() != offer.sha256)
        return tr("The file does not match the SHA-256 digest of the update information.");
    const QByteArray machine = elfMachine(body);
    if (machine.isEmpty() || machine != ownElfMachine() || !ExecutableHeader::isElfExecutableOrSharedObject(body))
        return tr("The file is not a program for this system.");
    return QString();
}

void VersionUpdater::onFileDownloadFinished(QNetworkReply* reply, const Offer& offer)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        showErrorMessageBoxWithDownloadPage(tr("Downloading of update has failed."));
        return;
    }
    // Checked whole before anything is written: a file that is not what the
    // answer promised never comes near the installed program.
    const QByteArray body = reply->readAll();
    const QString rejected =
        rejectionReason(body, reply->header(QNetworkRequest::ContentTypeHeader).toString(), offer);
    if (!rejected.isEmpty()) {
        showErrorMessageBoxWithDownloadPage(notInstalled() + QLatin1Char(' ') + rejected.toHtmlEscaped());
        return;
    }

    const Path folder = updaterDir();
    const bool renewed = FileSystem::forceDeletePath(folder.toString()) && FileSystem::makeDir(folder.toString());
    const QString fileName = reply->url().fileName();
    QFile file(folder.toString() + QLatin1Char('/') + fileName);
    bool saved = false;
    if (renewed && !fileName.isEmpty() && file.open(QIODevice::WriteOnly)) {
        const bool written = file.write(body) == body.size();
        file.close();
        saved = written && file.error() == QFileDevice::NoError;
    }
    if (!saved) {
        showErrorMessageBoxWithDownloadPage(tr("Saving of the updater file has failed."));
        return;
    }

    // The new program must start at once, to show that it runs: not while
    // tasks run, which a restart would end.
    if (TaskManager::anyTaskRunning()) {
        showErrorMessageBoxWithDownloadPage(tr("The update cannot be installed while some tasks are running. Check "
                                               "for updates again when they have finished."));
        return;
    }
    const QString executable = Application::executablePath();
    const QFileDevice::Permissions permissions = QFile::permissions(executable);
    // The old program is set aside, not removed, until the new one is in
    // place and has started; it goes back when either fails.
    const QString previous = previousProgramPath(executable);
    bool replaced = false;
    {
        ScopedCursorOverride cursor(Qt::WaitCursor);
        FileSystem::forceDeletePath(previous);
        if (QFile::rename(executable, previous)) {
            if (QFile::rename(file.fileName(), executable) && QFile::setPermissions(executable, permissions))
                replaced = true;
            else
                putBack(executable, previous);
        }
    }
    if (!replaced) {
        showErrorMessageBoxWithDownloadPage(tr("Ombrix update failed."));
        return;
    }
    CoreObjects::settings()->setValue(RestartVersionSettingsKey, offer.version);
    startUpdatedProgram(executable, previous);
}

void VersionUpdater::startUpdatedProgram(const QString& executable, const QString& previous)
{
    QSettings* settings = CoreObjects::settings();
    const auto fail = [settings, executable, previous](const QString& why) {
        const bool restored = putBack(executable, previous);
        settings->remove(RestartVersionSettingsKey);
        QString text = tr("Ombrix update failed.");
        if (!why.isEmpty())
            text += QLatin1Char(' ') + why;
        if (restored)
            text += QLatin1Char(' ') + tr("The previous version was put back.");
        showErrorMessageBoxWithDownloadPage(text);
    };
    // The new program removes this file once its window is up: only then
    // does this one quit. The instance's own folder: no other start clears it.
    const Path folder = CorePreferences::temporaryDir();
    const QString marker =
        folder.isNull() ? QString()
                        : folder.childFile(FileSystem::generateUniqueName(folder, startedMarkerPrefix + QStringLiteral("{}")))
                              .toString();
    if (marker.isEmpty() || !QFileInfo(marker).isFile()) {
        fail(QString());
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(startedVariable), marker);
    // What it reads at its start must be on the disk first (a failure is
    // told as for every write of the store).
    CoreObjects::settingsStore()->save();
    qint64 pid = 0;
    if (!Operations::startApplication(mainWindow(), environment, &pid)) {
        QFile::remove(marker);
        fail(QString());
        return;
    }

    auto* watch = new QObject(this);
    auto* poll = new QTimer(watch);
    poll->setInterval(startPollMs);
    auto* deadline = new QTimer(watch);
    deadline->setSingleShot(true);
    deadline->setInterval(startDeadlineMs);
    // Told at once when the program ends, and ended by its own handle, which
    // never names another process.
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    QSocketNotifier* ended = nullptr;
    if (handle >= 0) {
        ended = new QSocketNotifier(handle, QSocketNotifier::Read, watch);
        // Its destroyed signal comes after it let go of the handle.
        QtUt::connect(ended, &QObject::destroyed, [handle] { ::close(handle); });
    }
    const auto finish = [watch, ended, handle, marker, fail] {
        if (watch->property("finished").toBool())
            return;
        watch->setProperty("finished", true);
        watch->deleteLater();
        if (ended)
            ended->setEnabled(false);
        if (FileSystem::presence(marker) == FileSystem::Presence::Absent) {
            QCoreApplication::quit();
            return;
        }
        // One that has ended already takes no harm from it.
        if (handle >= 0)
            ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
        QFile::remove(marker);
        fail(tr("The new version did not start."));
    };
    QtUt::connect(poll, &QTimer::timeout, watch, [marker, finish] {
        if (FileSystem::presence(marker) == FileSystem::Presence::Absent)
            finish();
    });
    QtUt::connect(deadline, &QTimer::timeout, watch, finish);
    if (ended)
        QtUt::connect(ended, &QSocketNotifier::activated, watch, finish);
    poll->start();
    deadline->start();
}

void VersionUpdater::addIgnoredVersion(const QString& version)
{
    QSettings* settings = CoreObjects::settings();
    QStringList versions = settings->value(IgnoredVersionsSettingsKey).toStringList();
    versions.append(version);
    settings->setValue(IgnoredVersionsSettingsKey, versions);
}

void VersionUpdater::showErrorMessageBox(const QString& text)
{
    WidgetUtils::warningWithLinks(mainWindow(), title(), text);
}

void VersionUpdater::showErrorMessageBoxWithDownloadPage(const QString& text)
{
    showErrorMessageBox(QStringLiteral("%1<br><br>%2").arg(
        text, tr("Please try again or install the new version manually from %1.").arg(downloadWebHyperlink())));
}

}
