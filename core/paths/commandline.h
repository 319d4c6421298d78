#pragma once

#include "core/paths/path.h"

#include <QString>

namespace OB {

// Command lines made from the user's commands and the items they act on.
class CommandLine
{
public:
    CommandLine() = delete;

    // Who reads a command line into which preEvaluateCommand puts a path.
    enum class CommandReader {
        Shell,            // a POSIX shell (sh -c, bash -c, a terminal)
        CommandSplitting, // the toolkit's command splitting, without a shell
    };

    // The command with the item's native path for every "$1", so that no name
    // can add to the command. For a shell the path is set as the first
    // positional parameter in a line before the command, and each "$1"
    // becomes a quoted expansion of it that fits its place: bare, inside
    // double quotes or inside single quotes, the path is one word of data.
    // For the toolkit's command splitting the line is split first and the
    // path put into the word that holds "$1", so that it stays within that
    // one word; the line is then written again from its words. A null text
    // when the name holds bytes that are not UTF-8, which the toolkit's
    // process arguments would change. Without an item, "$1" is dropped.
    static QString preEvaluateCommand(QString command, const Path& item,
                                      CommandReader reader = CommandReader::Shell);
    // One word of a POSIX shell's command line: bare when every character is
    // harmless, otherwise in single quotes, each ' written as '\''. For text
    // without bytes that are not UTF-8.
    static QString shellWord(const QString& text);
    // One word of a command line for QProcess::splitCommand: in double quotes
    // when it holds white space or a double quote, each double quote written
    // as three.
    static QString splitCommandWord(const QString& text);
};

}
