#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include "treeguitest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace OB {
class DirListItem;
}

namespace OB::Test {

// A folder's path from its text.
Path dirPath(const QString& text);

// The names of the items or infos, in their order.
QStringList namesOf(const QList<DirListItem>& items);
QStringList namesOf(const PathInfos& infos);

// Makes the archive with the real archiver from items of the working folder;
// an existing archive is replaced. The file gets the given time, so that two
// archives written within one second still differ for the cache.
bool makeArchive(const QString& archive, const QString& workDir, const QStringList& items, qint64 time);

// Overwrites the file's bytes with zeros, keeping its size and time: any read
// of it by the archiver now fails, while a cache that trusts size and time
// still takes it for the same file.
bool spoilKeepingSizeAndTime(const QString& file);

}
