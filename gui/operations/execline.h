#pragma once

#include <QString>
#include <QStringList>

namespace OB {

// The command line of a desktop entry ("Exec=" value) as program and
// arguments. Words are separated by blanks; double quotes group, and inside
// them a backslash takes the next '"', '`', '$' or '\' literally. Field codes
// that stand as whole words are dropped, since the file is appended by the
// caller; "%%" becomes '%'.
class ExecLine
{
public:
    ExecLine() = delete;

    // The program first; empty when the line holds no word.
    static QStringList split(const QString& commandLine);
    // The program and its arguments with the file appended as the last one.
    static QStringList withFile(const QString& commandLine, const QString& file);
};

}
