#pragma once

#include "core/paths/path.h"
#include "core/services/driveinfo.h"
#include "testpaths.h"

#include <QStringList>

namespace OB {
class PathCompleterModel;
}

namespace OB::Test {

// The rows of a completion model as path texts ('/' separators, a trailing
// '/' for folders; "" for the folder-search row).
QStringList completionPaths(const PathCompleterModel& model);
QStringList completionTexts(const PathCompleterModel& model);
// Builds the rows for the text and waits until the folder listings they
// come from are in (the default deadline of QTRY_*).
void completeNow(PathCompleterModel& model, const QString& text, bool historyPreferred);
// Leaves no bookmark behind, so that tests see only their own.
void clearBookmarks();
void addBookmark(const QString& name, const QString& folder);
void addUsedDirs(const QStringList& foldersOldestFirst);
// Makes the drive watcher list exactly these drives.
void setDrives(const DriveInfos& drives);
DriveInfo drive(const QString& root, const QString& name, qint64 bytesTotal);

}
