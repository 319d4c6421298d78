#pragma once

#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OB::Test {

// The modification time of the trees the comparison tests build (seconds).
constexpr qint64 T = 1700000000;

// One entry as "relative path state", e.g. "docs/a.txt NewerLeft", so that a
// whole comparison reads as one list in a failure message.
QString describeEntry(const SynchronizeFoldersEntry& entry);
// The entries after the base entry, described.
QStringList describePairs(const QList<SynchronizeFoldersEntry>& entries);

// A folder below `base` whose path is `length` bytes long (it may pass what
// the system takes), made through the open folders on its way; empty when it
// cannot be made.
QString makeFolderOfLength(const QString& base, qsizetype length);
// Makes the folder `name` in `parent` through the open parent, so that its
// own path may pass what the system takes.
bool makeFolderIn(const QString& parent, const QString& name);

// An entry of a pair as a comparison would have made it, with the stamps of
// its items as they are now.
SynchronizeFoldersEntry makeEntry(int index, const QString& relativePath, const PathInfo& left,
                                  const PathInfo& right, CompareFilterFlag state,
                                  SynchronizeAction action = SynchronizeAction::None);

}
