#pragma once

#include "core/paths/pathinfo.h"
#include "core/services/workerthread.h"
#include "gui/tools/synchronizefoldersentry.h"
#include "gui/tools/synchronizefoldersworker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace OB {

class AbstractIssue;
class JobIssueDialog;
class ProgressDialog;

// Runs one synchronisation: shows a progress dialog, runs the worker on a
// thread of its own, asks the worker's issues in job issue dialogs and passes
// on the entries that changed. Made per run and deleted later on finished().
class SynchronizeFoldersController : public QObject
{
    Q_OBJECT

public:
    explicit SynchronizeFoldersController(QWidget* parent);
    // Aborts a run still going and waits for its thread.
    ~SynchronizeFoldersController() override;

    // Once per controller, on the GUI thread; entries without action do nothing.
    void start(const OB::PathInfo& left, const OB::PathInfo& right,
               const QList<OB::SynchronizeFoldersEntry>& entries);

    ProgressDialog* progressDialog() const;

signals:
    // The entries changed since the previous report; possibly none.
    void progressReported(QList<OB::SynchronizeFoldersEntry> entries);
    // The worker is done and its thread has ended.
    void finished();

private slots:
    void onSynchronizeProgressReported(const QString& text, qint64 done, qint64 total,
                                       const QList<OB::SynchronizeFoldersEntry>& entries);
    void onIssueRaised(OB::AbstractIssue* issue, QEventLoop* loop);
    void onSynchronizeFinished();

signals:
    void synchronizeStartRequested(const OB::PathInfo& left, const OB::PathInfo& right,
                                   const QList<OB::SynchronizeFoldersEntry>& entries, QPrivateSignal);

private:
    QPointer<QWidget> m_parent;
    QPointer<ProgressDialog> m_progressDialog;
    // The open question; it writes into an issue on the worker's stack.
    QPointer<JobIssueDialog> m_issueDialog;
    SynchronizeFoldersWorker m_worker;
    WorkerThread m_thread;
};

}
