#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OB::Test {

// The real archiver linked beside the test programs.
QString archiverProgram();

// Runs the real archiver to its end; returns its exit code (-1 when it did not
// start or crashed) and its standard output.
int runArchiver(const QStringList& arguments, const QString& workDir, QByteArray* output = nullptr,
                const QByteArray& input = QByteArray());

// Writes an executable shell script (a fake archiver) and returns its path.
QString writeScript(const QString& path, const QByteArray& body);

}
