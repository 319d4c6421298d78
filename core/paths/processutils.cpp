#include "core/paths/processutils.h"

#include <QProcess>

namespace OB {

namespace {

constexpr int processTimeoutMs = 30000;

}

QByteArray ProcessUtils::readProcessStdOut(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(processTimeoutMs))
        return QByteArray();
    // Nothing is written to it; a program that reads its input sees the end at once.
    process.closeWriteChannel();
    // Output of a program that hangs or fails is not trusted.
    if (!process.waitForFinished(processTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

bool ProcessUtils::commandExists(const QString& name)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("which"), {name});
    return process.waitForFinished(processTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString ProcessUtils::findExistingCommand(const QStringList& names)
{
    for (const QString& name : names) {
        if (commandExists(name))
            return name;
    }
    return QString();
}

}
