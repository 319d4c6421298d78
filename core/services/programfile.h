#pragma once

#include <QString>

namespace OB {

// The file the program runs from, as a restart or an update sees it.
class ProgramFile
{
public:
    ProgramFile() = delete;

    // The running AppImage file; empty outside one.
    static QString appImagePath();
    // What a restart runs: the AppImage file, else this executable.
    static QString executablePath();
};

}
