#pragma once

#include <QKeySequence>
#include <QMetaType>
#include <QString>

namespace OB {

class Path;

// A command of the user's own: a command line with a title, how it is run and
// what it may run on. The command editor reads and writes the fields directly;
// how they start a process is the business of whoever runs the command.
class Command
{
public:
    enum ExecutionMode : qint32 {
        OutputDialog = 1, // run in the command-output dialog
        Detached = 2,     // run as a detached process without output
        Terminal = 3,     // run in the terminal
    };

    // A command without code is not valid.
    bool isValid() const;
    // The title with each "*" replaced by the code; the code when that is
    // empty; "(blank)" when both are.
    QString label() const;
    // Whether the item's extension is one of the space-separated extensions of
    // the item filter (ignoring case); an empty filter lets every item pass.
    bool matchesFilter(const Path& path) const;

    QString title;
    QString code;
    qint32 executionMode = OutputDialog;
    bool runInShell = false;
    bool closeTerminal = false;
    QString environment;  // one "name=value" per line
    QString workDir;      // empty: the current location
    QString iconSource;   // SVG markup or an absolute path to an icon file
    QKeySequence keyShortcut;
    QString description;
    QString itemFilter;   // space-separated extensions; empty: any item
};

}

Q_DECLARE_METATYPE(OB::Command)
