#include "core/paths/coreutils.h"

#include <QCoreApplication>

namespace OB {

QUrl CoreUtils::homePageUrl()
{
    return QUrl(QStringLiteral(OB_HOME_PAGE_URL));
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
