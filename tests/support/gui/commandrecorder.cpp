#include "commandrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace OB::Test {

CommandRecorder::CommandRecorder(const QString& name)
    : m_file(QDir::tempPath() + QStringLiteral("/ran ") + name)
{
    QFile::remove(m_file);
}

Command CommandRecorder::command(const QKeySequence& keys, const QString& title) const
{
    Command command;
    command.title = title.isEmpty() ? QStringLiteral("Record") : title;
    command.code = QStringLiteral("printf '%s\\n' $1 \"$PWD\" >> \"%1\"").arg(m_file);
    command.runInShell = true;
    command.executionMode = Command::Detached;
    command.keyShortcut = keys;
    return command;
}

QList<CommandRecorder::Run> CommandRecorder::runs() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<Run> result;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        result.append({lines.at(i), QFileInfo(lines.at(i + 1)).canonicalFilePath()});
    return result;
}

bool CommandRecorder::settlesAt(int count) const
{
    if (!QTest::qWaitFor([&] { return runs().size() >= count; }, 10000))
        return false;
    QTest::qWait(300);
    return runs().size() == count;
}

}
