#pragma once

#include "core/paths/filecomparer.h"
#include "core/paths/filesystem.h"
#include "core/paths/namefilter.h"
#include "core/paths/pathinfo.h"
#include "core/services/reportthrottle.h"
#include "gui/tools/comparefoldersoptions.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QStringList>
#include <QObject>

#include <atomic>
#include <functional>

namespace OB {

// Compares two folder trees on the thread it was moved to: lists both, pairs
// their items by relative path and gives every pair a comparison state. The
// owner starts it through a queued signal connected to start() and may abort
// from any thread; every start ends with finished(), an aborted one too.
class CompareFoldersWorker : public QObject
{
    Q_OBJECT

public:
    CompareFoldersWorker() = default;

    // One whole comparison; both roots are folders outside archives and
    // differ. A root that is a link is resolved first and entered as the
    // folder it leads to.
    void start(const OB::PathInfo& left, const OB::PathInfo& right, const OB::CompareFoldersOptions& options);
    // The folder that a root typed as a link leads to; any other root as given.
    static PathInfo resolvedRoot(const PathInfo& root);
    // Any thread.
    void abort();
    bool isAborted() const;

    // Called on the worker's thread before each folder is listed, and before
    // each pair is taken up (with the null path) once the abort mark was
    // checked, so that tests can abort at a known step.
    void setStepHook(const std::function<void(const Path& dir)>& hook) { m_stepHook = hook; }

signals:
    // The native path being listed, paced; then "Comparing..." once.
    void progressReported(const QString& text);
    // Before finished(), when folders could not be read: each as its path
    // and the system's words why. The pairs in them have the state NotRead.
    void foldersUnread(const QStringList& folders);
    // The result: the base entry and the pairs in order. Empty when aborted
    // while listing, partial when aborted while pairing.
    void finished(QList<OB::SynchronizeFoldersEntry> entries);

private:
    void execute(const PathInfo& left, const PathInfo& right);
    // The root and the items below it in pre-order, each folder's items by
    // name, with the stamp of each taken as it is listed. A folder that is
    // one of the roots, or a mount point (a mount that shows the other tree,
    // a sibling, a folder above, another volume), is listed but not entered.
    // A folder that cannot be listed goes to `unread` by its relative path
    // (a trailing '/'; empty for the root), and to `m_unreadFolders` as shown.
    PathInfos getRecursiveChildPathInfos(const PathInfo& root, QList<FileSystem::Stamp>& stamps, QStringList& unread);
    void reportProgress(const Path& path);
    // Sets `aborted` when a content comparison was stopped: the pair was not classified.
    CompareFilterFlag classify(const PathInfo& left, const PathInfo& right, const FileComparer& comparer,
                               bool& aborted) const;

    QString m_namePattern;
    bool m_checkFileContent = false;
    bool m_checkSubfolders = true;
    bool m_checkHidden = false;
    bool m_checkFilesOnly = true;
    NameFilter m_nameFilter;
    // A folder inside a tree that is one of the roots under another name is
    // not entered: its items would be compared with themselves.
    QList<FileSystem::Identity> m_rootIdentities;
    std::atomic<bool> m_aborted = false;
    ReportThrottle m_throttle;
    QList<SynchronizeFoldersEntry> m_entries;
    QStringList m_unreadFolders;
    std::function<void(const Path&)> m_stepHook;
};

}
