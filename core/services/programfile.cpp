/*
 * Finds the path to start again, preferring the APPIMAGE environment variable to Qt's own path.
 */
#include "core/services/programfile.h"

#include <QCoreApplication>

namespace OB {

QString ProgramFile::appImagePath()
{
    return qEnvironmentVariable("APPIMAGE");
}

QString ProgramFile::executablePath()
{
    QString path = appImagePath();
    if (path.isEmpty())
        path = QCoreApplication::applicationFilePath();
    // A lone "/" is kept.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}
