// Running the user's own commands.

#include "gui/operations/operations.h"

#include "core/paths/commandline.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/command.h"
#include "core/services/detachableprocess.h"
#include "core/services/shellutils.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/operations/commandoutputdialog.h"
#include "gui/operations/commandparametersdialog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

namespace OB {

namespace {

constexpr int processTimeoutMs = 30000;

void showCommandError(QWidget* parent, const QString& text)
{
    MessageBox::execPlain(MessageBox::Warning, parent, Operations::tr("Command error"), text);
}

// "name=value" lines over the system environment; a line that does not split
// into exactly a name and a value is ignored.
QProcessEnvironment commandEnvironment(const QString& text)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            environment.insert(parts.at(0), parts.at(1));
    }
    return environment;
}

// Mode 0 waits for the end and shows the output; mode 2 leaves the program
// running on its own.
bool runProcess(const QString& commandLine, const QProcessEnvironment& environment, const QString& workingDir,
                bool wait, QWidget* parent)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        showCommandError(parent, Operations::tr("The command has no program to run."));
        return false;
    }
    // Owned here until detached; a waited-for program never outlives the call.
    auto process = std::make_unique<DetachableProcess>(nullptr);
    process->setProgram(arguments.takeFirst());
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDir);
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(processTimeoutMs)) {
        showCommandError(parent, process->errorString());
        return false;
    }
    if (!wait) {
        if (!process->detach()) {
            showCommandError(parent, process->errorString());
            return false;
        }
        process.release();  // deletes itself when the program ends
        return true;
    }
    // Nothing will ever be written to it: a program that reads its input gets
    // the end of it instead of holding the window for the whole wait.
    process->closeWriteChannel();
    if (!process->waitForFinished(processTimeoutMs)) {
        showCommandError(parent, process->errorString());
        return false;
    }
    const QString output = QString::fromUtf8(process->readAll());
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        showCommandError(parent, output);
        return false;
    }
    MessageBox::execPlain(MessageBox::Information, parent, Operations::tr("Command output"), output);
    return true;
}

}

bool Operations::runCommand(const Path& item, const Path& folder, const Command& command, QWidget* parent)
{
    if (!command.isValid() || !command.matchesFilter(item))
        return false;

    const bool terminal = command.executionMode == Command::Terminal;
    const bool shell = terminal || command.runInShell;
    QString code = command.code;
    QString environmentText = command.environment;

    // Prompts come from the command as the user wrote it: braces in the
    // item's name are part of the name, never a question, and no answer is
    // put inside the quoted name.
    const QStringList prompts = extractPrompts(code) + extractPrompts(environmentText);
    if (!prompts.isEmpty()) {
        CommandParametersDialog dialog(prompts, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QStringList answers = dialog.answers();
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            const QString placeholder = QLatin1Char('{') + prompts.at(i) + QLatin1Char('}');
            code.replace(placeholder, answers.at(i));
            environmentText.replace(placeholder, answers.at(i));
        }
    }

    const QString workingDir = command.workDir.isEmpty() ? folder.toNativePath() : command.workDir;
    // The toolkit would hand the program another name than the item's; a
    // shell gets the name's bytes written out.
    const bool pathAsArgument = !shell && code.contains(QLatin1String("$1"));
    if (FileNameCodec::hasRawBytes(workingDir)
        || (pathAsArgument && FileNameCodec::hasRawBytes(item.toNativePath()))) {
        showCommandError(parent, tr("A name that is not valid UTF-8 cannot be passed to a command."));
        return false;
    }
    code = CommandLine::preEvaluateCommand(code, item,
                                         shell ? CommandLine::CommandReader::Shell
                                               : CommandLine::CommandReader::CommandSplitting);
    const QProcessEnvironment environment = commandEnvironment(environmentText);

    if (terminal) {
        const ShellUtils::TerminalFlags flags = command.closeTerminal ? ShellUtils::TerminalFlag::CloseTerminal
                                                                      : ShellUtils::TerminalFlag::NoTerminalFlags;
        bool started = false;
        {
            ScopedCursorOverride cursor(Qt::WaitCursor);
            started = ShellUtils::openTerminal(Preferences::terminal.value(), workingDir, code, environment, flags);
        }
        if (!started) {
            MessageBox::execPlain(MessageBox::Warning, parent, QString(), Texts::get(Texts::Id::TerminalFailedToStart));
            return false;
        }
        return true;
    }

    const QString commandLine =
        command.runInShell ? QStringLiteral("sh -c ") + CommandLine::splitCommandWord(code) : code;
    if (command.executionMode == Command::OutputDialog) {
        auto* dialog = new CommandOutputDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->runCommand(command.label(), commandLine, environment, workingDir);
        return true;
    }
    return runProcess(commandLine, environment, workingDir, command.executionMode != Command::Detached, parent);
}

}
