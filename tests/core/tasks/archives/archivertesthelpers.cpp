/*
 * Runs the archiver that lies beside the test program as a child process, and writes executable
 * shell scripts that can take its place.
 */
#include "archivertesthelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace OB::Test {

QString archiverProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/7z");
}

int runArchiver(const QStringList& arguments, const QString& workDir, QByteArray* output, const QByteArray& input)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(archiverProgram(), arguments);
    if (!process.waitForStarted(30000))
        return -1;
    process.write(input);
    // Ends the archiver's standard input, so that a read there meets the end of the data instead
    // of blocking the wait below, which has no time limit.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (output)
        *output = process.readAllStandardOutput();
    // After a crash the exit code means nothing, so -1 is returned in its place.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QString writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body);
    file.close();
    // A newly created file is not executable, so the rights are set explicitly.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
    return path;
}

}
