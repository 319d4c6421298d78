#pragma once

#include <QString>
#include <QUrl>

namespace OB {

// The maker's web service as this build knows it.
class ServiceAddresses
{
public:
    ServiceAddresses() = delete;

    // Its home page (HTTPS, no path) and the host of program files. Each is
    // empty in a build that has no such service.
    static QUrl homePageUrl();
    static QString organizationDomain();
    // There is a service to ask, send to and send the user to: its home page
    // is set (a packaged build sets the host of program files with it).
    static bool hasWebService();
    // Certificates of authorities trusted besides the system's for the
    // service; empty but in test builds.
    static QString serviceCaCertificatesFile();
    // The issue tracker and the support address; each may be empty, and the
    // mail link is then empty too.
    static QUrl reportIssuesUrl();
    static QString supportEmail();
    static QString emailHtmlElement();
    static QString connectionErrorReport(QString message, const QString& detail);
};

}
