/*
 * Fills the bookmarks, history and drive list that CoreObjects hands out with test data, and reads
 * a completion model's rows back as plain strings. These services outlast a single call, and
 * nothing here takes added history folders out again.
 */
#include "pathcompletiontesting.h"

#include "core/paths/filesystem.h"
#include "core/services/bookmarks.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "gui/operations/pathcompletermodel.h"

#include <QTest>

namespace OB::Test {

QStringList completionPaths(const PathCompleterModel& model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.path(row).asString();
    return paths;
}

QStringList completionTexts(const PathCompleterModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row), Qt::DisplayRole).toString();
    return texts;
}

void completeNow(PathCompleterModel& model, const QString& text, bool historyPreferred)
{
    model.updateCompletion(text, historyPreferred);
    // Running out of time just logs a warning, so the caller goes on with whatever rows the model
    // has by then.
    if (!QTest::qWaitFor([&model] { return !model.isWaitingForListing(); }, 20000))
        qWarning("completeNow: the folder listings did not come");
}

void clearBookmarks()
{
    Bookmarks* bookmarks = CoreObjects::bookmarks();
    // The list is read afresh on each pass because removing changes it; the loop ends once no item
    // is left.
    while (!bookmarks->items().isEmpty())
        bookmarks->remove(bookmarks->items().constFirst().path);
}

void addBookmark(const QString& name, const QString& folder)
{
    CoreObjects::bookmarks()->addBookmark(Bookmark{name, dirPath(folder), QKeySequence()});
}

void addUsedDirs(const QStringList& foldersOldestFirst)
{
    // Added in list order, which makes the last folder the most recently used.
    for (const QString& folder : foldersOldestFirst)
        CoreObjects::history()->addUsedDir(dirPath(folder));
}

void setDrives(const DriveInfos& drives)
{
    CoreObjects::drivesWatcher()->onDrivesRetrieved(drives);
}

DriveInfo drive(const QString& root, const QString& name, qint64 bytesTotal)
{
    // Always a ready, removable ext4 drive; root, name and size are what tests vary.
    DriveInfo info;
    info.fileSystemType = QStringLiteral("ext4");
    info.path = dirPath(root);
    info.name = name;
    info.bytesTotal = bytesTotal;
    info.valid = true;
    info.ready = true;
    info.driveType = FileSystem::RemovableDrive;
    return info;
}

}
