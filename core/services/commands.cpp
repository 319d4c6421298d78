/*
 * Holds the user's commands in one shared instance and converts them to and from the settings. The
 * static methods reach that instance through self(), so it has to exist before any of them is
 * called. Editing methods change m_commands and then emit changed(); load() and save() move the
 * whole list between memory and the settings through fromMap() and toMap(), which must agree on
 * keys and formats.
 */
#include "core/services/commands.h"

#include "core/services/coreservices.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace OB {

namespace {

const QString commandsSettingsKey = QStringLiteral("Commands");
const QString titleVarKey = QStringLiteral("Title");
const QString codeVarKey = QStringLiteral("Code");
const QString executionModeVarKey = QStringLiteral("ExecutionMode");
const QString runInShellVarKey = QStringLiteral("RunInShell");
const QString closeTerminalVarKey = QStringLiteral("CloseTerminal");
const QString environmentVarKey = QStringLiteral("Environment");
const QString workDirVarKey = QStringLiteral("WorkDir");
const QString iconSourceKey = QStringLiteral("IconSource");
const QString keyShortcutKey = QStringLiteral("KeyShortcut");
const QString descriptionKey = QStringLiteral("Description");
const QString itemFilterKey = QStringLiteral("ItemFilter");

// Reads one stored command. Missing keys leave the text fields empty and the switches off, while a
// missing mode counts as OutputDialog, so an incomplete entry still gives a usable object.
Command fromMap(const QVariantMap& map)
{
    Command command;
    command.title = map.value(titleVarKey).toString();
    command.code = map.value(codeVarKey).toString();
    // The store is outside input: a mode out of range (or not a number, which
    // reads as 0) is pulled into the known modes.
    const int mode = map.value(executionModeVarKey, int(Command::OutputDialog)).toInt();
    // A stored 7 becomes Terminal (3) and a stored -1 becomes OutputDialog (1).
    command.executionMode = std::clamp(mode, int(Command::OutputDialog), int(Command::Terminal));
    command.runInShell = map.value(runInShellVarKey).toBool();
    command.closeTerminal = map.value(closeTerminalVarKey).toBool();
    command.environment = map.value(environmentVarKey).toString();
    command.workDir = map.value(workDirVarKey).toString();
    command.iconSource = map.value(iconSourceKey).toString();
    // The native parser also reads the portable names that save() writes.
    command.keyShortcut = QKeySequence(map.value(keyShortcutKey).toString(), QKeySequence::NativeText);
    command.description = map.value(descriptionKey).toString();
    command.itemFilter = map.value(itemFilterKey).toString();
    return command;
}

// Also the basis of sameCommand(): a new field of Command has to be added here and in fromMap(),
// or it is neither stored nor noticed when two commands differ.
QVariantMap toMap(const Command& command)
{
    QVariantMap map;
    map.insert(titleVarKey, command.title);
    map.insert(codeVarKey, command.code);
    map.insert(executionModeVarKey, command.executionMode);
    map.insert(runInShellVarKey, command.runInShell);
    map.insert(closeTerminalVarKey, command.closeTerminal);
    map.insert(environmentVarKey, command.environment);
    map.insert(workDirVarKey, command.workDir);
    map.insert(iconSourceKey, command.iconSource);
    // Portable text does not change with the language or platform, so a stored shortcut can still
    // be read after the user switches languages.
    map.insert(keyShortcutKey, command.keyShortcut.toString(QKeySequence::PortableText));
    map.insert(descriptionKey, command.description);
    map.insert(itemFilterKey, command.itemFilter);
    return map;
}

QList<Command> commandsFromStored(const QVariant& value)
{
    QList<Command> commands;
    const QVariantList list = value.toList();
    for (const QVariant& element : list)
        commands.append(fromMap(element.toMap()));
    return commands;
}

QVariant commandsToStored(const QList<Command>& commands)
{
    QVariantList list;
    list.reserve(commands.size());
    for (const Command& command : commands)
        list.append(toMap(command));
    return list;
}

// Every field, as stored.
bool sameCommand(const Command& a, const Command& b)
{
    return toMap(a) == toMap(b);
}

}

Commands::Commands() = default;

Commands::~Commands() = default;

Commands* Commands::self()
{
    // Checked in debug builds only; in a release build a call without an instance goes on with a
    // null pointer.
    Q_ASSERT(instance());
    return instance();
}

bool Commands::isEmpty()
{
    return self()->items().isEmpty();
}

int Commands::count()
{
    return int(self()->items().size());
}

Command Commands::at(int index)
{
    // Returns a copy, so changing the result does not touch the list; setCommand() puts an edited
    // command back.
    return self()->items().at(index);
}

Command Commands::findByShortcut(const QKeySequence& sequence)
{
    // An empty sequence would match every command without a shortcut.
    if (sequence.isEmpty())
        return Command();
    // std::as_const picks the const items(), so that the loop does not make the shared list data
    // detach.
    for (const Command& command : std::as_const(*self()).items()) {
        // Only an exact match counts: a command on a two-step shortcut is not found by its first
        // step alone, which matches() reports as partial.
        if (command.keyShortcut.matches(sequence) == QKeySequence::ExactMatch)
            return command;
    }
    return Command();
}

void Commands::append(const Command& command)
{
    self()->m_commands.append(command);
    emit self()->changed();
}

void Commands::insert(int index, const Command& command)
{
    self()->m_commands.insert(index, command);
    emit self()->changed();
}

void Commands::removeAt(int index)
{
    self()->m_commands.removeAt(index);
    emit self()->changed();
}

void Commands::setCommand(int index, const Command& command)
{
    self()->m_commands.replace(index, command);
    emit self()->changed();
}

void Commands::swapCommands(int first, int second)
{
    // Exchanges two entries and leaves those between them in place, unlike moving one entry, which
    // shifts its neighbours.
    self()->m_commands.swapItemsAt(first, second);
    emit self()->changed();
}

void Commands::load()
{
    const QList<Command> stored = commandsFromStored(CoreServices::settings()->value(commandsSettingsKey));
    // After what the list holds, which is nothing: it is loaded once.
    self()->m_commands.setStored(self()->items() + stored);
    emit self()->changed();
}

void Commands::save()
{
    // The last function supplies the defaults: there are no built-in commands, so it gives an
    // empty list.
    self()->m_commands.store(commandsSettingsKey,
                             {&commandsToStored, &commandsFromStored, &sameCommand, [] { return QList<Command>(); }});
}

}
