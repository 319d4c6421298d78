#include "core/services/shellutils.h"

#include "core/paths/filenamecodec.h"
#include "core/services/detachableprocess.h"
#include "core/services/logger.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace OB {

namespace {

// The toolkit hands a program its arguments and working folder with the bytes
// of a name that are not UTF-8 replaced, which would name another item: such
// a start is refused.
bool refusedForRawBytes(const QStringList& texts)
{
    for (const QString& text : texts) {
        if (FileNameCodec::hasRawBytes(text)) {
            Logger::warning(QStringLiteral("A program cannot be started on a name that is not valid UTF-8: %1")
                                .arg(FileNameCodec::displayText(text)));
            return true;
        }
    }
    return false;
}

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
    if (refusedForRawBytes({terminal, workingDir}))
        return false;
    DetachableProcess process(nullptr);
    process.setProgram(terminal);
    process.setWorkingDirectory(workingDir);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!command.isEmpty()) {
        // On a line of its own: after a command that ends with "&" or in a
        // comment, a ";" would be a syntax error or commented out.
        if (!flags.testFlag(TerminalFlag::CloseTerminal))
            command += QStringLiteral("\nread -n1 -p \"\nPress any key to continue...\"");
        process.setArguments(
            {commandOption(terminal), QStringLiteral("bash"), QStringLiteral("-c"), command});
    }
    return process.detach();
}

bool ShellUtils::openEditor(const QString& editor, const QString& file, const QString& workingDir)
{
    if (refusedForRawBytes({editor, file, workingDir}))
        return false;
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
