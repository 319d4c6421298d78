/*
 * Runs a search for a window and carries its results from the search thread to the controls. The
 * caller uses clear(), takeLocations() and start() to begin; from then on the thread's reports
 * arrive through queued connections, so that list and label are touched on the session's own
 * thread. The status ties the parts together: it decides which button shows and whether the end
 * counts as finished or aborted.
 */
#include "gui/tools/searchsession.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tools/searchmodel.h"
#include "gui/tools/searchthread.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace OB {

SearchSession::SearchSession(QWidget* window, const Controls& controls)
    : QObject(window),
      m_window(window),
      m_controls(controls)
{
    connect(m_controls.abort, &QAbstractButton::clicked, this, &SearchSession::abort);
}

void SearchSession::clear()
{
    m_controls.view->setCurrentIndex(-1);
    m_controls.model->clear();
}

Paths SearchSession::takeLocations()
{
    const Paths paths = Operations::parseAndValidatePaths(m_controls.location->originalText(), m_window);
    if (paths.isEmpty())
        return {};
    // One archived location turns down the whole list, and the history is given the folders only
    // after all have passed.
    for (const Path& path : paths) {
        if (path.isArchived()) {
            WidgetUtils::warning(m_window, Texts::get(Texts::Id::SearchInArchivesNotSupported));
            m_controls.location->setFocus();
            return {};
        }
    }
    CoreObjects::history()->addUsedDirs(paths);
    return paths;
}

void SearchSession::start(const SearchParams& params)
{
    m_thread = new SearchThread(params, m_window);
    // Queued, so a report waits for the event loop and cannot arrive before start() has set the
    // status to Searching below.
    QtUt::connect(m_thread.data(), &SearchThread::progressReported, this, &SearchSession::onProgressReported,
                  Qt::QueuedConnection);
    QtUt::connect(m_thread.data(), &SearchThread::folderUnread, this,
                  [this](const Path& folder, const QString& reason) {
                      m_unreadFolders.append(FileNameCodec::displayText(folder.toNativePath()) + QStringLiteral(": ")
                                             + reason);
                  }, Qt::QueuedConnection);
    QtUt::connect(m_thread.data(), &QThread::finished, this, &SearchSession::onFinished);
    m_unreadFolders.clear();
    m_controls.status->setUnreadFolders({});
    m_thread->start(QThread::InheritPriority);

    m_status = SearchStatus::Searching;
    showStatus();
    emit stateChanged();
    m_controls.view->setFocus();
}

void SearchSession::abort()
{
    // Set at once, before the thread has stopped: onFinished() then finds the status no longer
    // Searching and keeps Aborted. Batches still on their way are added to the list as usual.
    m_status = SearchStatus::Aborted;
    if (m_thread)
        m_thread->requestInterruption();
}

void SearchSession::onProgressReported(const Path& path, const SearchResults& results)
{
    m_controls.status->updateStatus(m_status, path);
    // A report without hits only moves the path shown in the status.
    if (results.isEmpty())
        return;
    // The current row stays on the same item.
    m_controls.view->storeCurrentItem();
    m_controls.model->addItems(results);
    m_controls.view->restoreCurrentItem(false);
}

void SearchSession::onFinished()
{
    if (m_thread)
        m_thread->deleteLater();
    // Only a search that nobody aborted becomes Finished.
    if (m_status == SearchStatus::Searching)
        m_status = SearchStatus::Finished;
    // Folders are gathered during the search and handed over here in one go.
    m_controls.status->setUnreadFolders(m_unreadFolders);
    showStatus();
    emit stateChanged();
}

void SearchSession::updateControls(bool canStart)
{
    // Exactly one of the two buttons is made visible, which handleKey() relies on to tell what
    // Return and Escape mean.
    const bool searching = isSearching();
    m_controls.parameters->setEnabled(!searching);
    m_controls.search->setEnabled(!searching && canStart);
    m_controls.search->setVisible(!searching);
    m_controls.abort->setEnabled(searching);
    m_controls.abort->setVisible(searching);
}

void SearchSession::showStatus()
{
    m_controls.status->updateStatus(m_status, Path());
}

bool SearchSession::handleKey(QKeyEvent* event)
{
    QAbstractButton* search = m_controls.search;
    QAbstractButton* abort = m_controls.abort;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Not taken while a search runs or none can start, so the key is left to others.
        if (!search->isVisible() || !search->isEnabled())
            return false;
        search->animateClick();
        return true;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    if (abort->isVisible() && abort->isEnabled()) {
        abort->animateClick();
        return true;
    }
    // An empty list closes without a question; if the user declines, the key counts as taken and
    // the window stays open.
    if (m_controls.model->itemCount() > 0
        && !WidgetUtils::yesNoQuestion(m_window, m_window->windowTitle(), Texts::get(Texts::Id::CloseTheWindow),
                                       true))
        return true;
    m_window->close();
    return false;
}

}
