#include "commandrecorder.h"

#include "waittimeout.h"

#include <QCoreApplication>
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

bool CommandRecorder::isRunning() const
{
    // The shell of a run names the record file on its command line. A run
    // that ended names nothing, but as a child of this process it is not
    // done until the process object that started it has seen its end.
    const QByteArray file = QFile::encodeName(m_file);
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(file))
            return true;
        // "pid (name) state parent ..."; the name may hold blanks and brackets.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) == "Z" && fields.at(1) == self)
            return true;
    }
    return false;
}

bool CommandRecorder::settlesAt(int count) const
{
    // A run's process exists once its start returned, before the test
    // waits here: when none is left, every run has written its record.
    if (!QTest::qWaitFor([&] { return runs().size() >= count && !isRunning(); }, waitTimeoutMs))
        return false;
    return runs().size() == count;
}

}
