#include "core/paths/serviceaddresses.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace OB {

namespace {

#ifdef OB_SERVICE_TEST_OVERRIDE
// Only test builds let the environment point the program at a stand-in of
// the service; the program as shipped reaches the built-in address alone.
QString testOverride(const char* name)
{
    return qEnvironmentVariable(name);
}
#else
QString testOverride(const char*)
{
    return QString();
}
#endif

// Like the built-in one: HTTPS and no path.
bool isHomePage(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.path().isEmpty()
        && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
}

bool isWebPage(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

bool isMailAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("^[^@<>\"' ]+@[^@<>\"' ]+$"));
    return address.match(text).hasMatch();
}

}

QUrl ServiceAddresses::homePageUrl()
{
    const QUrl test(testOverride("OMBRIX_TEST_HOME_PAGE_URL"), QUrl::StrictMode);
    if (isHomePage(test))
        return test;
    // Empty in a build without the service.
    return QUrl(QStringLiteral(OB_HOME_PAGE_URL));
}

bool ServiceAddresses::hasWebService()
{
    return !homePageUrl().isEmpty();
}

QString ServiceAddresses::serviceCaCertificatesFile()
{
    return testOverride("OMBRIX_TEST_CA_FILE");
}

QString ServiceAddresses::organizationDomain()
{
    // A host with an optional port, nothing more.
    const QString test = testOverride("OMBRIX_TEST_ORGANIZATION_DOMAIN");
    const QUrl url(QStringLiteral("https://") + test, QUrl::StrictMode);
    if (!test.isEmpty() && url.isValid() && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery()
        && !url.hasFragment())
        return test;
    return QStringLiteral(OB_ORGANIZATION_DOMAIN);
}

QUrl ServiceAddresses::reportIssuesUrl()
{
    const QUrl test(testOverride("OMBRIX_TEST_REPORT_ISSUES_URL"), QUrl::StrictMode);
    if (isWebPage(test))
        return test;
    return QUrl(QStringLiteral(OB_REPORT_ISSUES_URL));
}

QString ServiceAddresses::supportEmail()
{
    const QString test = testOverride("OMBRIX_TEST_SUPPORT_EMAIL");
    return isMailAddress(test) ? test : QStringLiteral(OB_SUPPORT_EMAIL);
}

QString ServiceAddresses::emailHtmlElement()
{
    const QString address = supportEmail().toHtmlEscaped();
    if (address.isEmpty())
        return QString();
    return QStringLiteral("<a class=\"text-reset\" href=\"mailto:%1\">%1</a>").arg(address);
}

QString ServiceAddresses::connectionErrorReport(QString message, const QString& detail)
{
    if (detail.isEmpty())
        return message;
    const QString mail = emailHtmlElement();
    const QString advice = mail.isEmpty()
        ? QCoreApplication::translate("QObject", "Check your internet connection and try again.")
        : QCoreApplication::translate("QObject",
                                      "Check your internet connection and try again. If your internet connection "
                                      "works correctly and you still keep getting this error, report it to %1.")
              .arg(mail);
    // The detail comes from outside (a server or the network layer): shown as text, never as markup.
    return message
        + QStringLiteral("<br><br>%1: %2<br><br>%3")
              .arg(QCoreApplication::translate("QObject", "Error"), detail.toHtmlEscaped(), advice);
}

}
