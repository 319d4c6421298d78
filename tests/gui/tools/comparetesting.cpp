#include "comparetesting.h"

namespace OB::Test {

QString describeEntry(const SynchronizeFoldersEntry& entry)
{
    return entry.relativePath + QLatin1Char(' ') + QLatin1String(compareFilterFlagName(entry.state));
}

QStringList describePairs(const QList<SynchronizeFoldersEntry>& entries)
{
    QStringList described;
    for (qsizetype i = 1; i < entries.size(); ++i)
        described.append(describeEntry(entries.at(i)));
    return described;
}

SynchronizeFoldersEntry makeEntry(int index, const QString& relativePath, const PathInfo& left,
                                  const PathInfo& right, CompareFilterFlag state, SynchronizeAction action)
{
    SynchronizeFoldersEntry entry;
    entry.index = index;
    entry.relativePath = relativePath;
    entry.left = left;
    entry.right = right;
    entry.leftStamp = FileSystem::stamp(left.path);
    entry.rightStamp = FileSystem::stamp(right.path);
    entry.state = state;
    entry.action = action;
    return entry;
}

}
