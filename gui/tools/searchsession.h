#pragma once

#include "core/paths/path.h"
#include "gui/panel/searchstatuswidget.h"
#include "gui/tools/searchparams.h"
#include "gui/tools/searchresults.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace OB {

class BaseDirListView;
class PathLineEdit;
class SearchModel;
class SearchThread;

// The search of a find window: starts a SearchThread parented to the window,
// merges its batches into the list, keeps the status label current and
// aborts. One search at a time; the window never waits for it, except when
// it is destroyed during a search. The window builds the request and keeps
// its own controls current on stateChanged().
class SearchSession : public QObject
{
    Q_OBJECT

public:
    // The window's controls; all of them live as long as the window.
    struct Controls
    {
        QWidget* parameters;
        PathLineEdit* location;
        QAbstractButton* search;
        QAbstractButton* abort;
        BaseDirListView* view;
        SearchModel* model;
        SearchStatusWidget* status;
    };

    SearchSession(QWidget* window, const Controls& controls);

    // The first step of a start: no current row and an empty list.
    void clear();
    // The locations to search; empty after the user was told why there are none.
    Paths takeLocations();
    void start(const SearchParams& params);
    // The thread ends on its own; stateChanged() follows.
    void abort();

    SearchStatus status() const { return m_status; }
    bool isSearching() const { return m_status == SearchStatus::Searching; }
    // The panel and the two buttons as the status wants them.
    void updateControls(bool canStart);
    // Shows the status again, as after a change of language.
    void showStatus();
    // Return starts a search, Escape aborts one or closes the window (asking
    // first while the list shows rows). True when the key was taken.
    bool handleKey(QKeyEvent* event);

signals:
    // At the start and the end of a search.
    void stateChanged();

private:
    void onProgressReported(const OB::Path& path, const OB::SearchResults& results);
    void onFinished();

    QWidget* m_window;
    Controls m_controls;
    QPointer<SearchThread> m_thread;
    // No search yet until the first one starts.
    SearchStatus m_status = SearchStatus();
    // The folders the search could not read, as shown: path and reason.
    QStringList m_unreadFolders;
};

}
