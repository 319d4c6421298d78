/*
 * Answers each request for remote paths with an empty list, whatever the URL.
 */
#include "core/services/ftpclient.h"

namespace OB {

QStringList FtpClient::getPaths(const QString& url) const
{
    Q_UNUSED(url);
    return QStringList();
}

}
