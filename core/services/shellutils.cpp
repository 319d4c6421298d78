#include "core/services/shellutils.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/services/corepreferences.h"
#include "core/services/detachableprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <unistd.h>

namespace OB {

namespace {

constexpr int startTimeoutMs = 30000;
// Of a failed program's error output, the end is what tells.
constexpr qint64 errorTailBytes = 2000;

QString readTail(const QString& fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > errorTailBytes)
        file.seek(file.size() - errorTailBytes);
    return QString::fromUtf8(file.readAll()).trimmed();
}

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
        const QString pause = QStringLiteral("read -n1 -p \"\nPress any key to continue...\"");
        if (!flags.testFlag(TerminalFlag::CloseTerminal))
            command += QLatin1Char('\n') + pause;
        else if (flags.testFlag(TerminalFlag::PauseOnFailure))
            command += QStringLiteral("\n[ $? -eq 0 ] || ") + pause;
        process.setArguments(
            {commandOption(terminal), QStringLiteral("bash"), QStringLiteral("-c"), command});
    }
    return process.detach();
}

namespace {

// Why the program did not start, naming it: the toolkit says no more than
// "execvp: No such file or directory" for one that is not there.
QString startFailure(const QString& program, const QProcess& process)
{
    if (process.error() == QProcess::FailedToStart) {
        if (!program.contains(QLatin1Char('/'))) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                return QObject::tr("No program \"%1\" is found on the search path (PATH).").arg(program);
        } else if (QFileInfo(program).isDir()) {
            return QObject::tr("\"%1\" is a folder, not a program.").arg(program);
        } else if (::access(FileNameCodec::encode(program).constData(), X_OK) != 0) {
            return QStringLiteral("\"%1\": %2").arg(program, FileSystem::errorText(errno));
        }
    }
    return process.errorString();
}

// The watched programs still running. Kept for the whole process and never
// deleted with it: a program still open when this one ends goes on running,
// and deleting its process object would end it.
QSet<QProcess*>& watchedPrograms()
{
    static auto* running = new QSet<QProcess*>;
    return *running;
}

}

int ShellUtils::watchedProgramCount()
{
    return int(watchedPrograms().size());
}

bool ShellUtils::startWatched(const QString& program, const QStringList& arguments, const QString& workingDir,
                              QObject* context, const FailureHandler& failed, QString* why)
{
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDir);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // A file, not a pipe: a pipe would break when this program ends, and the
    // next warning of a program still open would kill it.
    // Without the core objects (a program of the core alone) the output goes.
    const Path folder = CorePreferences::instance() ? CorePreferences::temporaryDir() : Path();
    const QString errors = folder.isNull()
        ? QString()
        : folder.childFile(FileSystem::generateUniqueName(folder, QStringLiteral("errors-{}"))).toString();
    process->setStandardErrorFile(errors.isEmpty() ? QProcess::nullDevice() : errors);
    process->start(QIODevice::NotOpen);
    if (!process->waitForStarted(startTimeoutMs)) {
        if (why)
            *why = startFailure(program, *process);
        delete process;
        FileSystem::forceDeleteFile(errors);
        return false;
    }
    watchedPrograms().insert(process);
    QPointer<QObject> receiver(context);
    QObject::connect(process, &QProcess::finished, process,
                     [process, receiver, failed, errors, watched = context != nullptr](int code, QProcess::ExitStatus status) {
                         watchedPrograms().remove(process);
                         process->deleteLater();
                         const QString output = readTail(errors);
                         FileSystem::forceDeleteFile(errors);
                         if ((status == QProcess::NormalExit && code == 0) || !failed || (watched && !receiver))
                             return;
                         QString reason = status == QProcess::NormalExit
                             ? QObject::tr("It ended with the exit code %1.").arg(code)
                             : QObject::tr("It ended abnormally.");
                         if (!output.isEmpty())
                             reason += QLatin1Char('\n') + output;
                         failed(reason);
                     });
    return true;
}

QStringList ShellUtils::editorCommand(const QString& editor)
{
    const QString trimmed = editor.trimmed();
    // A program typed or chosen whole, blanks in its path and all.
    if (QFileInfo(trimmed).isAbsolute() && QFileInfo(trimmed).isFile())
        return {trimmed};
    return QProcess::splitCommand(trimmed);
}

bool ShellUtils::openEditor(const QString& editor, const QString& file, const QString& workingDir, QObject* context,
                            const FailureHandler& failed, QString* why)
{
    if (refusedForRawBytes({editor, file, workingDir})) {
        if (why)
            *why = QObject::tr("The name is not valid UTF-8.");
        return false;
    }
    QStringList arguments = editorCommand(editor);
    if (arguments.isEmpty()) {
        if (why)
            *why = QObject::tr("No program is named.");
        return false;
    }
    const QString program = arguments.takeFirst();
    // A relative name that looks like an option ("-x", or vim's "+cmd", which
    // runs a command) is made a plain path to the same file.
    if (file.startsWith(QLatin1Char('-')) || file.startsWith(QLatin1Char('+')))
        arguments.append(QStringLiteral("./") + file);
    else if (!file.isNull())
        arguments.append(file);
    return startWatched(program, arguments, workingDir, context, failed, why);
}

bool ShellUtils::trashExistsOnDrive(const QString& drive)
{
    Q_UNUSED(drive);
    return true;
}

}
