/*
 * Runs the program under test as a child process whose environment points into a given home
 * folder. The constructor prepares folders and environment, and start() hands the environment
 * over. The path methods read that same environment, so they follow changes made through
 * environment(). Waiting, killing and reading output all go through collect(), which moves what
 * the child wrote into two growing buffers.
 */
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace OB::Test {

namespace {

// Generous: the sanitizer build starts slowly on a loaded machine.
constexpr int startTimeout = 120000;

}

ProgramRun::ProgramRun(const QString& home) : m_home(home), m_environment(QProcessEnvironment::systemEnvironment())
{
    const QStringList folders = {QStringLiteral("/.config"), QStringLiteral("/.local/share"),
                                 QStringLiteral("/.local/state"), QStringLiteral("/.cache"), QStringLiteral("/tmp")};
    // mkpath() also succeeds on a folder that exists, so several runs can share one home in turn
    // or at once.
    for (const QString& folder : folders)
        QDir().mkpath(home + folder);
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    m_process.setProgram(programPath());
    // Runs in the child before the program starts: its group id becomes its own process id, which
    // killGroup() relies on.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

ProgramRun::~ProgramRun()
{
    killGroup();
}

QString ProgramRun::configDir() const
{
    return m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Ombrix");
}

QString ProgramRun::settingsFile() const
{
    return configDir() + QStringLiteral("/Ombrix.conf");
}

QString ProgramRun::commonTempDir() const
{
    // For user id 1000 this is <home>/tmp/ombrix-1000.
    return m_environment.value(QStringLiteral("TMPDIR")) + QStringLiteral("/ombrix-%1").arg(::geteuid());
}

QStringList ProgramRun::instanceTempDirs() const
{
    const QDir dir(commonTempDir());
    QStringList found;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found.append(dir.filePath(name));
    return found;
}

void ProgramRun::start(const QStringList& arguments)
{
    m_process.setProcessEnvironment(m_environment);
    m_process.setArguments(arguments);
    m_process.start();
    m_process.waitForStarted();
}

bool ProgramRun::waitUntilRunning()
{
    const QString marker = configDir() + QStringLiteral("/lock");
    // An early exit also ends the wait, so a failed start need not use up the timeout; the state
    // check after it then gives false.
    return QTest::qWaitFor(
        [&] {
            collect();
            return QFile::exists(marker) || m_process.state() == QProcess::NotRunning;
        },
        startTimeout)
           && m_process.state() == QProcess::Running;
}

bool ProgramRun::waitForExit()
{
    const bool ended = m_process.waitForFinished(startTimeout);
    collect();
    return ended;
}

void ProgramRun::sendSignal(int signal)
{
    ::kill(pid_t(m_process.processId()), signal);
}

void ProgramRun::killGroup()
{
    // Without a running process processId() is 0, and kill() on 0 would hit the test's own group.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished();
    collect();
}

QString ProgramRun::standardOutput()
{
    collect();
    // Decodes the whole buffer each time, so a UTF-8 character split between two reads stays
    // intact.
    return QString::fromUtf8(m_output);
}

QString ProgramRun::standardError()
{
    collect();
    return QString::fromUtf8(m_error);
}

void ProgramRun::collect()
{
    m_output += m_process.readAllStandardOutput();
    m_error += m_process.readAllStandardError();
}

QString programPath()
{
    return QStringLiteral(OB_PROGRAM);
}

QString windowCloserPath()
{
    return QStringLiteral(OB_WINDOW_CLOSER);
}

}
