#pragma once

#include <QFlags>
#include <QProcessEnvironment>
#include <QString>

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
    // The file as the one argument; no argument when it is a null string. A
    // relative name starting with '-' or '+' goes as "./name", never as an option.
    // A file or folder whose name is not valid UTF-8 is refused (false).
    static bool openEditor(const QString& editor, const QString& file, const QString& workingDir);
    // Every drive has a usable trash on this platform.
    static bool trashExistsOnDrive(const QString& drive);
};

}

Q_DECLARE_OPERATORS_FOR_FLAGS(OB::ShellUtils::TerminalFlags)
