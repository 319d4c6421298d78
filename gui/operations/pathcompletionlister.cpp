/*
 * Answers a folder text at once from the listings it keeps and, in the same call, posts a check of
 * that folder to a worker on the service thread. The worker's answer is matched to its request by
 * id, stored, and announced only when it brings something new. Listings of the eight texts used
 * last are kept.
 */
#include "gui/operations/pathcompletionlister.h"

#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/operations/pathcompletionworker.h"

#include <QMetaObject>

namespace OB {

PathCompletionLister::PathCompletionLister(QObject* parent)
    : QObject(parent)
    , m_worker(new PathCompletionWorker)
{
    // The worker is made without a parent, because moveToThread() refuses an object that has one.
    m_worker->moveToThread(CoreObjects::serviceThread());
    QtUt::connect(m_worker.data(), &PathCompletionWorker::listed, this, &PathCompletionLister::onListed);
    QtUt::connect(m_worker.data(), &PathCompletionWorker::unchanged, this, &PathCompletionLister::onUnchanged);
}

// The worker goes on its own thread, after what it has in hand; its answers
// have nobody to reach any more.
PathCompletionLister::~PathCompletionLister()
{
    if (m_worker)
        m_worker->deleteLater();
}

const PathCompletionLister::Listing* PathCompletionLister::listing(const QString& folderText)
{
    const auto kept = m_kept.constFind(folderText);
    if (!m_pending.contains(folderText) && m_worker) {
        const int id = ++m_lastId;
        m_pending.insert(folderText, id);
        const QString stamp = kept == m_kept.constEnd() ? QString() : kept->stamp;
        PathCompletionWorker* worker = m_worker.data();
        // Text and stamp are captured by value, since m_kept may have changed by the time the
        // worker runs this.
        QMetaObject::invokeMethod(worker, [worker, id, folderText, stamp] { worker->list(id, folderText, stamp); },
                                  Qt::QueuedConnection);
    }
    if (kept == m_kept.constEnd())
        return nullptr;
    m_used.removeOne(folderText);
    m_used.append(folderText);
    // Points into m_kept, so it holds only until the next answer changes the hash.
    return &kept->listing;
}

bool PathCompletionLister::takeAnswer(int id, const QString& folderText)
{
    const auto pending = m_pending.constFind(folderText);
    if (pending == m_pending.constEnd() || pending.value() != id)
        return false;
    m_pending.erase(pending);
    return true;
}

void PathCompletionLister::onListed(int id, const QString& folderText, const Path& folder, const PathInfos& children,
                                    const QString& stamp)
{
    if (!takeAnswer(id, folderText))
        return;
    // Without a stamp (no folder there), the same answer again is no news.
    const auto kept = m_kept.constFind(folderText);
    // Must be judged before the insert below replaces the entry. A receiver that calls listing()
    // again on the signal would go round without end if equal answers without a stamp were
    // announced.
    const bool news = kept == m_kept.constEnd() || kept->stamp != stamp
        || (stamp.isEmpty() && (kept->listing.folder != folder || kept->listing.children != children));
    m_kept.insert(folderText, Entry{Listing{folder, children}, stamp});
    m_used.removeOne(folderText);
    m_used.append(folderText);
    // The text just stored is last in m_used, so trimming from the front drops the one unused
    // longest: the first of nine.
    while (m_used.size() > keptFolders)
        m_kept.remove(m_used.takeFirst());
    if (news)
        emit listed(folderText);
}

void PathCompletionLister::onUnchanged(int id, const QString& folderText)
{
    takeAnswer(id, folderText);
}

}
