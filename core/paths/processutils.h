#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OB {

// Programs of the system, run to ask them something.
class ProcessUtils
{
public:
    ProcessUtils() = delete;

    static QByteArray readProcessStdOut(const QString& program, const QStringList& arguments);
    static bool commandExists(const QString& name);
    static QString findExistingCommand(const QStringList& names);
};

}
