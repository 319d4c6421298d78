#pragma once

#include <QFlags>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace OB {

// Starting desktop programs: a terminal in a folder, a text editor on a file.
class ShellUtils
{
public:
    ShellUtils() = delete;

    enum class TerminalFlag {
        NoTerminalFlags = 0x0,
        // The terminal may close as soon as the command ends; without it the
        // terminal waits for a key press, so that the output can be read.
        CloseTerminal = 0x1,
        // With CloseTerminal: it still waits when the command failed, so
        // that the user sees why.
        PauseOnFailure = 0x2,
    };
    Q_DECLARE_FLAGS(TerminalFlags, TerminalFlag)

    // Opens the terminal in the folder, running the command in bash when it is
    // not empty. The command reaches bash as one argument, untouched. An empty
    // environment means this program's own. True when the terminal started;
    // it keeps running on its own. A folder whose name is not valid UTF-8 is
    // refused (false): the toolkit would start the terminal elsewhere.
    static bool openTerminal(const QString& terminal, const QString& workingDir, QString command,
                             const QProcessEnvironment& environment,
                             QFlags<OB::ShellUtils::TerminalFlag> flags);
    // Called when a watched program has ended with an error, with what went
    // wrong and the end of what it wrote to its error output.
    using FailureHandler = std::function<void(const QString& why)>;

    // Starts a program on its own, its input and output on the null device
    // and its error output kept in a file of the instance's temporary
    // folder: it goes on running when this program ends, and a write to the
    // error output never kills it. True when it started; else `why` says
    // why not. When it later ends with an exit code other than 0 or crashes,
    // `failed` runs on the thread of `context` (unless that is gone by then).
    static bool startWatched(const QString& program, const QStringList& arguments, const QString& workingDir,
                             QObject* context, const FailureHandler& failed, QString* why);
    // How many programs started watched have not been seen ending yet.
    static int watchedProgramCount();

    // The editor's command line (the program and its own arguments, split as
    // QProcess::splitCommand does; a whole text that names a file is that
    // program) with the file as the last argument; no file argument when it
    // is a null string. A relative name starting with '-' or '+' goes as
    // "./name", never as an option. Started watched, as startWatched. A file
    // or folder whose name is not valid UTF-8 is refused (false).
    static bool openEditor(const QString& editor, const QString& file, const QString& workingDir,
                           QObject* context = nullptr, const FailureHandler& failed = {}, QString* why = nullptr);
    // The editor's command line split: the program first; empty when it holds none.
    static QStringList editorCommand(const QString& editor);
    // Every drive has a usable trash on this platform.
    static bool trashExistsOnDrive(const QString& drive);
};

}

Q_DECLARE_OPERATORS_FOR_FLAGS(OB::ShellUtils::TerminalFlags)
