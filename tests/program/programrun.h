#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OB::Test {

// One start of the program in a home of its own: XDG folders and TMPDIR below
// the given folder, the rest of the test's environment kept. The output of
// both streams is collected as it comes. The program leads a process group of
// its own, which goes whole with the run: no archiver or helper it started
// outlives a failed test.
class ProgramRun
{
public:
    explicit ProgramRun(const QString& home);
    ~ProgramRun();

    QProcessEnvironment& environment() { return m_environment; }
    QString configDir() const;
    QString settingsFile() const;
    // The folder that holds the instances' temporary folders.
    QString commonTempDir() const;
    QStringList instanceTempDirs() const;

    void start(const QStringList& arguments = {});
    // Until the crash marker is held: the window is shown and the start-up
    // checks have run.
    bool waitUntilRunning();
    bool waitForExit();
    void sendSignal(int signal);
    // Kills the program's process group and waits for the program.
    void killGroup();

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString standardOutput();
    QString standardError();

private:
    void collect();

    QString m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_error;
};

// The program's path and the window closer's, from the build.
QString programPath();
QString windowCloserPath();

}
