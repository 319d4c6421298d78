#pragma once

#include "core/services/command.h"
#include "core/services/sharedlist.h"
#include "cpputils/singleton.h"

#include <QList>
#include <QObject>

namespace OB {

// The user's commands in the user's order, stored whole under "Commands".
// The application object creates the one instance and loads it once; the
// command center saves it when it is hidden. Changes emit changed() and save
// nothing. Indexes are the caller's to keep valid. GUI thread only.
//
// Another instance on the same account keeps the same stored list: saving
// puts this instance's additions, removals, edits and moves into the list
// stored now (SharedList), where a command is the same while all its fields
// are. The other's commands show here from the next start.
class Commands : public QObject, public Singleton<Commands>
{
    Q_OBJECT

public:
    Commands();
    ~Commands() override;

    static bool isEmpty();
    static int count();
    QList<Command>& items() { return m_commands.items(); }
    const QList<Command>& items() const { return m_commands.items(); }
    static Command at(int index);
    // The first command whose shortcut is exactly the sequence, or a default
    // command when none is.
    static Command findByShortcut(const QKeySequence& sequence);

    static void append(const Command& command);
    static void insert(int index, const Command& command);
    static void removeAt(int index);
    static void setCommand(int index, const Command& command);
    static void swapCommands(int first, int second);

    // Appends the stored commands (it runs once, on the empty list).
    static void load();
    static void save();

signals:
    void changed();

private:
    static Commands* self();

    SharedList<Command> m_commands;
};

}
