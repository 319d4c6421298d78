#include "core/paths/coreutils.h"

#include <QCoreApplication>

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

}

QUrl CoreUtils::homePageUrl()
{
    const QUrl test(testOverride("OMBRIX_TEST_HOME_PAGE_URL"), QUrl::StrictMode);
    // Like the built-in one: HTTPS and no path.
    if (test.isValid() && test.scheme() == QLatin1String("https") && !test.host().isEmpty() && test.path().isEmpty()
        && !test.hasQuery() && !test.hasFragment())
        return test;
    return QUrl(QStringLiteral(OB_HOME_PAGE_URL));
}

QString CoreUtils::serviceCaCertificatesFile()
{
    return testOverride("OMBRIX_TEST_CA_FILE");
}

QString CoreUtils::organizationDomain()
{
    // A host with an optional port, nothing more.
    const QString test = testOverride("OMBRIX_TEST_ORGANIZATION_DOMAIN");
    const QUrl url(QStringLiteral("https://") + test, QUrl::StrictMode);
    if (!test.isEmpty() && url.isValid() && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery()
        && !url.hasFragment())
        return test;
    return QStringLiteral(OB_ORGANIZATION_DOMAIN);
}

QUrl CoreUtils::reportIssuesUrl()
{
    return QUrl(QStringLiteral(OB_REPORT_ISSUES_URL));
}

QString CoreUtils::emailHtmlElement()
{
    const QString address = QStringLiteral(OB_SUPPORT_EMAIL).toHtmlEscaped();
    return QStringLiteral("<a class=\"text-reset\" href=\"mailto:%1\">%1</a>").arg(address);
}

QString CoreUtils::connectionErrorReport(QString message, const QString& detail)
{
    if (detail.isEmpty())
        return message;
    const QString advice =
        QCoreApplication::translate("QObject",
                                    "Check your internet connection and try again. If your internet connection "
                                    "works correctly and you still keep getting this error, report it to %1.")
            .arg(emailHtmlElement());
    // The detail comes from outside (a server or the network layer): shown as text, never as markup.
    return message
        + QStringLiteral("<br><br>%1: %2<br><br>%3")
              .arg(QCoreApplication::translate("QObject", "Error"), detail.toHtmlEscaped(), advice);
}

}
