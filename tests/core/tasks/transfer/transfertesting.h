#pragma once

// Shared by the transfer task tests: a task that stops after planning, short
// ways to build paths and plans, and archives made with the real archiver.

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "tasktesting.h"

#include <QMetaType>
#include <QStringList>

// The kind of a transfer as a column of test data.
Q_DECLARE_METATYPE(OB::TransferItemsTask::Type)

namespace OB::Test {

class TempTree;

// Plans like the transfer task, records what came out and ends the task
// before any job runs.
class PlanningTask : public TransferItemsTask
{
    Q_OBJECT

public:
    enum Stop {
        AfterPlanning,  // both planning passes, no conflict checks
        AfterPrepare,   // the whole preparation, jobs included
    };

    PlanningTask(Type type, const Path& sourceDir, const PathInfos& items, const QString& renamePattern,
                 const Path& target, bool cloneIfSame, Stop stop = AfterPlanning);

    bool prepare() override;
    bool prepareJobs(const TransferInfos& infos) override;

    // Read after the task has finished.
    TransferInfos topLevel;
    TransferInfos plan;
    bool prepared = false;
    // The kind of each job in order: "copy", "move", "compress", "extract",
    // "archivetransfer", "moveinarchive" or "other".
    QStringList jobs;

private:
    Stop m_stop;
};

// Answers a job issue with `result` and any issue by noting the message of a
// job issue or a failure.
IssueAnswerer::Answer recordTo(QStringList* messages, JobIssue::Result result = JobIssue::Skip);

// Makes files that hold their own relative path, folders (a trailing '/')
// and links ("name -> link text"); false when one cannot be made.
bool makeTree(const TempTree& tree, const QStringList& items);
// Every item below `root` by relative path, sorted, as makeTree takes them:
// "dir/", "link -> link text" and "file: content". Links are not entered.
QStringList treeListing(const QString& root);

// Local paths of a folder; a trailing '/' makes a folder path.
Path localPath(const QString& text);
// The infos of existing items, as a panel's selection holds them.
PathInfos selection(const QStringList& paths);
// "source -> target" per transfer, relative to `base`, with marks: "[E]" when
// an existing target was found, "[M]" for an actual move, "[S]" for skip.
QStringList describe(const TransferInfos& infos, const QString& base);

// Makes an archive of the named items of `dir` (their paths kept relative to
// `dir`) with the real archiver; true on success.
bool makeArchive(const QString& archive, const QString& dir, const QStringList& names,
                 const QStringList& switches = {});
// The paths stored in an archive, sorted, folders with a trailing '/'.
QStringList archiveEntries(const QString& archive);

}
