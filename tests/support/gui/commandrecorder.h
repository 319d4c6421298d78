#pragma once

#include "core/services/command.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace OB::Test {

// A user command that notes each of its runs in a file of the test's
// temporary folder, for tests of what starts commands. It runs detached, so a
// run shows up a moment after the start.
class CommandRecorder
{
public:
    // What one run was given: the selected item and the folder it ran in.
    struct Run
    {
        QString item;
        QString folder;
    };

    explicit CommandRecorder(const QString& name);

    Command command(const QKeySequence& keys = QKeySequence(), const QString& title = QString()) const;

    // Oldest first; the folder as the system resolves it.
    QList<Run> runs() const;
    // Until count runs are noted and no run is left running; whether exactly
    // count were noted.
    bool settlesAt(int count) const;

private:
    bool isRunning() const;

    QString m_file;
};

}
