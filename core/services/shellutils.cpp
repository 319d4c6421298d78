#include "core/services/shellutils.h"

#include "core/services/detachableprocess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace OB {

namespace {

// The option after which each terminal runs the rest of its arguments as the
// program and its arguments.
QString commandOption(const QString& terminal)
{
    const QString name = QFileInfo(terminal).fileName();
    if (name == QLatin1String("gnome-terminal"))
        return QStringLiteral("--");
    if (name == QLatin1String("xfce4-terminal"))
        return QStringLiteral("-x");
    // konsole, xterm, lxterminal and most others.
    return QStringLiteral("-e");
}

}

bool ShellUtils::openTerminal(const QString& terminal, const QString& workingDir, QString command,
                              const QProcessEnvironment& environment, QFlags<TerminalFlag> flags)
{
    DetachableProcess process(nullptr);
    process.setProgram(terminal);
    process.setWorkingDirectory(workingDir);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!command.isEmpty()) {
        if (!flags.testFlag(TerminalFlag::CloseTerminal))
            command += QStringLiteral("; read -n1 -p \"\nPress any key to continue...\"");
        process.setArguments(
            {commandOption(terminal), QStringLiteral("bash"), QStringLiteral("-c"), command});
    }
    return process.detach();
}

bool ShellUtils::openEditor(const QString& editor, const QString& file, const QString& workingDir)
{
    QStringList arguments;
    // A relative name that looks like an option ("-x", or vim's "+cmd", which
    // runs a command) is made a plain path to the same file.
    if (file.startsWith(QLatin1Char('-')) || file.startsWith(QLatin1Char('+')))
        arguments.append(QStringLiteral("./") + file);
    else if (!file.isNull())
        arguments.append(file);
    return QProcess::startDetached(editor, arguments, workingDir);
}

bool ShellUtils::trashExistsOnDrive(const QString& drive)
{
    Q_UNUSED(drive);
    return true;
}

}
