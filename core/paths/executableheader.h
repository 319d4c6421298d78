#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace OB {

class Path;

// The first bytes of a file, as the system looks at them when it is asked to
// run the file: an ELF header, or a "#!" line that names the program that
// runs a script.
class ExecutableHeader
{
public:
    ExecutableHeader() = delete;

    // As much of a "#!" line as the system reads.
    static constexpr qsizetype size = 256;

    // The file's first bytes, fewer when it is shorter; empty when it is no
    // regular file or cannot be read. It reads the disk: not for the GUI
    // thread.
    static QByteArray read(const Path& file);

    // An ELF executable or shared object (as position-independent programs
    // are made).
    static bool isElfProgram(const QByteArray& head);
    // The bytes begin with "#!".
    static bool hasInterpreterLine(const QByteArray& head);
    // The name of the program that the "#!" line runs the script with: the
    // last part of its path, or for "env" the command after its options and
    // settings. Empty without such a line.
    static QByteArray interpreter(const QByteArray& head);
};

}
