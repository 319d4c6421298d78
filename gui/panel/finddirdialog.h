#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <functional>
#include <optional>

class QDialogButtonBox;

namespace OB {

class ElidedLabel;
class FindDirWorker;
class LineLabel;
class ListView;
class PathsModel;
class PushButton;

// Finds folders by name anywhere on the disk and sends the active panel to the
// chosen one. The search runs on the dialog's own thread and streams its hits
// into the list; closing the dialog stops it at the next folder.
class FindDirDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens the dialog over the main window and starts the search; the dialog
    // deletes itself when closed.
    static FindDirDialog* startSearch(const QString& text);

    FindDirDialog(const QString& text, QWidget* parent);
    ~FindDirDialog() override;

    // Other roots than the bookmarks and "/", and a step run on the search's
    // thread before each folder is listed; before doStartSearch().
    void setRoots(const Paths& bookmarkRoots, const Paths& searchDirs);
    void setListingHook(const std::function<void(const Path& dir)>& hook) { m_listingHook = hook; }

    void doStartSearch();

    QThread* searchThread() { return &m_thread; }
    ElidedLabel* progressLabel() const { return m_progressLabel; }
    LineLabel* countLabel() const { return m_countLabel; }
    ListView* view() const { return m_view; }
    PathsModel* model() const { return m_model; }
    PushButton* goToButton() const { return m_goToButton; }

public slots:
    void accept() override;

signals:
    void dirActivated(const OB::Path& path);

private:
    void updateProgress(const OB::Path& path, const OB::PathInfos& found);
    void onSearchFinished();

    QString m_text;
    QThread m_thread;
    QPointer<FindDirWorker> m_worker;
    ElidedLabel* m_progressLabel;
    LineLabel* m_countLabel;
    PathsModel* m_model;
    ListView* m_view;
    QDialogButtonBox* m_buttonBox;
    PushButton* m_goToButton;
    std::optional<std::pair<Paths, Paths>> m_roots;
    std::function<void(const Path&)> m_listingHook;
};

}
