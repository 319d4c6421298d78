#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace OB {

// The addresses of the maker's web service and the requests made to it. The
// pages and the programming interface lie under the home page address; the
// program files lie on the organisation's domain. In a build without them
// every address is empty.
class WebService
{
public:
    WebService() = delete;

    // The home page address with the path put in place of its own and, when
    // not empty, the fragment.
    static QUrl pageUrl(const QString& path, const QString& fragment = QString());
    // The help page of a help context; the general help page for an empty one.
    static QUrl helpUrl(const QString& context);
    static QUrl keyShortcutsUrl();
    static QUrl changelogUrl();
    static QUrl downloadUrl();
    static QUrl updateQueryUrl();
    static QUrl crashReportUrl();
    // Why a build without the service offers no update check: the tooltip
    // of its disabled update entries.
    static QString noUpdateServiceText();
    // A program file named by the update answer, on the organisation's host.
    static QUrl programFileUrl(const QString& installerPath);

    // A request that gives up when no data moves for the transfer timeout. The
    // certificate is checked as always; test builds may trust one more
    // certificate authority.
    static QNetworkRequest request(const QUrl& url);

    static constexpr int transferTimeoutMs = 30000;
};

}
