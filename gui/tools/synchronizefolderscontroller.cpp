#include "gui/tools/synchronizefolderscontroller.h"

#include "core/tasks/issues.h"
#include "gui/foundation/progressdialog.h"
#include "gui/tasks/jobissuedialog.h"

#include <QEventLoop>

namespace OB {

SynchronizeFoldersController::SynchronizeFoldersController(QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
    , m_thread(nullptr)
{
}

SynchronizeFoldersController::~SynchronizeFoldersController()
{
    // The owner may go while a run is on: stop it and let the thread end
    // before the worker and the thread are destroyed. Quitting the thread
    // also ends a loop that waits for an answer, which then reads as cancel;
    // the question goes first, since its issue goes with that loop.
    delete m_issueDialog.data();
    m_worker.abort();
    m_thread.quit();
    m_thread.wait();
}

void SynchronizeFoldersController::start(const PathInfo& left, const PathInfo& right,
                                         const QList<SynchronizeFoldersEntry>& entries)
{
    m_progressDialog = new ProgressDialog(m_parent.data());
    connect(m_progressDialog, &ProgressDialog::abortClicked, &m_worker, &SynchronizeFoldersWorker::abort,
            Qt::DirectConnection);
    m_progressDialog->open();

    m_thread.start(QThread::InheritPriority);
    m_worker.moveToThread(&m_thread);

    connect(this, &SynchronizeFoldersController::synchronizeStartRequested, &m_worker,
            &SynchronizeFoldersWorker::start);
    connect(&m_worker, &SynchronizeFoldersWorker::progressReported, this,
            &SynchronizeFoldersController::onSynchronizeProgressReported);
    connect(&m_worker, &SynchronizeFoldersWorker::issueRaised, this, &SynchronizeFoldersController::onIssueRaised);
    connect(&m_worker, &SynchronizeFoldersWorker::finished, &m_thread, &QThread::quit);
    connect(&m_thread, &QThread::finished, this, &SynchronizeFoldersController::onSynchronizeFinished);

    emit synchronizeStartRequested(left, right, entries, QPrivateSignal());
}

void SynchronizeFoldersController::onSynchronizeProgressReported(const QString& text, qint64 done, qint64 total,
                                                                 const QList<SynchronizeFoldersEntry>& entries)
{
    if (m_progressDialog && total > 0)
        m_progressDialog->setProgress(text, done, total);
    emit progressReported(entries);
}

void SynchronizeFoldersController::onIssueRaised(AbstractIssue* issue, QEventLoop* loop)
{
    if (issue->type != AbstractIssue::Job) {
        loop->quit();
        return;
    }
    if (m_progressDialog)
        m_progressDialog->hide();

    auto* dialog = new JobIssueDialog(static_cast<JobIssue*>(issue), m_parent.data());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_issueDialog = dialog;
    dialog->show();
    // The loop lives on the worker's thread: the quit arrives there queued.
    connect(dialog, &QDialog::finished, loop, &QEventLoop::quit);
    const QPointer<ProgressDialog> progress = m_progressDialog;
    connect(dialog, &QDialog::finished, this, [progress] {
        if (progress)
            progress->show();
    });
}

void SynchronizeFoldersController::onSynchronizeFinished()
{
    if (m_progressDialog)
        m_progressDialog->deleteLater();
    emit finished();
}

ProgressDialog* SynchronizeFoldersController::progressDialog() const
{
    return m_progressDialog;
}

}
