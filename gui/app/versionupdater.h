#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkReply;
class QWidget;

namespace OB {

// Asks the maker's web service whether another version is offered, offers it
// in the version update dialog, downloads the new program file, checks it
// against what the answer says of it, puts it in place of the running
// executable and restarts. Holds no state of its own: what it remembers lies
// in the settings store. A build without the service asks nothing. GUI
// thread only.
class VersionUpdater : public QObject
{
    Q_OBJECT

public:
    // What an answer says of the offered program file.
    struct Offer
    {
        QString version;
        QString installer;
        QByteArray sha256;  // raw; empty when the answer carries no usable digest
        qint64 size = -1;   // -1 when the answer does not tell
    };

    // The wall-clock time the dates of the checks are stored and compared
    // in; tests give a fixed one.
    using Clock = std::function<QDateTime()>;

    // The system's clock when `clock` is empty.
    explicit VersionUpdater(Clock clock = {});
    ~VersionUpdater() override;

    // Once per run: tidies up after a self-update, then checks when the
    // preferred period has passed.
    void checkUpdatesAtStartup();
    // The user's own check, shown from its start to its answer.
    void checkUpdatesBespoke();
    void checkUpdatesInBackground();

    // The "Exec" value that starts the program file through a desktop entry.
    static QString desktopEntryExec(const QString& program);
    // Where the replaced program file waits beside the new one until that
    // has started.
    static QString previousProgramPath(const QString& executable);
    // The program started by an update tells it that it runs, once its
    // window is up; nothing when it was started otherwise.
    static void confirmStart();
    // How long the program put in place has to tell that it runs, and how
    // often this one looks.
    static constexpr int startDeadlineMs = 10000;
    static constexpr int startPollMs = 100;
    // The most a download is let bring when the answer declares no size: the
    // file is held in memory until it is checked, and a program file is some
    // tens of megabytes, so a server that goes on sending must not fill the
    // memory first.
    static constexpr qint64 undeclaredSizeLimit = qint64(1) << 30;
    // Another such limit for the downloads that follow; 0 or less gives the
    // constant back. For tests.
    static void setUndeclaredSizeLimit(qint64 bytes);

private:
    // Why the downloaded file must not replace the program; empty when it
    // may: it is what the offer describes and a program for this system.
    static QString rejectionReason(const QByteArray& body, const QString& contentType, const Offer& offer);
    QNetworkReply* sendVersionRequest(bool background);
    void onVersionReplyFinished(QNetworkReply* reply, bool userRequest);
    // Downloads and installs the offer when the answer made that safe, else
    // opens the download page.
    void takeOffer(const Offer& offer);
    void startFileDownload(const Offer& offer);
    void onFileDownloadFinished(QNetworkReply* reply, const Offer& offer);
    // Starts the program put in place and quits once it tells that it runs;
    // else puts the previous one back and says so.
    void startUpdatedProgram(const QString& executable, const QString& previous);
    static bool isInstallable(const Offer& offer);
    static void addIgnoredVersion(const QString& version);
    static void runPostUpdateActions();
    static void showErrorMessageBox(const QString& text);
    static void showErrorMessageBoxWithDownloadPage(const QString& text);

    Clock m_clock;
};

}
