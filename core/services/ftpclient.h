#pragma once

#include <QStringList>

namespace OB {

// Lister of remote folders. No path is ever a network path on this platform,
// so it has nothing to list.
class FtpClient
{
public:
    FtpClient() = default;

    QStringList getPaths(const QString& url) const;
};

}
