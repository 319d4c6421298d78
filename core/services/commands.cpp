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

Command fromMap(const QVariantMap& map)
{
    Command command;
    command.title = map.value(titleVarKey).toString();
    command.code = map.value(codeVarKey).toString();
    // The store is outside input: a mode out of range (or not a number, which
    // reads as 0) is pulled into the known modes.
    const int mode = map.value(executionModeVarKey, int(Command::OutputDialog)).toInt();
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
    map.insert(keyShortcutKey, command.keyShortcut.toString(QKeySequence::PortableText));
    map.insert(descriptionKey, command.description);
    map.insert(itemFilterKey, command.itemFilter);
    return map;
}

}

Commands::Commands() = default;

Commands::~Commands() = default;

Commands* Commands::self()
{
    Q_ASSERT(instance());
    return instance();
}

bool Commands::isEmpty()
{
    return self()->m_commands.isEmpty();
}

int Commands::count()
{
    return int(self()->m_commands.size());
}

Command Commands::at(int index)
{
    return self()->m_commands.at(index);
}

Command Commands::findByShortcut(const QKeySequence& sequence)
{
    // An empty sequence would match every command without a shortcut.
    if (sequence.isEmpty())
        return Command();
    for (const Command& command : self()->m_commands) {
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
    self()->m_commands[index] = command;
    emit self()->changed();
}

void Commands::swapCommands(int first, int second)
{
    const Command a = at(first);
    const Command b = at(second);
    self()->m_commands[first] = b;
    self()->m_commands[second] = a;
    emit self()->changed();
}

void Commands::load()
{
    const QVariantList list = CoreServices::settings()->value(commandsSettingsKey).toList();
    for (const QVariant& element : list)
        self()->m_commands.append(fromMap(element.toMap()));
    emit self()->changed();
}

void Commands::save()
{
    QVariantList list;
    list.reserve(self()->m_commands.size());
    for (const Command& command : self()->m_commands)
        list.append(toMap(command));
    CoreServices::settings()->setValue(commandsSettingsKey, list);
}

}
