#pragma once

#include <QObject>
#include <QString>

class QNetworkReply;
class QWidget;

namespace OB {

// Asks the maker's web service whether another version is offered, offers it
// in the version update dialog, downloads the new program file, puts it in
// place of the running executable and restarts. Holds no state of its own:
// what it remembers lies in the settings store. GUI thread only.
class VersionUpdater : public QObject
{
    Q_OBJECT

public:
    VersionUpdater();
    ~VersionUpdater() override;

    // Once per run: tidies up after a self-update, then checks when the
    // preferred period has passed.
    void checkUpdatesAtStartup();
    // The user's own check, shown from its start to its answer.
    void checkUpdatesBespoke();
    void checkUpdatesInBackground();

    // The "Exec" value that starts the program file through a desktop entry.
    static QString desktopEntryExec(const QString& program);

private:
    QNetworkReply* sendVersionRequest(bool background);
    void onVersionReplyFinished(QNetworkReply* reply, bool userRequest);
    void startFileDownload(const QString& installer, const QString& version);
    void onFileDownloadFinished(QNetworkReply* reply, const QString& version);
    static void addIgnoredVersion(const QString& version);
    static void runPostUpdateActions();
    static void showErrorMessageBox(const QString& text);
    static void showErrorMessageBoxWithDownloadPage(const QString& text);
};

}
