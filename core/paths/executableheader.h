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

    // The file's first bytes, fewer when it is shorter, and of an ELF file
    // as far as its program headers when they lie within the first 64 KiB;
    // empty when it is no regular file or cannot be read. It reads the disk:
    // not for the GUI thread.
    static QByteArray read(const Path& file);

    // An ELF executable, or a shared object that names its interpreter
    // (PT_INTERP), as position-independent programs are made; a library
    // names none.
    static bool isElfProgram(const QByteArray& head);
    // An ELF executable or shared object, program or library alike: the
    // header alone, as a download is checked to be a file of a program's kind.
    static bool isElfExecutableOrSharedObject(const QByteArray& head);
    // The bytes begin with "#!".
    static bool hasInterpreterLine(const QByteArray& head);
    // The name of the program that the "#!" line runs the script with: the
    // last part of its path, or for "env" the command after its options (and
    // the arguments of those that take one: "-u NAME", "-C DIR"; "-S" splits
    // its own) and settings. Empty without such a line.
    static QByteArray interpreter(const QByteArray& head);
};

}
