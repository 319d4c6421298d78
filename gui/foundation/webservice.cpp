/*
 * Builds the service's addresses and the requests to them from what ServiceAddresses gives. The
 * page functions all go through pageUrl, so an empty home page address makes each of them empty;
 * program files depend on the organisation's domain instead. Callers have to expect an empty
 * address.
 */
#include "gui/foundation/webservice.h"

#include "core/paths/serviceaddresses.h"

#include <QCoreApplication>
#include <QSslConfiguration>

namespace OB {

QUrl WebService::pageUrl(const QString& path, const QString& fragment)
{
    QUrl url = ServiceAddresses::homePageUrl();
    if (url.isEmpty())
        return QUrl();
    // Decoded mode takes the text literally, so a percent sign in it is not read as the start of
    // an escape.
    url.setPath(path, QUrl::DecodedMode);
    if (!fragment.isEmpty())
        url.setFragment(fragment, QUrl::DecodedMode);
    return url;
}

QUrl WebService::helpUrl(const QString& context)
{
    return pageUrl(QStringLiteral("/help"), context);
}

QUrl WebService::keyShortcutsUrl()
{
    return pageUrl(QStringLiteral("/keyshortcuts"));
}

QUrl WebService::changelogUrl()
{
    return pageUrl(QStringLiteral("/changelog"));
}

QUrl WebService::downloadUrl()
{
    return pageUrl(QStringLiteral("/download"));
}

QUrl WebService::updateQueryUrl()
{
    return pageUrl(QStringLiteral("/api/v1/update"));
}

QUrl WebService::crashReportUrl()
{
    return pageUrl(QStringLiteral("/api/v1/crash"));
}

QString WebService::noUpdateServiceText()
{
    return QCoreApplication::translate("OB::WebService", "No update service is configured for this build of Ombrix.");
}

QUrl WebService::programFileUrl(const QString& installerPath)
{
    if (ServiceAddresses::organizationDomain().isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(ServiceAddresses::organizationDomain());
    // A path after a host must begin with a slash, or the address is invalid: "a/b" becomes
    // "/a/b".
    url.setPath(installerPath.startsWith(QLatin1Char('/')) ? installerPath : QLatin1Char('/') + installerPath,
                QUrl::DecodedMode);
    return url;
}

QNetworkRequest WebService::request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    const QString caFile = ServiceAddresses::serviceCaCertificatesFile();
    if (!caFile.isEmpty()) {
        // The extra authorities join the default ones in a copy, so other requests of the program
        // keep their settings.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(caFile);
        request.setSslConfiguration(configuration);
    }
    return request;
}

}
